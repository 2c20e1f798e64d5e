// This plugin's one export. The load steps behind it are in
// plugin/plugin_module.h.
#pragma once

#include "boundary/plugin_handshake.h"

extern "C" {
__attribute__((visibility("default"))) void load_zun_parties(zun::PluginHandshake* handshake);
}

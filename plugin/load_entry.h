// This plugin's one export. The load steps behind it are in
// plugin/plugin_module.h.
#pragma once

#include "boundary/boundary_call.h"
#include "boundary/plugin_handshake.h"

extern "C" {
ZUN_EXPORT void ZUN_CALL load_zun_parties(zun::PluginHandshake* handshake);
}

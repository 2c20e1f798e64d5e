// This plugin's one export and the load steps behind it.
#pragma once

#include "boundary/boundary_call.h"
#include "boundary/plugin_handshake.h"

extern "C" {
ZUN_EXPORT void ZUN_CALL load_zun_parties(zun::PluginHandshake* handshake);
}

namespace zun {
// Runs the load steps for this plugin and fills the handshake.
void LoadPlugin(PluginHandshake& handshake);
}  // namespace zun

// load_zun_parties: this plugin's module, which adds no API of its own to the
// framework's.
#include "plugin/load_entry.h"

#include "plugin/plugin_module.h"

extern "C" ZUN_EXPORT void ZUN_CALL load_zun_parties(zun::PluginHandshake* handshake) {
  zun::LoadPluginModule(handshake, zun::PluginModule{.shortName = "zun-parties"});
}

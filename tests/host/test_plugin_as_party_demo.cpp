// The test plugin under the example plugin's entry: the module a watching
// host takes in place of the example plugin's. A rebuilt module keeps its
// file name, and the host names the entry after the file, so a module that
// replaces another exports that one's entry.
#include "boundary/boundary_call.h"
#include "boundary/plugin_handshake.h"

extern "C" void ZUN_CALL load_zun_test_plugin(zun::PluginHandshake* handshake);

extern "C" ZUN_EXPORT void ZUN_CALL load_zun_party_demo(zun::PluginHandshake* handshake) {
  load_zun_test_plugin(handshake);
}

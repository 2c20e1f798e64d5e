// The smallest plugin: one function, its own name and entry.
#include <cstdlib>
#include <string>

#include "plugin/zun_plugin.h"

namespace {

void Require(const zun::RegistrationOutcome& outcome) {
  if (!outcome) std::abort();  // the reason is in the log
}

void RegisterTinyApi(zun::BackendPlugin& plugin) {
  using namespace zun;
  Require(RegisterFunction(
      plugin.Context(),
      {.name = "Echo", .method = HttpMethod::Get, .path = "/tiny/v1/echo", .arguments = {InQuery("text")}},
      [](const std::string& text) { return text; }));
}

}  // namespace

extern "C" ZUN_EXPORT void ZUN_CALL load_tiny_plugin(zun::PluginHandshake* handshake) {
  zun::LoadPluginModule(handshake, {.shortName = "tiny-plugin", .registerApi = RegisterTinyApi});
}

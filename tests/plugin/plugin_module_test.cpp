// Plugin modules of other names: the load steps with a registration hook, a
// plugin class of their own, and the module's name in the handshake and in
// the refusal of an incompatible core.
#include "plugin/plugin_module.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "boundary/plugin_callbacks.h"
#include "remoting/function_registration.h"
#include "tests/plugin/api_walk.h"

namespace zun {
namespace {

// Shared by the hook and the class, so a test can see the order they ran in. Each test that reads
// it clears it first.
std::vector<std::string> registrationOrder;

void RegisterHooked(BackendPlugin& plugin) {
  registrationOrder.push_back("hook");
  // Registers a function that takes no arguments and always returns true.
  EXPECT_TRUE(RegisterFunction(plugin.Context(), {.name = "Hooked"}, [] { return true; }));
}

class ClassPlugin : public BackendPlugin {
 public:
  // Runs as the class's part of registration, adding a function that returns its query argument n.
  void RegisterApi() override {
    registrationOrder.push_back("class");
    EXPECT_TRUE(RegisterFunction(Context(), {.name = "FromClass", .arguments = {InQuery("n")}},
                                 [](int32_t n) { return n; }));
  }
};

struct Loaded {
  // Major 18 is what this module accepts. The refusal test below uses 19.
  PluginHandshake handshake{18, 0, 0, nullptr, nullptr, nullptr, nullptr};

  explicit Loaded(const PluginModule& module) { LoadPluginModule(&handshake, module); }
  // The handshake's callbacks are set only when the load succeeded, so Unload is skipped after a
  // refusal.
  ~Loaded() {
    const PluginCallbacks* callbacks = handshake.callbacks;
    if (callbacks != nullptr) callbacks->Unload(handshake.plugin);
  }

  [[nodiscard]] std::vector<std::string> FunctionNames() const {
    std::vector<std::string> names;
    const ApiDescription* root = handshake.apiDescription;
    // A refused load leaves no description, so there are no names to read.
    if (root == nullptr) return names;
    for (const ApiFunction* function : api_walk::Walk(root->functions, root->functionCount)) {
      names.emplace_back(api_walk::Read(function->name));
    }
    return names;
  }
};

TEST(PluginModuleTest, HookAndClassRegisterBeforeTheDescriptionIsBuilt) {
  registrationOrder.clear();
  const Loaded loaded(
      {.shortName = "class-plugin", .registerApi = RegisterHooked, .create = CreatePlugin<ClassPlugin>});
  ASSERT_NE(api_walk::Read(loaded.handshake.plugin), nullptr);
  EXPECT_STREQ(loaded.handshake.name, "class-plugin");
  EXPECT_NE(dynamic_cast<ClassPlugin*>(static_cast<BackendPlugin*>(loaded.handshake.plugin)), nullptr);
  // No type is given to the module, yet the full name takes the backend infix be.
  EXPECT_EQ(static_cast<BackendPlugin*>(loaded.handshake.plugin)->Identity().fullName, "zvk-be-class-plugin");
  // The hook runs before the class's RegisterApi. The description then lists FromClass before
  // Hooked, which is not the order they were registered in.
  EXPECT_EQ(registrationOrder, (std::vector<std::string>{"hook", "class"}));
  EXPECT_EQ(loaded.FunctionNames(), (std::vector<std::string>{"FromClass", "Hooked"}));
}

TEST(PluginModuleTest, WithoutHookOrClassTheModuleHasNoFunction) {
  const Loaded loaded({.shortName = "bare-plugin"});
  ASSERT_NE(api_walk::Read(loaded.handshake.apiDescription), nullptr);
  EXPECT_STREQ(loaded.handshake.name, "bare-plugin");
  EXPECT_TRUE(loaded.FunctionNames().empty());
  // Even with no functions, the description is built and reports a type count of 22.
  EXPECT_EQ(api_walk::Read(loaded.handshake.apiDescription->typeCount), 22u);
}

TEST(PluginModuleTest, IncompatibleCoreNeverReachesTheRegistration) {
  registrationOrder.clear();
  PluginHandshake handshake{19, 0, 0, nullptr, nullptr, nullptr, nullptr};
  LoadPluginModule(
      &handshake,
      {.shortName = "class-plugin", .registerApi = RegisterHooked, .create = CreatePlugin<ClassPlugin>});
  // Major 19 is refused: no plugin and no description, and the hook never runs.
  EXPECT_EQ(api_walk::Read(handshake.plugin), nullptr);
  EXPECT_EQ(api_walk::Read(handshake.apiDescription), nullptr);
  EXPECT_TRUE(registrationOrder.empty());
  LoadPluginModule(nullptr, {.shortName = "class-plugin"});  // nothing to fill, nothing done
}

}  // namespace
}  // namespace zun

// The fixture of the tests that drive an initialised plugin: a test core, and
// the plugin loaded and initialised against it, with the calls that
// initialisation made to the core forgotten.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "plugin/backend_plugin.h"
#include "tests/support/test_core.h"

namespace zun::testing_core {

class InitialisedPluginTest : public ::testing::Test {
 protected:
  explicit InitialisedPluginTest(uintptr_t coreContext = TestCore::kDefaultContext) : core_(coreContext) {}

  void SetUp() override {
    ASSERT_TRUE(session_.Loaded());
    ASSERT_EQ(session_.Initialize(core_), 1);
    core_.ClearCalls();
  }

  BackendPlugin& Plugin() { return session_.Plugin(); }

  TestCore core_;  // outlives the session, as a core outlives its plugins
  PluginSession session_;
};

}  // namespace zun::testing_core

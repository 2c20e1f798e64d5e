// The plugin object, its forwarding to the core, and the three plain
// functions of its callback table.
#include "plugin/backend_plugin.h"

#include "diagnostics/framework_allocator.h"
#include "diagnostics/log_message.h"
#include "plugin/memory_stats.h"
#include "plugin/user_agent.h"

namespace zun {

namespace {

// The core calls the table's plain functions with the plugin as a void pointer, which is cast back
// here. The result is Initialize's 0 or 1.
uint8_t ZUN_CALL InitializeEntry(void* plugin, CoreInterface* core) {
  return static_cast<BackendPlugin*>(plugin)->Initialize(core);
}

// Stop runs while the object is still whole, and then FrameworkDelete frees it. The plugin pointer
// is not used after that.
void ZUN_CALL UnloadEntry(void* plugin) {
  auto* backend = static_cast<BackendPlugin*>(plugin);
  backend->Stop();
  FrameworkDelete(backend);
}

// The plugin pointer is ignored, because the stats come from FillMemoryStats, which takes no
// plugin.
void ZUN_CALL GetMemoryStatsEntry(void* /*plugin*/, PluginMemoryStats* stats) { FillMemoryStats(stats); }

}  // namespace

// AcquireLogging here pairs with ReleaseLogging at the end of the destructor. The context exists
// before it is made the binding context.
BackendPlugin::BackendPlugin()
    : context_(std::make_unique<RemotingServerContext>()),
      callbacks_{InitializeEntry, UnloadEntry, GetMemoryStatsEntry} {
  AcquireLogging();
  SetBindingContext(context_.get());
}

// The binding context is cleared before the context it points to is destroyed. The log target is
// reset before logging is released, which happens last.
BackendPlugin::~BackendPlugin() {
  SetBindingContext(nullptr);
  context_.reset();
  identity_ = PluginIdentity{};
  logTarget_.reset();
  coreVersion_ = PluginApiVersion{};
  ReleaseLogging();
}

// Null until Initialize keeps a core. Every forwarding call below checks it and passes the table
// itself as the first argument.
const CoreFunctions* BackendPlugin::Functions() const {
  return core_ == nullptr ? nullptr : core_->functions;
}

void BackendPlugin::SendRequest(ResponseRecord* response, IncomingRequest* request) {
  if (const CoreFunctions* functions = Functions(); functions != nullptr) {
    functions->SendRequest(functions, response, request);
  }
}

uintptr_t BackendPlugin::CallCoreSlot1(uintptr_t first, uintptr_t second) {
  const CoreFunctions* functions = Functions();
  return functions == nullptr ? 0 : functions->Slot1(functions, first, second);
}

uintptr_t BackendPlugin::CallCoreSlot2(uintptr_t word) {
  const CoreFunctions* functions = Functions();
  return functions == nullptr ? 0 : functions->Slot2(functions, word);
}

void BackendPlugin::SubscribeEvent(const char* name, uintptr_t coreContext, CoreEventDelivery deliver,
                                   void* deliveryContext, uint32_t flag) {
  if (const CoreFunctions* functions = Functions(); functions != nullptr) {
    functions->SubscribeEvent(functions, name, coreContext, deliver, deliveryContext, flag);
  }
}

void BackendPlugin::UnsubscribeEvent(const char* name, uintptr_t coreContext) {
  if (const CoreFunctions* functions = Functions(); functions != nullptr) {
    functions->UnsubscribeEvent(functions, name, coreContext);
  }
}

uintptr_t BackendPlugin::CallCoreSlot5(uintptr_t first, uintptr_t second, uintptr_t third, double real,
                                       uintptr_t fourth) {
  const CoreFunctions* functions = Functions();
  return functions == nullptr ? 0 : functions->Slot5(functions, first, second, third, real, fourth);
}

uintptr_t BackendPlugin::CallCoreSlot6() {
  const CoreFunctions* functions = Functions();
  return functions == nullptr ? 0 : functions->Slot6(functions);
}

uintptr_t BackendPlugin::CallCoreSlot7(const std::string& text, uintptr_t word) {
  const CoreFunctions* functions = Functions();
  return functions == nullptr ? 0 : functions->Slot7(functions, text.c_str(), word);
}

uintptr_t BackendPlugin::CallCoreSlot8() {
  const CoreFunctions* functions = Functions();
  return functions == nullptr ? 0 : functions->Slot8(functions);
}

void BackendPlugin::RegisterApi() {}

// By default initialisation succeeds, so Initialize returns 1 for a plugin that does not override
// this.
bool BackendPlugin::OnInitialized() { return true; }

// A null core or table returns 0 and keeps nothing. The user agent is formed from coreVersion_ and
// identity_ as they stand here, so SetCoreVersion and SetIdentity must be called first to take
// effect.
uint8_t BackendPlugin::Initialize(CoreInterface* core) {
  if (core == nullptr || core->functions == nullptr) return 0;
  core_ = core;
  InstallPluginLogTarget(core->functions, logTarget_);
  const uintptr_t coreContext = core->coreContext;
  std::string userAgent = FormUserAgent(coreVersion_, identity_.shortName);
  StartCoreServices(coreContext, std::move(userAgent));
  // The core services have already been started even when OnInitialized returns false.
  return OnInitialized() ? 1 : 0;
}

}  // namespace zun

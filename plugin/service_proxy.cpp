// The service proxy's tables: answers kept until a waiting request claims
// them, and the handlers of unsolicited messages.
#include "plugin/service_proxy.h"

#include <utility>

#include "diagnostics/format_text.h"
#include "diagnostics/log_groups.h"
#include "diagnostics/log_message.h"
#include "plugin/plugin_messages.h"

namespace zun {

// Builds the key under which OnMethod stores answers and OnAsync looks up handlers, so callers of
// AddPendingRequest and AddAsyncHandler must build method keys through this same function for the
// lookups to match.
std::string ServiceProxy::MethodKey(const std::string& serviceName, const std::string& methodName) {
  return FormatText(messages::kServiceProxyMethodKey, serviceName, methodName);
}

// Assigning through operator[] replaces a callback already waiting under the same key. The lock is
// released before fulfilling because FulfilPendingRequest takes the same non-recursive mutex.
void ServiceProxy::AddPendingRequest(const std::string& key, Callback callback, FulfilMode mode) {
  {
    std::lock_guard<std::mutex> guard(lock_);
    pendingRequests_[key] = std::move(callback);
  }
  // The answer may have arrived before the request.
  if (mode == FulfilMode::Now) FulfilPendingRequest();
}

void ServiceProxy::AddAsyncHandler(const std::string& methodKey, Callback handler) {
  std::lock_guard<std::mutex> guard(lock_);
  asyncHandlers_[methodKey] = std::move(handler);
}

void ServiceProxy::StoreReceived(const std::string& key, const Response& response) {
  {
    std::lock_guard<std::mutex> guard(lock_);
    // A second answer under the same key that arrives before it is claimed overwrites the first.
    receivedResponses_[key] = response;
  }
  // Storing one answer can match at most one waiting request. With Deferred requests, though,
  // several matches can build up, and each call settles only the first in key order.
  FulfilPendingRequest();
}

// Uuid answers and method answers share one table, so the two kinds are told apart only by the
// text of their keys.
void ServiceProxy::OnUuid(const Response& response) { StoreReceived(response.uuid, response); }

void ServiceProxy::OnMethod(const Response& response) {
  StoreReceived(MethodKey(response.serviceName, response.methodName), response);
}

// An unsolicited message without a handler is only logged. Nothing is stored, so a handler added
// later never sees it.
void ServiceProxy::OnAsync(const Response& response) {
  std::lock_guard<std::mutex> guard(lock_);
  const std::string key = MethodKey(response.serviceName, response.methodName);
  const auto found = asyncHandlers_.find(key);
  if (found != asyncHandlers_.end()) {
    found->second(response);
    return;
  }
  LogMessage(LogLevel::Error, log_groups::DBG, messages::kNoAsyncHandler, key.c_str());
}

bool ServiceProxy::FulfilPendingRequest() {
  std::lock_guard<std::mutex> guard(lock_);
  // The callback runs with the lock held and before either entry is erased.
  for (auto received = receivedResponses_.begin(); received != receivedResponses_.end(); ++received) {
    const auto pending = pendingRequests_.find(received->first);
    if (pending == pendingRequests_.end()) continue;
    const Response response = received->second;
    pending->second(response);
    LogMessage(LogLevel::Always, log_groups::DBG, messages::kFulfilledRequest, received->first.c_str());
    // Erasing invalidates `received`, so the loop returns at once instead of advancing.
    pendingRequests_.erase(pending);
    receivedResponses_.erase(received);
    return true;
  }
  return false;
}

// Requests still waiting lose their callbacks here and are never answered.
void ServiceProxy::Clear() {
  std::lock_guard<std::mutex> guard(lock_);
  pendingRequests_.clear();
  asyncHandlers_.clear();
  receivedResponses_.clear();
}

}  // namespace zun

// ServiceProxy: the plugin's half of service-proxy messaging. Answers that the
// core delivers are kept, by uuid or by method key, until a waiting request
// claims them; unsolicited messages go to the handler of their method.
//
// Locking: one mutex guards the three tables, and it is held by design while
// a waiting request's callback or a method's handler runs, so answers reach
// callbacks one at a time and in key order. Those callables must therefore
// not call back into the service proxy.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "plugin/framework_types.h"

namespace zun {

class ServiceProxy {
 public:
  using Response = Client::AppModule::PluginServiceProxyResponse;
  using Callback = std::function<void(const Response&)>;

  // Whether adding a pending request runs FulfilPendingRequest at once.
  enum class FulfilMode { Now, Deferred };

  // "service.method".
  [[nodiscard]] static std::string MethodKey(const std::string& serviceName, const std::string& methodName);

  // Waits for the answer stored under `key` (a uuid or a method key),
  // replacing an earlier request of that key.
  void AddPendingRequest(const std::string& key, Callback callback, FulfilMode mode = FulfilMode::Now);
  void AddAsyncHandler(const std::string& methodKey, Callback handler);

  // The three service-proxy events: an answer by uuid, an answer by method,
  // and an unsolicited message of a method.
  void OnUuid(const Response& response);
  void OnMethod(const Response& response);
  void OnAsync(const Response& response);

  // Hands the first received answer (in key order) that a request waits for
  // to that request. Answers whether one was fulfilled.
  bool FulfilPendingRequest();
  // Forgets every request, handler and answer.
  void Clear();

 private:
  void StoreReceived(const std::string& key, const Response& response);

  std::mutex lock_;
  std::map<std::string, Callback> pendingRequests_;
  std::map<std::string, Callback> asyncHandlers_;
  std::map<std::string, Response> receivedResponses_;
};

}  // namespace zun

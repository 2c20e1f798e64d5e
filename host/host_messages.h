// Every text zun-host prints or answers with, in one place.
#pragma once

namespace zun::host::messages {

// Loading plugins.
inline constexpr const char* kCannotOpenModule = "cannot load %s: %s";
// Arguments: the module path, then the entry name that was looked up.
inline constexpr const char* kNoEntry = "%s exports no %s";
// Arguments: the module path and the core version as "X.Y.Z" text.
inline constexpr const char* kIncompatible =
    "%s was refused by its handshake: the plugin is not compatible with core plugin API %s; skipped";
// One argument: the module's name or path.
inline constexpr const char* kInitializeFailed = "%s did not initialise (Initialize answered 0); skipped";
// Arguments: the plugin's name, its path, its API version text, and the function count as an
// unsigned value, matching %u.
inline constexpr const char* kLoaded = "loaded %s (%s, plugin API %s) with %u functions";
// One argument: the plugin's name.
inline constexpr const char* kUnloaded = "unloaded %s";
inline constexpr const char* kNoPluginLoaded = "no plugin could be loaded";

// Requests.
inline constexpr const char* kUnknownPath = "No function of a loaded plugin answers %s";
// Arguments: the path, the request method, and the allowed methods already joined into one text.
inline constexpr const char* kWrongMethod = "%s is not answered for method %s (allowed: %s)";
// %zu needs a size_t argument; a different integer type here would be read wrongly.
inline constexpr const char* kBodyTooLarge = "The request body is larger than %zu bytes";
inline constexpr const char* kHeadersTooLarge = "The request headers are larger than %zu bytes";
// Arguments: the parser's message text and the offset as a size_t.
inline constexpr const char* kBadEventPayload = "The event payload is not valid JSON: %s (at offset %zu)";
// One argument: the event name.
inline constexpr const char* kNoSubscriber = "No plugin is subscribed to the event '%s'";
inline constexpr const char* kPluginError = "The function answered with an error and no message";

// The core's own log lines.
inline constexpr const char* kOutgoingRequest =
    "outgoing request from %s: %s %s %s -> 200 (answered by the host)";
// Five text arguments, all passed as C strings.
inline constexpr const char* kRoutedRequest = "outgoing request from %s: %s %s -> %s (%s)";
inline constexpr const char* kSubscribed = "%s subscribed to %s";
inline constexpr const char* kUnsubscribed = "%s unsubscribed from %s";
// %u takes the unsigned count that SubscriptionTable::Deliver returns.
inline constexpr const char* kDelivered = "event %s delivered to %u subscriber(s)";

// serve.
inline constexpr const char* kListening = "zun-host serving on http://127.0.0.1:%d";
// %d takes the port as an int.
inline constexpr const char* kCannotListen = "cannot listen on 127.0.0.1:%d";
inline constexpr const char* kStopping = "stopping: no new connections; finishing running requests";
inline constexpr const char* kStopped = "stopped";
inline constexpr const char* kNoServe =
    "serve is not built into this flavour: it needs the cpp-httplib library of the flavour's architecture";

// What the server answers by itself, by status.
inline const char* HttpStatusText(int status) {
  // Only the statuses listed below have their own text.
  switch (status) {
    case 400:
      // The 400 text names the reasons the server itself refuses to read a request.
      return "The request could not be read (a malformed request line or header, a header line over 8 KiB, "
             "or a body without Content-Length)";
    case 404:
      return "Not found";
    case 413:
      return "Payload too large";
    case 414:
      return "Request target too long";
    case 431:
      return "Request header fields too large";
    case 500:
      return "Internal server error";
    // Any other status, for example 405 or 503, gets this general text.
    default:
      return "The request could not be served";
  }
}

// Usage.
inline constexpr const char* kUsage =
    "usage: zun-host [--core-version X.Y.Z] COMMAND [OPTIONS] PLUGIN...\n"
    "  describe [--json] PLUGIN...\n"
    "  call [-H name:value]... [--content-type TYPE --body FILE] METHOD PATH PLUGIN...\n"
    "  serve [--port N] [--max-body BYTES] PLUGIN...\n"
    "  openapi [--plugin NAME] PLUGIN...\n"
    "A PLUGIN is a module file; --entry NAME before it names its load entry\n"
    "(default: load_ and the file name without extension, '-' becoming '_').\n";

}  // namespace zun::host::messages

// Every text zun-host prints or answers with, in one place.
#pragma once

namespace zun::host::messages {

// Loading plugins.
inline constexpr const char* kCannotOpenModule = "cannot load %s: %s";
// The module's name, then the name of the entry it lacks.
inline constexpr const char* kNoEntry = "%s exports no %s";
inline constexpr const char* kIncompatible =
    "%s was refused by its handshake: the plugin is not compatible with core plugin API %s; skipped";
inline constexpr const char* kInitializeFailed = "%s did not initialise (Initialize answered 0); skipped";
// Three strings, then the function count, which %u reads as an unsigned int.
inline constexpr const char* kLoaded = "loaded %s (%s, plugin API %s) with %u functions";
inline constexpr const char* kUnloaded = "unloaded %s";
// A format with no conversions, so it can be passed to Printf with no arguments.
inline constexpr const char* kNoPluginLoaded = "no plugin could be loaded";

// Choosing the plugin a document describes.
inline constexpr const char* kNoSuchPlugin = "no loaded plugin is named '%s' (loaded: %s)";
// %zu takes the size_t count of loaded plugins as ChoosePlugin passes it; the list is the
// comma-separated names.
inline constexpr const char* kNamePlugin = "%zu plugins are loaded; name one with --plugin (loaded: %s)";

// Requests.
inline constexpr const char* kUnknownPath = "No function of a loaded plugin answers %s";
inline constexpr const char* kWrongMethod = "%s is not answered for method %s (allowed: %s)";
// %zu matches the size_t limits of HttpLimits: maxBody here, maxHeaders on the next line.
inline constexpr const char* kBodyTooLarge = "The request body is larger than %zu bytes";
inline constexpr const char* kHeadersTooLarge = "The request headers are larger than %zu bytes";
inline constexpr const char* kEventPayloadNotJson = "The event payload is not valid JSON: %s";
inline constexpr const char* kNoSubscriber = "No plugin is subscribed to the event '%s'";
inline constexpr const char* kTwoLengths = "The request has more than one Content-Length header";
inline constexpr const char* kTwoHostsOrOrigins = "The request has more than one Host or Origin header";
inline constexpr const char* kNulInHeader = "A request header holds a NUL character";
// %% prints one percent sign, so after formatting the text reads "%00".
inline constexpr const char* kNulInPath =
    "The path %s holds an encoded NUL character (%%00), which no path argument may carry";
// %lld reads a long long, so a milliseconds count must be passed as one; the same holds for the
// body timeout.
inline constexpr const char* kHeaderTimeout = "The request headers did not arrive within %lld ms";
inline constexpr const char* kBodyTimeout = "The request body did not arrive within %lld ms";
inline constexpr const char* kBadFraming =
    "The request's framing is not understood: Transfer-Encoding must end in chunked";
inline constexpr const char* kUnreadable = "The request could not be read: %s";
// The number is HttpLimits::maxConnections, a size_t, for %zu.
inline constexpr const char* kTooManyConnections =
    "Too many connections: the server holds %zu at once; try again later";
inline constexpr const char* kPluginError = "The function answered with an error and no message";

// The core's own log lines.
inline constexpr const char* kOutgoingRequest =
    "outgoing request from %s: %s %s %s -> 200 (answered by the host)";
inline constexpr const char* kRoutedRequest = "outgoing request from %s: %s %s -> %s (%s)";
inline constexpr const char* kSubscribed = "%s subscribed to %s";
inline constexpr const char* kUnsubscribed = "%s unsubscribed from %s";
// %u reads the subscriber count as an unsigned int.
inline constexpr const char* kDelivered = "event %s delivered to %u subscriber(s)";

// serve.
inline constexpr const char* kListening = "zun-host serving on http://127.0.0.1:%d";
// %d takes the port as an int; the string follows it.
inline constexpr const char* kCannotListen = "cannot listen on 127.0.0.1:%d: %s";
inline constexpr const char* kStopping = "stopping: no new connections; finishing running requests";
inline constexpr const char* kStopped = "stopped";

// The command line.
inline constexpr const char* kUsagePrefix = "zun-host: %s\n";
// Unlike the log lines, which HostLog::Write ends with a newline, these are printed straight with
// fprintf and carry their own; PrintOpenApi passes the chosen plugin's error here.
inline constexpr const char* kHostFailure = "zun-host: %s\n";
// Ends with its own newline as well.
inline constexpr const char* kCannotReadBody = "cannot read %s\n";

}  // namespace zun::host::messages

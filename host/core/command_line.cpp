// Parsing zun-host's command line from its table of options.
#include "host/core/command_line.h"

#include <charconv>
#include <limits>

#include "boundary/wire_codes.h"

namespace zun::host {

namespace {

// What applying an option's value may need beyond the line itself.
struct ParseState {
  // `line` refers to the CommandLine being built. pendingEntry holds an --entry value until the
  // next plugin word takes it.
  CommandLine& line;
  std::string pendingEntry;
};

// Applies `value` (empty for a flag); the error text, or empty when it took.
using ApplyOption = std::string (*)(ParseState& state, const std::string& value);

// One row drives both parsing and the usage text. A null valueName makes the option a flag that
// takes no argument. `command` picks the usage section, with "" for the general one.
struct OptionSpec {
  const char* name;
  const char* valueName;  // nullptr: a flag
  const char* command;    // the command it belongs to; "" for all
  const char* help;
  ApplyOption apply;
};

// Refuses empty text, trailing characters, signs and values too big for size_t.
bool ParseNumber(const std::string& text, size_t& value) {
  const char* end = text.data() + text.size();
  auto [stop, failure] = std::from_chars(text.data(), end, value);
  return failure == std::errc() && stop == end && !text.empty();
}

// A positive whole number no larger than `most`, for the option `name`.
template <typename Number>
std::string ApplyPositive(const char* name, const char* unit, const std::string& value, Number& target,
                          size_t most = std::numeric_limits<Number>::max()) {
  // Parses into size_t and then narrows. `most` defaults to the target type's maximum, so the cast
  // keeps the number. For --workers, "2000" is over 1024 and refused, and "0" is always refused.
  size_t number = 0;
  if (!ParseNumber(value, number) || number == 0 || number > most) {
    return std::string(name) + " wants a positive number of " + unit;
  }
  target = static_cast<Number>(number);
  return {};
}

std::string ApplyMilliseconds(const char* name, const std::string& value, std::chrono::milliseconds& target) {
  size_t number = 0;
  // Milliseconds have no upper bound here; "10000" becomes 10 seconds.
  if (!ParseNumber(value, number) || number == 0) return std::string(name) + " wants a positive number of ms";
  target = std::chrono::milliseconds(number);
  return {};
}

std::string ApplyLevel(ParseState& state, const std::string& value) {
  // Loops until LogLevelName returns nullptr, so the accepted names and their numbers both come
  // from LogLevelName, with the number being the index.
  for (int32_t level = 0; LogLevelName(level) != nullptr; ++level) {
    if (value == LogLevelName(level)) {
      state.line.logLevel = level;
      return {};
    }
  }
  return "--log-level wants okay, warn, error or always";
}

std::string ApplyHeader(ParseState& state, const std::string& value) {
  const size_t colon = value.find(':');
  // The first colon splits name from value, and an empty name is refused. Only spaces are trimmed
  // from the start of the value.
  if (colon == std::string::npos || colon == 0) return "-H wants name:value, not '" + value + "'";
  const size_t start = value.find_first_not_of(' ', colon + 1);
  state.line.headers.emplace_back(value.substr(0, colon),
                                  start == std::string::npos ? "" : value.substr(start));
  return {};
}

std::string ApplyPort(ParseState& state, const std::string& value) {
  size_t number = 0;
  // 0 passes, meaning any free port.
  if (!ParseNumber(value, number) || number > 65535) return "--port wants a number from 0 to 65535";
  state.line.port = static_cast<int>(number);
  return {};
}

// clang-format off
const OptionSpec kOptions[] = {
  {"--help", nullptr, "", "print this text and exit",
   [](ParseState& s, const std::string&) { s.line.command = "help"; return std::string(); }},
  {"--core-version", "X.Y.Z", "", "the core plugin API version the plugins are offered",
   [](ParseState& s, const std::string& v) {
     // On failure, ParseCoreVersion's effect on line.core is not undone here; the whole parse is
     // refused anyway.
     return ParseCoreVersion(v, s.line.core) ? std::string()
                                             : "--core-version wants MAJOR.MINOR.PATCH, not '" + v + "'"; }},
  {"--log-level", "okay|warn|error|always", "", "the lowest level printed", ApplyLevel},
  {"--entry", "NAME", "", "the load entry of the PLUGIN after it",
   [](ParseState& s, const std::string& v) { s.pendingEntry = v; return std::string(); }},
  {"--json", nullptr, "describe", "describe as JSON",
   [](ParseState& s, const std::string&) { s.line.json = true; return std::string(); }},
  {"-H", "name:value", "call", "a request header (repeatable)", ApplyHeader},
  {"--content-type", "TYPE", "call", "the body's content type (with --body)",
   [](ParseState& s, const std::string& v) { s.line.contentType = v; return std::string(); }},
  {"--body", "FILE", "call", "the request body ('-': standard input)",
   [](ParseState& s, const std::string& v) { s.line.bodyFile = v; return std::string(); }},
  {"--plugin", "NAME", "openapi", "the plugin described when several are loaded",
   [](ParseState& s, const std::string& v) { s.line.pluginName = v; return std::string(); }},
  {"--port", "N", "serve", "the port on 127.0.0.1 (0: any free one; default 8765)", ApplyPort},
  {"--watch", nullptr, "serve", "reload a plugin whose module file changes (loads private copies)",
   [](ParseState& s, const std::string&) { s.line.watch = true; return std::string(); }},
  {"--max-body", "BYTES", "serve", "the largest request body, any framing (default 1 MiB)",
   [](ParseState& s, const std::string& v) {
     // No cap is passed beyond the field type's own maximum.
     return ApplyPositive("--max-body", "bytes", v, s.line.limits.maxBody); }},
  {"--max-headers", "BYTES", "serve", "the largest request line and header block (default 8 KiB)",
   [](ParseState& s, const std::string& v) {
     // maxHeaders is capped at the uint32_t maximum whatever the field's type is.
     return ApplyPositive("--max-headers", "bytes", v, s.line.limits.maxHeaders,
                          std::numeric_limits<uint32_t>::max()); }},
  {"--max-connections", "N", "serve", "connections open at once; more are refused (default 512)",
   [](ParseState& s, const std::string& v) {
     return ApplyPositive("--max-connections", "connections", v, s.line.limits.maxConnections); }},
  {"--backlog", "N", "serve", "connections queued before being accepted (default 128)",
   [](ParseState& s, const std::string& v) {
     return ApplyPositive("--backlog", "connections", v, s.line.limits.backlog); }},
  {"--workers", "N", "serve", "requests run at once (default 8)",
   [](ParseState& s, const std::string& v) {
     // Worker threads are capped at 1024.
     return ApplyPositive("--workers", "threads", v, s.line.limits.workers, 1024); }},
  {"--header-timeout", "MS", "serve", "time for a whole header block (default 10000)",
   [](ParseState& s, const std::string& v) {
     return ApplyMilliseconds("--header-timeout", v, s.line.limits.headerTimeout); }},
  {"--body-timeout", "MS", "serve", "time for a whole body (default 30000)",
   [](ParseState& s, const std::string& v) {
     return ApplyMilliseconds("--body-timeout", v, s.line.limits.bodyTimeout); }},
  {"--idle-timeout", "MS", "serve", "how long a kept-alive connection waits (default 5000)",
   [](ParseState& s, const std::string& v) {
     return ApplyMilliseconds("--idle-timeout", v, s.line.limits.idleTimeout); }},
};
// clang-format on

const OptionSpec* FindOption(const std::string& name) {
  // A linear search for an exact match, so "--port=80" matches no row and is then refused as an
  // unknown option.
  for (const OptionSpec& option : kOptions) {
    if (name == option.name) return &option;
  }
  return nullptr;
}

// Checks what each command needs once every argument is read.
std::string CheckCommand(CommandLine& line, const std::vector<std::string>& positional) {
  // help skips every other check, including the need for a plugin.
  if (line.command == "help") return {};
  if (line.command != "describe" && line.command != "call" && line.command != "serve" &&
      line.command != "openapi") {
    return line.command.empty() ? "no command given" : "unknown command " + line.command;
  }
  if (line.command == "call") {
    if (positional.size() < 2) return "call wants METHOD and PATH";
    line.method = positional[0];
    line.path = positional[1];
    // Both or neither of --content-type and --body must be given.
    if (line.contentType.empty() != line.bodyFile.empty()) return "--content-type and --body go together";
  }
  if (line.plugins.empty()) return "no PLUGIN given";
  return {};
}

}  // namespace

// Reads the arguments once, left to right, applying each option through its table row as it is
// met. Positional words become the command, call's METHOD and PATH, and then plugins. CheckCommand
// validates what is left once everything is read.
Expected<CommandLine> ParseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine line;
  ParseState state{line, {}};
  std::vector<std::string> positional;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (const OptionSpec* option = FindOption(argument)) {
      // A value option given as the last argument has no value.
      if (option->valueName != nullptr && i + 1 == arguments.size()) {
        return Failure{argument + " wants a value"};
      }
      std::string refused =
          option->apply(state, option->valueName != nullptr ? arguments[++i] : std::string());
      if (!refused.empty()) return Failure{std::move(refused)};
      // Returns as soon as --help is applied, so the arguments after it, even bad ones, are never
      // read: "--help --bogus" still gives help.
      if (line.command == "help") return line;
    } else if (argument.size() > 1 && argument[0] == '-') {
      return Failure{"unknown option " + argument};
    } else if (line.command.empty()) {
      line.command = argument;
    } else if (line.command == "call" && positional.size() < 2) {
      positional.push_back(argument);
    } else {
      // Each plugin takes the pending --entry and clears it, so the entry names only the next
      // plugin.
      line.plugins.push_back(PluginSpec{argument, state.pendingEntry});
      state.pendingEntry.clear();
    }
  }
  std::string refused = CheckCommand(line, positional);
  if (!refused.empty()) return Failure{std::move(refused)};
  return line;
}

// Sections come in a fixed order, and each lists the table rows whose command matches it. Every
// command named in kOptions has a section, so each option appears exactly once.
std::string UsageText() {
  std::string text = "usage: zun-host [OPTIONS] COMMAND [OPTIONS] PLUGIN...\n";
  const char* const sections[][2] = {
      {"", "options of every command"},
      {"describe", "describe PLUGIN...: the plugins' functions, types and events"},
      {"call", "call METHOD PATH PLUGIN...: one request, answered on standard output"},
      {"serve", "serve PLUGIN...: the plugins and the explorer page over HTTP"},
      {"openapi", "openapi PLUGIN...: a plugin's API as an OpenAPI 3.1 document on standard output"}};
  for (const auto& [command, title] : sections) {
    text += std::string("\n") + title + "\n";
    for (const OptionSpec& option : kOptions) {
      if (std::string_view(option.command) != command) continue;
      std::string left = std::string("  ") + option.name;
      if (option.valueName != nullptr) left += std::string(" ") + option.valueName;
      // Pads the left column to 34 characters, or two spaces past its end when it is longer: "
      // --port N" is 10 characters and is padded to 34.
      left.resize(std::max<size_t>(left.size() + 2, 34), ' ');
      text += left + option.help + "\n";
    }
  }
  text +=
      "\nA PLUGIN is a module file; its load entry is load_ and the file name without\n"
      "extension, '-' becoming '_', unless --entry names another.\n";
  return text;
}

}  // namespace zun::host

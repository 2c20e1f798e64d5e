// Parsing zun-host's command line.
#include "host/command_line.h"

#include <charconv>

namespace zun::host {

namespace {

// Accepts only when from_chars used up the whole text without error: "12x" stops at 'x' and fails,
// a value too big for size_t fails with result_out_of_range, and the empty check refuses "". Signs
// are refused too, because from_chars for unsigned types takes neither '-' nor '+'.
bool ParseSize(const std::string& text, size_t& value) {
  const char* end = text.data() + text.size();
  auto [stop, failure] = std::from_chars(text.data(), end, value);
  return failure == std::errc() && stop == end && !text.empty();
}

bool ParseLevel(const std::string& text, int& level) {
  // The level stored is the index into kNames, so "okay" gives 0 and "always" gives 3. Any other
  // text leaves `level` as it was and returns false.
  static const char* const kNames[] = {"okay", "warn", "error", "always"};
  for (int i = 0; i < 4; ++i) {
    if (text == kNames[i]) {
      level = i;
      return true;
    }
  }
  return false;
}

// Parses an option that takes a value; false on a usage error.
bool ParseValueOption(const std::string& name, const std::string& value, CommandLine& line,
                      std::string& pendingEntry, std::string& error) {
  // One scratch number serves both the --port branch and the --max-body/--max-headers branch.
  size_t number = 0;
  if (name == "--core-version") {
    if (ParseCoreVersion(value, line.core)) return true;
    error = "--core-version wants MAJOR.MINOR.PATCH, not '" + value + "'";
  } else if (name == "--log-level") {
    if (ParseLevel(value, line.logLevel)) return true;
    error = "--log-level wants okay, warn, error or always";
  } else if (name == "--entry") {
    // --entry does not touch `line`; the name waits in pendingEntry until the next positional word
    // that becomes a plugin.
    pendingEntry = value;
    return true;
  } else if (name == "-H") {
    // The split is at the first colon, so later colons stay in the value. colon > 0 refuses an
    // empty name. Only spaces are skipped after the colon: "Accept:  text/plain" gives ("Accept",
    // "text/plain"), and "X-A:" gives an empty value.
    const size_t colon = value.find(':');
    if (colon != std::string::npos && colon > 0) {
      const size_t start = value.find_first_not_of(' ', colon + 1);
      line.headers.emplace_back(value.substr(0, colon),
                                start == std::string::npos ? "" : value.substr(start));
      return true;
    }
    error = "-H wants name:value, not '" + value + "'";
  } else if (name == "--plugin") {
    line.pluginName = value;
    return true;
  } else if (name == "--content-type") {
    line.contentType = value;
    return true;
  } else if (name == "--body") {
    line.bodyFile = value;
    return true;
  } else if (name == "--port") {
    // Zero passes this test, and the header documents 0 as any free port.
    if (ParseSize(value, number) && number <= 65535) {
      line.port = static_cast<int>(number);
      return true;
    }
    error = "--port wants a number from 0 to 65535";
  } else if (name == "--max-body" || name == "--max-headers") {
    // Zero is refused for both limits. The conditional on the next line picks which field gets the
    // number.
    if (ParseSize(value, number) && number > 0) {
      (name == "--max-body" ? line.maxBody : line.maxHeaders) = number;
      return true;
    }
    error = name + " wants a positive number of bytes";
  }
  // Reached after a branch has set `error`, or for a name no branch handles, which leaves `error`
  // as it was.
  return false;
}

// Has to list the same names ParseValueOption handles. A name listed here but not there would fail
// with no error text.
bool TakesValue(const std::string& name) {
  return name == "--core-version" || name == "--log-level" || name == "--entry" || name == "-H" ||
         name == "--plugin" || name == "--content-type" || name == "--body" || name == "--port" ||
         name == "--max-body" || name == "--max-headers";
}

}  // namespace

// Reads the arguments once, left to right, so options may come before or after the command word.
// Every check that needs all arguments waits until after the loop.
bool ParseCommandLine(const std::vector<std::string>& arguments, CommandLine& line, std::string& error) {
  std::vector<std::string> positional;
  std::string pendingEntry;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // --json is the only flag, and it is set whatever the command is.
    if (argument == "--json") {
      line.json = true;
    } else if (TakesValue(argument)) {
      // The option is the last argument, so it has no value to take.
      if (i + 1 == arguments.size()) {
        error = argument + " wants a value";
        return false;
      }
      // ++i uses up the value, so "--port -1" reads "-1" as the port instead of as an unknown
      // option.
      if (!ParseValueOption(argument, arguments[++i], line, pendingEntry, error)) return false;
    } else if (argument.size() > 1 && argument[0] == '-') {
      error = "unknown option " + argument;
      return false;
    } else if (line.command.empty()) {
      line.command = argument;
    } else if (line.command == "call" && positional.size() < 2) {
      positional.push_back(argument);
    } else {
      // The pending entry goes to this plugin only: "--entry e a.so b.so" gives a.so the entry e
      // and b.so an empty one.
      line.plugins.push_back(PluginSpec{argument, pendingEntry});
      pendingEntry.clear();
    }
  }
  if (line.command != "describe" && line.command != "call" && line.command != "serve" &&
      line.command != "openapi") {
    error = line.command.empty() ? "no command given" : "unknown command " + line.command;
    return false;
  }
  if (line.command == "call") {
    if (positional.size() < 2) {
      error = "call wants METHOD and PATH";
      return false;
    }
    line.method = positional[0];
    line.path = positional[1];
    // Refuses when exactly one of the two is given; both or neither passes.
    if (line.contentType.empty() != line.bodyFile.empty()) {
      error = "--content-type and --body go together";
      return false;
    }
  }
  // Checked last, so a bad command or missing METHOD/PATH is reported before a missing plugin.
  if (line.plugins.empty()) {
    error = "no PLUGIN given";
    return false;
  }
  return true;
}

}  // namespace zun::host

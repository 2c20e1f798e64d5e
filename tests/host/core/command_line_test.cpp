// zun-host's command line.
#include "host/core/command_line.h"

#include <gtest/gtest.h>

#include "host/core/host_log.h"

namespace zun::host {
namespace {

// Wraps the parser for tables. A failed parse yields a default CommandLine so fields can still be
// read. The reason goes to `error`, which the log-level test shows is empty on success.
CommandLine Parse(std::vector<std::string> arguments, std::string* error = nullptr) {
  Expected<CommandLine> parsed = ParseCommandLine(arguments);
  if (error != nullptr) *error = parsed.Error();
  return parsed ? *parsed : CommandLine{};
}

// Global options may precede the command. "--entry load_a" applies to the next plugin only, so
// a.so gets load_a and b.so gets none.
TEST(CommandLineTest, CommandsTakeTheirOptionsAndPlugins) {
  const CommandLine call =
      Parse({"--core-version", "18.2.1", "call", "-H", "x-tag: blue", "--content-type", "application/json",
             "--body", "-", "POST", "/parties", "--entry", "load_a", "a.so", "b.so"});
  EXPECT_EQ(call.command, "call");
  // "18.2.1" splits at the dots into major, minor and patch.
  EXPECT_EQ(call.core.minor, 2u);
  EXPECT_EQ(call.core.patch, 1u);
  EXPECT_EQ(call.headers, (HeaderList{{"x-tag", "blue"}}));
  EXPECT_EQ(call.method, "POST");
  EXPECT_EQ(call.path, "/parties");
  ASSERT_EQ(call.plugins.size(), 2u);
  EXPECT_EQ(call.plugins[0].entry, "load_a");
  EXPECT_EQ(call.plugins[1].entry, "");
  // Port 0 is accepted, since the range checked is 0 to 65535.
  const CommandLine serve = Parse({"serve", "--port", "0", "--max-body", "100", "x.so"});
  EXPECT_EQ(serve.port, 0);
  EXPECT_EQ(serve.limits.maxBody, 100u);
  EXPECT_TRUE(Parse({"describe", "--json", "x.so"}).json);
  const CommandLine openapi = Parse({"openapi", "--plugin", "zun-party-demo", "a.so", "b.so"});
  EXPECT_EQ(openapi.command, "openapi");
  EXPECT_EQ(openapi.pluginName, "zun-party-demo");
  EXPECT_EQ(openapi.plugins.size(), 2u);
}

// --log-level takes the levels by the names the log shows them by.
TEST(CommandLineTest, LogLevelsAreNamedAsTheLogShowsThem) {
  // Each level name both parses to its number and prints back through HostLogLevelName, so the two
  // agree.
  const struct {
    const char* name;
    int32_t level;
  } rows[] = {{"okay", 0}, {"warn", 1}, {"error", 2}, {"always", 3}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    std::string error;
    EXPECT_EQ(Parse({"serve", "--log-level", row.name, "x.so"}, &error).logLevel, row.level);
    EXPECT_EQ(error, "");
    EXPECT_EQ(HostLogLevelName(row.level), row.name);
  }
  // Numbers outside 0 to 3 print as "level N" rather than failing.
  EXPECT_EQ(HostLogLevelName(4), "level 4");
  EXPECT_EQ(HostLogLevelName(-1), "level -1");
}

TEST(CommandLineTest, ServeTakesEveryLimit) {
  const CommandLine serve =
      Parse({"serve", "--max-headers", "2048", "--max-connections", "9", "--backlog", "256", "--workers", "3",
             "--header-timeout", "1500", "--body-timeout", "2500", "--idle-timeout", "700", "x.so"});
  EXPECT_EQ(serve.limits.maxHeaders, 2048u);
  EXPECT_EQ(serve.limits.maxConnections, 9u);
  EXPECT_EQ(serve.limits.backlog, 256);
  EXPECT_EQ(serve.limits.workers, 3u);
  // The timeouts are millisecond counts, so 1500 stays 1500.
  EXPECT_EQ(serve.limits.headerTimeout.count(), 1500);
  EXPECT_EQ(serve.limits.bodyTimeout.count(), 2500);
  EXPECT_EQ(serve.limits.idleTimeout.count(), 700);
  // Holds the default backlog at 128 or above.
  EXPECT_GE(HttpLimits{}.backlog, 128);
}

// --help stands alone, anywhere; the usage lists every option of the table.
TEST(CommandLineTest, HelpNeedsNothingElseAndTheUsageListsEveryOption) {
  EXPECT_EQ(Parse({"--help"}).command, "help");
  // --help wins even after a command.
  EXPECT_EQ(Parse({"serve", "--help"}).command, "help");
  const std::string usage = UsageText();
  for (const char* option :
       {"--help", "--core-version", "--log-level", "--entry", "--json", "-H", "--content-type", "--body",
        "--plugin", "--port", "--max-body", "--max-headers", "--max-connections", "--backlog", "--workers",
        "--header-timeout", "--body-timeout", "--idle-timeout"}) {
    // The two leading spaces and the trailing space keep a short option from matching inside a
    // longer one or in prose.
    EXPECT_NE(usage.find(std::string("  ") + option + " "), std::string::npos) << option;
  }
}

// Each message is exact. An overflowing --max-headers gets the same message as zero, an option
// given last without a value is named, and --body without --content-type is refused.
TEST(CommandLineTest, UsageErrorsSayWhatIsWrong) {
  const struct {
    std::vector<std::string> arguments;
    const char* error;
  } rows[] = {
      {{}, "no command given"},
      {{"run", "x.so"}, "unknown command run"},
      {{"describe"}, "no PLUGIN given"},
      {{"call", "GET"}, "call wants METHOD and PATH"},
      {{"call", "--body", "f", "GET", "/", "x.so"}, "--content-type and --body go together"},
      {{"describe", "--core-version", "18.0", "x.so"}, "--core-version wants MAJOR.MINOR.PATCH, not '18.0'"},
      {{"serve", "--port", "70000", "x.so"}, "--port wants a number from 0 to 65535"},
      {{"call", "-H", "novalue", "GET", "/", "x.so"}, "-H wants name:value, not 'novalue'"},
      {{"describe", "--verbose", "x.so"}, "unknown option --verbose"},
      {{"describe", "x.so", "--entry"}, "--entry wants a value"},
      {{"serve", "--max-body", "0", "x.so"}, "--max-body wants a positive number of bytes"},
      {{"serve", "--max-headers", "9999999999", "x.so"}, "--max-headers wants a positive number of bytes"},
      {{"serve", "--backlog", "-1", "x.so"}, "--backlog wants a positive number of connections"},
      {{"serve", "--idle-timeout", "1s", "x.so"}, "--idle-timeout wants a positive number of ms"},
      {{"serve", "--log-level", "loud", "x.so"}, "--log-level wants okay, warn, error or always"},
      {{"openapi", "x.so", "--plugin"}, "--plugin wants a value"},
      {{"openapi"}, "no PLUGIN given"},
  };
  for (const auto& row : rows) {
    std::string error;
    (void)Parse(row.arguments, &error);
    EXPECT_EQ(error, row.error);
  }
}

}  // namespace
}  // namespace zun::host

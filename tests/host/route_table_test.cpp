// The host's router: templates, matching, the choice between routes and the
// method check.
#include "host/route_table.h"

#include <gtest/gtest.h>

#include <deque>

#include "boundary/api_description.h"

namespace zun::host {
namespace {

// Each row's captured count is the total length of all placeholder captures. For example,
// "/p/{a}-{b}" on "/p/x-y-z" takes a = "x" and b = "y-z", giving 1 + 3 = 4, and "{#section}" on
// "#top" takes only "top", giving 3. A plain placeholder never spans a "/", a "{+...}" one does,
// and a "." in the template is matched literally.
TEST(RouteTableTest, TemplatesMatchPathsAsThePluginReadsThem) {
  const struct {
    const char* pathTemplate;
    const char* path;
    bool matches;
    size_t captured;
  } rows[] = {
      {"/items/{id}", "/items/42", true, 2},     {"/items/{id}", "/items/", true, 0},
      {"/items/{id}", "/items/4/2", false, 0},   {"/files/{+path}", "/files/a/b/c", true, 5},
      {"/page{#section}", "/page#top", true, 3}, {"/about", "/about", true, 0},
      {"/about", "/about/", false, 0},           {"/a.b/{x}", "/aXb/1", false, 0},
      {"/p/{a}-{b}", "/p/x-y-z", true, 4},       {"/p/{a}/q/{+rest}", "/p/1/q/2/3", true, 4},
      {"/open/{id", "/open/", true, 0},  // an unclosed placeholder is dropped
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.pathTemplate) + " " + row.path);
    size_t captured = 0;
    EXPECT_EQ(MatchPathPieces(ParsePathTemplate(row.pathTemplate), row.path, captured), row.matches);
    if (row.matches) {
      EXPECT_EQ(captured, row.captured);
    }
  }
}

class RouteChoiceTest : public ::testing::Test {
 protected:
  const ApiFunction& Function(const char* name, uint32_t method, const char* path,
                              const char* methodName = "") {
    ApiFunction& function = functions_.emplace_back();
    function.name = name;
    function.method = method;
    function.pathTemplate = path;
    function.methodName = methodName;
    table_.Add(nullptr, function);
    return function;
  }
  [[nodiscard]] const char* Chosen(const char* method, const char* path) const {
    const RouteLookup lookup = table_.Find(method, path);
    return lookup.route != nullptr ? lookup.route->function->name : "none";
  }

  // A deque rather than a vector, because emplace_back on a deque keeps earlier elements at their
  // addresses, and the table holds pointers to them (route->function) that a vector's reallocation
  // would leave dangling.
  std::deque<ApiFunction> functions_;
  RouteTable table_;
};

// "/parties/mine" beats "{id}" as an exact template. For "/parties/7" both "{id}" and "{+rest}"
// match and "{id}" is chosen. "/parties/7/members" only fits "{+rest}", because "{id}" stops at a
// "/".
TEST_F(RouteChoiceTest, ExactTemplatesAndShorterCapturesWinAndTheQueryIsIgnored) {
  Function("byId", 2, "/parties/{id}");
  Function("mine", 2, "/parties/mine");
  Function("rest", 2, "/parties/{+rest}");
  Function("named", 0, "");  // the name is the path; any method
  EXPECT_STREQ(Chosen("GET", "/parties/mine"), "mine");
  EXPECT_STREQ(Chosen("GET", "/parties/7?x=1"), "byId");
  EXPECT_STREQ(Chosen("GET", "/parties/7/members"), "rest");
  EXPECT_STREQ(Chosen("DELETE", "named"), "named");
}

// Codes 2 and 6 are GET and POST (see MethodCodeTest), so PUT on "/parties" finds the path but no
// method, and the lookup lists both allowed names. GET on "/parties/3" is also a wrong method,
// because only the PURGE route has that path.
TEST_F(RouteChoiceTest, WrongMethodsAreToldApartFromUnknownPaths) {
  Function("list", 2, "/parties");
  Function("create", 6, "/parties");
  Function("purge", 8, "/parties/{id}", "PURGE");
  RouteLookup lookup = table_.Find("PUT", "/parties");
  EXPECT_EQ(lookup.outcome, RouteLookup::Outcome::WrongMethod);
  EXPECT_EQ(lookup.allowedMethods, (std::vector<std::string>{"GET", "POST"}));
  EXPECT_STREQ(Chosen("PURGE", "/parties/3"), "purge");
  EXPECT_EQ(table_.Find("GET", "/parties/3").outcome, RouteLookup::Outcome::WrongMethod);
  EXPECT_EQ(table_.Find("GET", "/nothing").outcome, RouteLookup::Outcome::UnknownPath);
}

// Every name outside the seven listed methods maps to 8, case-sensitively, as "get" shows. A route
// with code 8 is then told apart by its methodName, as "purge" is above.
TEST(MethodCodeTest, NamesOutsideTheTableTravelByName) {
  const struct {
    const char* name;
    uint32_t code;
  } rows[] = {{"DELETE", 1}, {"GET", 2}, {"HEAD", 3},  {"OPTIONS", 4}, {"PATCH", 5},
              {"POST", 6},   {"PUT", 7}, {"PURGE", 8}, {"get", 8}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(MethodCodeOf(row.name), row.code);
  }
}

}  // namespace
}  // namespace zun::host

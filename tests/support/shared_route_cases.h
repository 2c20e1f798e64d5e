// One table of route cases that the plugin's dispatch and the host's router
// must both answer the same way: which function a request reaches.
#pragma once

#include <string>
#include <vector>

#include "boundary/wire_codes.h"

namespace zun::route_cases {

struct CaseRoute {
  const char* name;  // the function's name; an empty template routes by it
  HttpMethod method;
  const char* methodName;  // HttpMethod::Other only
  const char* pathTemplate;
};

struct RouteCase {
  int line;
  std::vector<CaseRoute> routes;
  const char* method;  // as the request names it
  const char* path;    // as delivered, query included
  const char* chosen;  // the function reached; "" for none
};

inline std::vector<RouteCase> SharedRouteCases() {
  constexpr HttpMethod kAny = HttpMethod::None;
  constexpr HttpMethod kGet = HttpMethod::Get;
  constexpr HttpMethod kPost = HttpMethod::Post;
  constexpr HttpMethod kOther = HttpMethod::Other;
  return {
      // Exact routes win at once; the query never takes part.
      {__LINE__,
       {{"byId", kGet, "", "/parties/{id}"}, {"mine", kGet, "", "/parties/mine"}},
       "GET",
       "/parties/mine?x=1",
       "mine"},
      {__LINE__, {{"byId", kGet, "", "/parties/{id}"}}, "GET", "/parties/7?x=1&y", "byId"},
      {__LINE__, {{"byId", kGet, "", "/parties/{id}"}}, "GET", "/parties/7/members", ""},
      // Strictly shorter decoded parameters win; a tie keeps the earlier route.
      {__LINE__,
       {{"wide", kAny, "", "/{+rest}"}, {"narrow", kAny, "", "/a/{tail}"}},
       "GET",
       "/a/b",
       "narrow"},
      {__LINE__, {{"first", kAny, "", "/a/{x}"}, {"second", kAny, "", "/{y}/b"}}, "GET", "/a/b", "first"},
      // Decoded length counts: "%41%42" is two bytes ("AB"), not six.
      {__LINE__,
       {{"plain", kAny, "", "/{y}/%41%42/{z}"}, {"encoded", kAny, "", "/ppp/{x}/q"}},
       "GET",
       "/ppp/%41%42/q",
       "encoded"},
      // A chosen route without parameters ends the search.
      {__LINE__, {{"exact", kAny, "", "/a/b"}, {"later", kAny, "", "/a/b"}}, "GET", "/a/b", "exact"},
      // A rest placeholder keeps slashes but never takes a line feed or return.
      {__LINE__, {{"files", kGet, "", "/files/{+path}"}}, "GET", "/files/a/b/c", "files"},
      {__LINE__, {{"files", kGet, "", "/files/{+path}"}}, "GET", "/files/a\nb", ""},
      {__LINE__, {{"files", kGet, "", "/files/{+path}"}}, "GET", "/files/a\rb", ""},
      {__LINE__, {{"segment", kGet, "", "/s/{x}"}}, "GET", "/s/a\nb", "segment"},
      // A fragment placeholder is a '#' and a rest.
      {__LINE__, {{"page", kGet, "", "/page{#part}"}}, "GET", "/page#top/x", "page"},
      {__LINE__, {{"page", kGet, "", "/page{#part}"}}, "GET", "/page", ""},
      // A stray '}' and an unclosed placeholder: literal text around them.
      {__LINE__, {{"stray", kGet, "", "/x}/{y}"}}, "GET", "/x/1", "stray"},
      {__LINE__, {{"stray", kGet, "", "/x}/{y}"}}, "GET", "/x}/1", ""},
      {__LINE__, {{"open", kGet, "", "/open/{id"}}, "GET", "/open/", "open"},
      {__LINE__, {{"open", kGet, "", "/open/{id"}}, "GET", "/open/7", ""},
      // Literal text is literal: '.' is no wildcard.
      {__LINE__, {{"dot", kGet, "", "/a.b/{x}"}}, "GET", "/aXb/1", ""},
      // An empty template routes by the function's name; any method.
      {__LINE__, {{"named", kAny, "", ""}}, "DELETE", "named", "named"},
      {__LINE__, {{"named", kAny, "", ""}}, "DELETE", "/named", ""},
      // Methods: by code, and by name for the others (case counts).
      {__LINE__, {{"list", kGet, "", "/p"}, {"create", kPost, "", "/p"}}, "POST", "/p", "create"},
      {__LINE__, {{"list", kGet, "", "/p"}, {"create", kPost, "", "/p"}}, "PUT", "/p", ""},
      {__LINE__, {{"probe", kOther, "PROBE", "/p/{id}"}}, "PROBE", "/p/3", "probe"},
      {__LINE__, {{"probe", kOther, "PROBE", "/p/{id}"}}, "probe", "/p/3", ""},
      {__LINE__, {{"probe", kOther, "PROBE", "/p/{id}"}}, "PURGE", "/p/3", ""},
      {__LINE__, {{"probe", kOther, "PROBE", "/p/{id}"}}, "GET", "/p/3", ""},
      {__LINE__,
       {{"probe", kOther, "PROBE", "/p/{id}"}, {"get", kGet, "", "/p/{+id}"}},
       "GET",
       "/p/3",
       "get"},
  };
}

}  // namespace zun::route_cases

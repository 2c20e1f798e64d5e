// An OpenAPI 3.1 document written from a plugin's API description records
// alone.
//
// Each function with a route and a method of its own is an operation on its
// path: operationId its name, summary its description, description its help,
// its tags, and its arguments by location. A path placeholder (also from an
// argument of any location that the template names), a query or a header
// argument is a parameter; an argument of any location that the template
// does not name is a query parameter, since a body carries one argument whole
// and never another argument beside it. The first body argument is the
// request body in the three content types bodies are read in; direct-only
// arguments (and a second body argument) go under "x-zun-direct-arguments".
// The answer's schema stands under "2XX", since a function sets its own
// status; the shared {"error": text} under "default". An asynchronous
// function's result type is "x-zun-async-result".
//
// Functions that no operation can express (no route, any method, a method
// given by name, a route and method an earlier function already answers)
// are listed under "x-zun-functions" with the reason. Events the plugin
// declares or subscribes to are "webhooks", posted with their payload.
#pragma once

#include <string>
#include <vector>

namespace zun {
struct ApiDescription;
}

namespace zun::host {

struct OpenApiSource {
  const ApiDescription* description = nullptr;
  std::string title;    // the plugin's name
  std::string version;  // its API version
  // Events the plugin subscribed to; those it does not declare get an open
  // payload.
  std::vector<std::string> subscribedEvents;
};

// The document as indented JSON text.
[[nodiscard]] std::string WriteOpenApiDocument(const OpenApiSource& source);

}  // namespace zun::host

// zun-host call.
#include "host/core/call_command.h"

#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "host/core/flat_json.h"

namespace zun::host {

namespace {
// The compact JSON answer re-indented for a person; as it is when it does
// not parse.
std::string Pretty(const std::string& json) {
  rapidjson::Document document;
  // The iterative flag makes rapidjson parse without recursion, so deeply nested answers do not
  // deepen the stack.
  document.Parse<rapidjson::kParseIterativeFlag>(json.data(), json.size());
  if (document.HasParseError()) return json;
  rapidjson::StringBuffer buffer;
  PrettyJsonWriter writer(buffer);
  writer.SetIndent(' ', 2);
  document.Accept(writer);
  return std::string(buffer.GetString(), buffer.GetSize());
}
}  // namespace

bool ReadBodyFile(const std::string& path, std::string& body) {
  // "-" reads all of standard input until end of file.
  if (path == "-") {
    body.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    return true;
  }
  std::ifstream file(path, std::ios::binary);
  // Returns false only when the file cannot be opened.
  if (!file) return false;
  std::ostringstream content;
  content << file.rdbuf();
  body = content.str();
  return true;
}

int PrintCallAnswer(std::FILE* out, const HostResponse& answer) {
  std::fprintf(out, "status %d\n", answer.status);
  if (answer.failed) {
    std::fprintf(out, "%s\n", answer.errorText.c_str());
  } else if (answer.contentType.rfind("application/json", 0) == 0) {
    std::fprintf(out, "%s\n", Pretty(answer.body).c_str());
  } else {
    std::fwrite(answer.body.data(), 1, answer.body.size(), out);
    // Adds a final newline only when the body lacks one; an empty body prints nothing after the
    // status line.
    if (!answer.body.empty() && answer.body.back() != '\n') std::fprintf(out, "\n");
  }
  // Exit status 1 for a failed call or any status of 400 or more, otherwise 0.
  return answer.failed || answer.status >= 400 ? 1 : 0;
}

}  // namespace zun::host

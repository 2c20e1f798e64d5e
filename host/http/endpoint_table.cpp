// Finding the host endpoint that answers a request.
#include "host/http/endpoint_table.h"

#include <string_view>
#include <utility>

namespace zun::host {

namespace {

// A prefix needs at least one character after it: "/_host/events/" itself does not match, while
// "/_host/events/tick" does.
bool PathMatches(std::string_view path, std::string_view entryPath, bool prefix) {
  if (!prefix) return path == entryPath;
  return path.size() > entryPath.size() && path.substr(0, entryPath.size()) == entryPath;
}

}  // namespace

void EndpointTable::Add(std::string method, std::string path, Handler handler) {
  // Entries are kept in the order they were added, and Find takes the first match, so an earlier
  // registration wins over a later one that overlaps it.
  entries_.push_back(Entry{std::move(method), std::move(path), false, std::move(handler)});
}

void EndpointTable::AddPrefix(std::string method, std::string prefix, Handler handler) {
  entries_.push_back(Entry{std::move(method), std::move(prefix), true, std::move(handler)});
}

const EndpointTable::Handler* EndpointTable::Find(const std::string& method, const std::string& path) const {
  // The query is removed first, so "/_host/log?x=1" matches "/_host/log".
  const std::string_view bare = std::string_view(path).substr(0, path.find('?'));
  // HEAD is answered by the GET endpoint; the server sends no body.
  const std::string_view wanted = method == "HEAD" ? std::string_view("GET") : std::string_view(method);
  for (const Entry& entry : entries_) {
    // Methods are compared case-sensitively, so "get" finds no GET endpoint.
    if (entry.method == wanted && PathMatches(bare, entry.path, entry.prefix)) return &entry.handler;
  }
  return nullptr;
}

}  // namespace zun::host

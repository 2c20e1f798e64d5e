// The files of the API explorer page, compiled into the host: each file's
// URL path, content type and bytes. The page lives at "/", the files it
// loads under "/_host/explorer/", so no plugin route is shadowed.
#pragma once

#include <span>
#include <string_view>

namespace zun::host {

struct ExplorerAsset {
  std::string_view path;         // "/", "/_host/explorer/explorer.js", ...
  std::string_view contentType;  // with its charset
  std::string_view body;
};

// Every file of the page, the page itself first. Generated at build time.
std::span<const ExplorerAsset> ExplorerAssets();

// The file served at `path` (the query is ignored), or null.
const ExplorerAsset* FindExplorerAsset(std::string_view path);

}  // namespace zun::host

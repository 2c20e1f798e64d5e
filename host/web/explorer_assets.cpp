// Lookup of the explorer page's files by URL path.
#include "host/web/explorer_assets.h"

namespace zun::host {

const ExplorerAsset* FindExplorerAsset(std::string_view path) {
  path = path.substr(0, path.find('?'));
  for (const ExplorerAsset& asset : ExplorerAssets()) {
    if (asset.path == path) return &asset;
  }
  return nullptr;
}

}  // namespace zun::host

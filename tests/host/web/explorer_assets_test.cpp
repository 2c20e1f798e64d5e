// Tests for the explorer page compiled into the host: every file is there
// with its own bytes and content type, the page finds what it loads, and no
// file reaches outside the host.
#include "host/web/explorer_assets.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace zun::host {
namespace {

std::string ReadSource(const std::string& name) {
  std::ifstream in(std::string(ZUN_EXPLORER_SOURCE_DIR) + "/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(ExplorerAssetsTest, EveryFileIsServedWithItsBytesAndType) {
  struct Row {
    const char* path;
    const char* file;
    const char* contentType;
  };
  const Row rows[] = {
      {"/", "index.html", "text/html; charset=utf-8"},
      {"/_host/explorer/explorer.css", "explorer.css", "text/css; charset=utf-8"},
      {"/_host/explorer/explorer.js", "explorer.js", "text/javascript; charset=utf-8"},
  };
  ASSERT_EQ(ExplorerAssets().size(), std::size(rows));
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path);
    const ExplorerAsset* asset = FindExplorerAsset(row.path);
    ASSERT_NE(asset, nullptr);
    EXPECT_EQ(asset->contentType, row.contentType);
    std::string source = ReadSource(row.file);
    ASSERT_FALSE(source.empty());
    EXPECT_EQ(asset->body, source);
  }
}

TEST(ExplorerAssetsTest, LookupIgnoresTheQueryAndKnowsNoOtherPath) {
  ASSERT_NE(FindExplorerAsset("/?plugin=demo"), nullptr);
  EXPECT_EQ(FindExplorerAsset("/?plugin=demo")->path, "/");
  for (const char* path : {"", "/index.html", "/_host/explorer/", "/_host/explorer/x.js",
                           "/_host/explorer/explorer.js/", "/explorer.js"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(FindExplorerAsset(path), nullptr);
  }
}

TEST(ExplorerAssetsTest, ThePageLoadsItsOwnFilesAndNothingFromElsewhere) {
  std::string_view page = FindExplorerAsset("/")->body;
  for (const ExplorerAsset& asset : ExplorerAssets()) {
    if (asset.path == "/") continue;
    SCOPED_TRACE(asset.path);
    EXPECT_NE(page.find("\"" + std::string(asset.path) + "\""), std::string_view::npos);
  }
  // Offline means no absolute URL at all: no CDN, no font service.
  for (const ExplorerAsset& asset : ExplorerAssets()) {
    SCOPED_TRACE(asset.path);
    for (const char* scheme : {"http://", "https://", "//cdn", "url(//"}) {
      EXPECT_EQ(asset.body.find(scheme), std::string_view::npos) << scheme;
    }
  }
}

}  // namespace
}  // namespace zun::host

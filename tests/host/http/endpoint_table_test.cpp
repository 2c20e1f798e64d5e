// The host's endpoint table: exact paths, prefixes, HEAD and the query.
#include "host/http/endpoint_table.h"

#include <gtest/gtest.h>

namespace zun::host {
namespace {

EndpointTable::Handler Answering(int status) {
  return [status](const HostRequest&) {
    return EndpointAnswer{HostResponse{status, false, "", "", "", {}}, nullptr};
  };
}

TEST(EndpointTableTest, RequestsFindTheirEndpointByMethodAndPath) {
  EndpointTable table;
  table.Add("GET", "/_host/api", Answering(1));
  table.AddPrefix("POST", "/_host/events/", Answering(2));
  table.Add("GET", "/", Answering(3));
  struct Row {
    const char* method;
    const char* path;
    int status;  // 0: no endpoint
  } const rows[] = {
      {"GET", "/_host/api", 1},         {"GET", "/_host/api?x=1", 1},  // the query is not the path
      {"HEAD", "/_host/api", 1},                                       // HEAD finds the GET endpoint
      {"POST", "/_host/api", 0},                                       // another method is not answered
      {"GET", "/_host/api/more", 0},                                   // exact paths match exactly
      {"POST", "/_host/events/OnX", 2},                                // a prefix takes what follows
      {"POST", "/_host/events/", 0},                                   // but wants something after it
      {"HEAD", "/_host/events/OnX", 0},                                // HEAD stands in for GET alone
      {"GET", "/?tab=log", 3},          {"GET", "", 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.method) + " " + row.path);
    const EndpointTable::Handler* handler = table.Find(row.method, row.path);
    if (row.status == 0) {
      EXPECT_EQ(handler, nullptr);
    } else {
      ASSERT_NE(handler, nullptr);
      EXPECT_EQ((*handler)(HostRequest{}).response.status, row.status);
    }
  }
}

}  // namespace
}  // namespace zun::host

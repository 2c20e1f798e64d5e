// The status a plugin's response record answers with over HTTP and to a
// plugin that routed the request: its own when it is an HTTP status, else
// the unspecified error's or success's.
#include <gtest/gtest.h>

#include <cstring>

#include "boundary/response_record.h"
#include "host/core/function_call.h"

namespace zun::host {
namespace {

TEST(AnsweredStatusTest, OwnStatusOrTheFallbackOfTheOutcome) {
  struct Row {
    int line;
    uint32_t status;
    uint8_t errorFlag;
    char* errorText;
    bool failed;
    int answered;
  };
  char text[] = "broken";
  const Row rows[] = {
      {__LINE__, 0, 0, nullptr, false, 200},  {__LINE__, 0, 1, nullptr, true, 400},
      {__LINE__, 0, 0, text, true, 400},      {__LINE__, 201, 0, nullptr, false, 201},
      {__LINE__, 404, 1, text, true, 404},    {__LINE__, 100, 0, nullptr, false, 100},
      {__LINE__, 599, 1, nullptr, true, 599}, {__LINE__, 99, 0, nullptr, false, 200},
      {__LINE__, 600, 1, nullptr, true, 400}, {__LINE__, 0xFFFFFFFFu, 0, nullptr, false, 200},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    ResponseRecord record;
    std::memset(static_cast<void*>(&record), 0, sizeof record);
    record.statusCode = row.status;
    record.errorFlag = row.errorFlag;
    record.errorText = row.errorText;
    EXPECT_EQ(ResponseFailed(record), row.failed);
    EXPECT_EQ(AnsweredStatus(record), row.answered);
  }
}

}  // namespace
}  // namespace zun::host

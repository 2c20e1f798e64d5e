// A 100 MiB body on the 32-bit build, whose process has little address
// space: read whole while memory suffices, refused with a clear error when
// it does not, and the process goes on either way.
#include <gtest/gtest.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "formats/body_decoding.h"
#include "formats/body_messages.h"

namespace zun {
namespace {

constexpr size_t kMiB = size_t{1} << 20;
constexpr size_t kBodyBytes = 100 * kMiB;

// Takes every free range of the address space (inaccessible, so nothing is
// committed), then hands back `leftFree` bytes of the largest ones: the
// allocator limit of a process whose address space is nearly used up.
// Everything is given back at the end. (A limit set with setrlimit would not
// do: the emulator that runs the 32-bit tests ignores it.)
class AddressSpaceLimit {
 public:
  explicit AddressSpaceLimit(size_t leftFree) {
    taken_.reserve(kMaxRanges);  // nothing may allocate once the space is taken
    for (size_t range = size_t{1} << 30; range >= kMiB; range /= 2) {
      while (taken_.size() < kMaxRanges) {
        void* base = mmap(nullptr, range, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (base == MAP_FAILED) break;
        taken_.emplace_back(base, range);
      }
    }
    // The front of the largest ranges goes back, so that what is free is
    // contiguous as far as it can be.
    for (auto& [base, size] : taken_) {
      if (leftFree == 0) break;
      const size_t given = std::min(leftFree, size);
      munmap(base, given);
      base = static_cast<char*>(base) + given;
      size -= given;
      leftFree -= given;
    }
  }
  AddressSpaceLimit(const AddressSpaceLimit&) = delete;
  AddressSpaceLimit& operator=(const AddressSpaceLimit&) = delete;
  ~AddressSpaceLimit() {
    for (const auto& [base, size] : taken_) {
      if (size != 0) munmap(base, size);
    }
  }

 private:
  static constexpr size_t kMaxRanges = 16384;
  std::vector<std::pair<void*, size_t>> taken_;  // what is still taken of each range
};

// A JSON array of small records, each with a text of its own, of at least
// kBodyBytes, NUL-terminated within the body's size so that the reader
// reads it in place.
std::string LargeJsonBody(size_t& records) {
  std::string body;
  body.reserve(kBodyBytes + 64);
  body += '[';
  records = 0;
  while (body.size() < kBodyBytes) {
    if (records != 0) body += ',';
    const std::string number = std::to_string(records);
    body += "{\"id\":" + number + ",\"name\":\"party " + number + "\"}";
    ++records;
  }
  body += ']';
  body += '\0';
  return body;
}

struct LimitRow {
  const char* name;
  size_t leftFree;
  bool fits;
};

TEST(LargeBodyTest, HundredMegabytesAreReadOrRefusedClearly) {
  if (sizeof(void*) != 4) GTEST_SKIP() << "only a 32-bit process runs out of address space";
  size_t records = 0;
  const std::string body = LargeJsonBody(records);
  const auto size = static_cast<uint32_t>(body.size());
  // The refusal comes first: memory freed after a whole read stays mapped
  // by general memory, where no limit taken afterwards can reach it.
  const LimitRow rows[] = {
      {"48 MiB left", 48 * kMiB, false},
      {"1 GiB left", 1024 * kMiB, true},
  };
  for (const LimitRow& row : rows) {
    SCOPED_TRACE(row.name);
    bool ok = false;
    size_t count = 0;
    std::string error;
    {
      AddressSpaceLimit limit(row.leftFree);
      BindingResult read = DecodeBody(BodyFormat::Json, body.data(), size);
      ok = read.Ok();
      count = read.Value().Size();
      error = std::string(read.ErrorMessage());
    }
    if (row.fits) {
      ASSERT_TRUE(ok) << error;
      EXPECT_EQ(count, records);
    } else {
      ASSERT_FALSE(ok);
      EXPECT_EQ(error, "Not enough memory to read a body of " + std::to_string(size) + " bytes");
    }
  }
}

}  // namespace
}  // namespace zun

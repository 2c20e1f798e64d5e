// A response body the core reads in pieces instead of a copied value. The
// function that answers creates it; the response record takes it over and the
// core destroys it through the record's body release operation.
#pragma once

#include <cstdint>

namespace zun {

class ResponseBodySource {
 public:
  ResponseBodySource() = default;
  ResponseBodySource(const ResponseBodySource&) = delete;
  ResponseBodySource& operator=(const ResponseBodySource&) = delete;
  virtual ~ResponseBodySource() = default;

  // Called by the core through the record's read operation; the meaning of
  // the three words is agreed between the function and the core.
  virtual uint32_t Read(uintptr_t first, uintptr_t second, uintptr_t third) = 0;
  // The body's size in bytes.
  [[nodiscard]] virtual uint32_t Size() const = 0;
};

}  // namespace zun

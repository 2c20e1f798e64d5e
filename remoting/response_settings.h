// What a registered function may say about its response beside its return
// value: status code, status text, headers, body format and a streamed body.
// A function that takes a `ResponseSettings&` parameter receives the settings
// of its own call:
//
//   Party CreateParty(const PartyDraft& draft, zun::ResponseSettings& response) {
//     response.Status(201).Header("location", "/v1/parties/7");
//     ...
//   }
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "formats/body_decoding.h"
#include "remoting/remoting_result.h"
#include "remoting/response_body_source.h"

namespace zun {

// A body format as the response record carries it.
[[nodiscard]] constexpr WireBodyFormat WireFormatOf(BodyFormat format) {
  switch (format) {
    case BodyFormat::Json:
      return WireBodyFormat::Json;
    case BodyFormat::Yaml:
      return WireBodyFormat::Yaml;
    case BodyFormat::MessagePack:
      return WireBodyFormat::MessagePack;
    default:
      return WireBodyFormat::Default;
  }
}

class ResponseSettings {
 public:
  explicit ResponseSettings(RemotingResult& result) : result_(&result) {}

  // 0 (the default) lets the core derive its answer from the error flag.
  ResponseSettings& Status(uint32_t code) {
    result_->statusCode = code;
    return *this;
  }
  ResponseSettings& Text(std::string_view text) {
    result_->text = text;
    return *this;
  }
  // A later header of the same name replaces the earlier one.
  ResponseSettings& Header(std::string_view name, std::string_view value) {
    result_->headers.insert_or_assign(std::string(name), std::string(value));
    return *this;
  }
  // The body's format; Unsupported leaves the choice to the core.
  ResponseSettings& Format(BodyFormat format) {
    result_->format = WireFormatOf(format);
    return *this;
  }
  ResponseSettings& Flags(uint8_t flags) {
    result_->flags = flags;
    return *this;
  }
  // The core reads the body from `source` instead of a copied value.
  ResponseSettings& Body(std::unique_ptr<ResponseBodySource> source) {
    result_->bodySource = std::move(source);
    return *this;
  }

  [[nodiscard]] const RemotingResult& Result() const { return *result_; }

 private:
  RemotingResult* result_;
};

}  // namespace zun

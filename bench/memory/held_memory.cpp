// Bytes held per input byte by the tree each reader builds, for the three
// standard documents in JSON, MessagePack and YAML, beside nlohmann::json's
// tree of the same document. Per JSON byte as well, so that the three
// formats of one document compare on one scale. Prints one table.
#include <cstdint>
#include <cstdio>
#include <string>

#include "bench/bench_documents.h"
#include "formats/json_reader.h"
#include "formats/msgpack_reader.h"
#include "formats/yaml_reader.h"
#if defined(ZUN_HAVE_NLOHMANN)
#include <nlohmann/json.hpp>
#endif

namespace {

const char* const kDocuments[] = {"twitter", "citm_catalog", "canada"};

// Bytes held by the tree that `read` returns, while it lives.
template <typename Read>
double HeldBytes(Read read) {
  return zun::bench::HeldPerInputByte(1, read);
}

zun::BindingResult ReadOurs(const std::string& format, const std::string& text) {
  if (format == "json") return zun::DeserializeJson(text);
  if (format == "msgpack") {
    return zun::DeserializeMessagePack(reinterpret_cast<const uint8_t*>(text.data()),
                                       static_cast<uint32_t>(text.size()))
        .result;
  }
  return zun::DeserializeYaml(std::string_view(text));
}

double HeldByOurs(const std::string& format, const std::string& text) {
  return HeldBytes([&] {
    zun::BindingResult result = ReadOurs(format, text);
    if (!result.Ok()) {
      std::fprintf(stderr, "cannot read a %s document: %s\n", format.c_str(),
                   std::string(result.ErrorMessage()).c_str());
      std::exit(1);
    }
    return result;
  });
}

// nlohmann reads JSON and MessagePack, not YAML (negative: no figure).
double HeldByNlohmann([[maybe_unused]] const std::string& format, [[maybe_unused]] const std::string& text) {
#if defined(ZUN_HAVE_NLOHMANN)
  if (format == "json") return HeldBytes([&] { return nlohmann::json::parse(text); });
  if (format == "msgpack") return HeldBytes([&] { return nlohmann::json::from_msgpack(text); });
#endif
  return -1;
}

}  // namespace

int main() {
  zun::bench::KeepFreedMemory();
  std::printf("%zu-bit build: bytes held per input byte (per JSON byte of the same document)\n",
              sizeof(void*) * 8);
  std::printf("%-14s %-8s %10s %22s %22s %12s\n", "document", "format", "input B", "ours", "nlohmann",
              "vs nlohmann");
  for (const char* document : kDocuments) {
    const double jsonBytes =
        static_cast<double>(zun::bench::Document(std::string(document) + ".json").size());
    for (const char* format : {"json", "msgpack", "yaml"}) {
      const std::string& text = zun::bench::Document(std::string(document) + "." + format);
      const double inputBytes = static_cast<double>(text.size());
      const double ours = HeldByOurs(format, text);
      const double theirs = HeldByNlohmann(format, text);
      char theirsText[32] = "—";
      char ratioText[16] = "—";
      if (theirs >= 0) {
        std::snprintf(theirsText, sizeof(theirsText), "%.2f (%.2f)", theirs / inputBytes, theirs / jsonBytes);
        std::snprintf(ratioText, sizeof(ratioText), "%.2fx", ours / theirs);
      }
      std::printf("%-14s %-8s %10.0f %14.2f (%5.2f) %22s %12s\n", document, format, inputBytes,
                  ours / inputBytes, ours / jsonBytes, theirsText, ratioText);
    }
  }
  return 0;
}

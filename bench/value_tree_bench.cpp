// Building and destroying value trees: our BindingProperty against the DOMs
// of RapidJSON and nlohmann::json, fed the same recorded parse events so that
// tokenizing is not measured. Reports time per document and bytes held per
// input byte, with ratios in a final summary.
// The project's RapidJSON settings come before any RapidJSON header.
#include "formats/rapidjson_config.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <rapidjson/document.h>
#include <rapidjson/reader.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_documents.h"
#include "bench/bench_summary.h"
#include "binding/binding_property.h"

namespace {

using zun::BindingProperty;

// One recorded parse event; texts point into the recording's own storage.
struct Event {
  // Which union member below holds the payload: Bool, Signed, Unsigned and Float use their
  // like-named member, String and Key use text, EndObject and EndArray use count, and Null and the
  // two Start events carry none.
  enum class Type : uint8_t {
    Null,
    Bool,
    Signed,
    Unsigned,
    Float,
    String,
    Key,
    StartObject,
    EndObject,
    StartArray,
    EndArray
  };
  Type type;
  // Only the member chosen by type is meaningful; reading any other gives no value the recording
  // put there.
  union {
    bool boolean;
    int64_t signedValue;
    uint64_t unsignedValue;
    double floatValue;
    // An index rather than a pointer: texts grows while recording, which can move its strings, so
    // a pointer could dangle while an index stays valid.
    uint32_t text;   // index into Recording::texts
    uint32_t count;  // members or elements of a closed container
  };
};

struct Recording {
  std::string name;
  // Size of the JSON text; it divides the held bytes in BytesPerInputByte and is the basis of the
  // bytes-processed rate.
  size_t inputBytes = 0;
  std::vector<Event> events;
  // Copies of every string and key in arrival order; events refer to them by position.
  std::vector<std::string> texts;
};

// SAX handler for RapidJSON's reader that appends one Event per callback; every callback returns
// true, so the reader never stops early on its account.
class Recorder : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, Recorder> {
 public:
  explicit Recorder(Recording& recording) : recording_(recording) {}

  bool Null() { return Push(Event::Type::Null); }
  bool Bool(bool value) {
    return Push(Event::Type::Bool, [&](Event& e) { e.boolean = value; });
  }
  // Int and Uint widen to the 64-bit events, so each replay only needs the Signed and Unsigned
  // cases.
  bool Int(int value) { return Int64(value); }
  bool Int64(int64_t value) {
    return Push(Event::Type::Signed, [&](Event& e) { e.signedValue = value; });
  }
  bool Uint(unsigned value) { return Uint64(value); }
  bool Uint64(uint64_t value) {
    return Push(Event::Type::Unsigned, [&](Event& e) { e.unsignedValue = value; });
  }
  bool Double(double value) {
    return Push(Event::Type::Float, [&](Event& e) { e.floatValue = value; });
  }
  // The copy flag is ignored: Text always copies the characters into the recording.
  bool String(const char* text, rapidjson::SizeType length, bool) {
    return Text(Event::Type::String, text, length);
  }
  bool Key(const char* text, rapidjson::SizeType length, bool) {
    return Text(Event::Type::Key, text, length);
  }
  bool StartObject() { return Push(Event::Type::StartObject); }
  // The reader passes the number of members, kept so the replay into RapidJSON can hand it back to
  // EndObject.
  bool EndObject(rapidjson::SizeType count) {
    return Push(Event::Type::EndObject, [&](Event& e) { e.count = count; });
  }
  bool StartArray() { return Push(Event::Type::StartArray); }
  bool EndArray(rapidjson::SizeType count) {
    return Push(Event::Type::EndArray, [&](Event& e) { e.count = count; });
  }

 private:
  // The default fill is a captureless lambda converted to the function-pointer type, so events
  // without a payload need no second argument.
  template <typename Fill = void (*)(Event&)>
  bool Push(
      Event::Type type, Fill fill = [](Event&) {}) {
    Event event{};
    event.type = type;
    fill(event);
    recording_.events.push_back(event);
    return true;
  }
  // The string is stored first, so its index is the new size minus one: the third text recorded
  // gets index 2.
  bool Text(Event::Type type, const char* text, size_t length) {
    recording_.texts.emplace_back(text, length);
    const auto index = static_cast<uint32_t>(recording_.texts.size() - 1);
    return Push(type, [&](Event& e) { e.text = index; });
  }

  Recording& recording_;
};

// Parses each named document once and caches the recording for the rest of the program; std::map
// nodes do not move, so the returned reference stays valid as other documents are added.
const Recording& Load(const std::string& name) {
  static std::map<std::string, Recording> recordings;
  auto found = recordings.find(name);
  if (found != recordings.end()) return found->second;
  const std::string& json = zun::bench::Document(name);
  // The entry is created before parsing, so the recorder fills it in place.
  Recording& recording = recordings[name];
  recording.name = name;
  recording.inputBytes = json.size();
  Recorder recorder(recording);
  rapidjson::Reader reader;
  rapidjson::StringStream stream(json.c_str());
  // An empty text, or one the reader rejects, ends the program instead of letting the benchmarks
  // run on a partial recording.
  if (json.empty() || reader.Parse(stream, recorder).IsError()) {
    std::fprintf(stderr, "cannot read %s\n", name.c_str());
    std::exit(1);
  }
  return recording;
}

// (a) Our tree, through the public setters.
void BuildBinding(const Recording& recording, BindingProperty& root) {
  // Containers still open, innermost last; target is the member the last Key made, or the root
  // before any key.
  std::vector<BindingProperty*> open;
  BindingProperty* target = &root;
  // Picks where the next value goes: a fresh element when the innermost open container is a
  // collection, otherwise target. For {"a":[1,2]}: StartObject takes the root, Key "a" points
  // target at its member, StartArray turns that member into a collection, and 1 and 2 each get a
  // newly appended element.
  auto next = [&]() -> BindingProperty& {
    if (!open.empty() && open.back()->Kind() == zun::BindingKind::Collection) return open.back()->Append();
    return *target;
  };
  for (const Event& event : recording.events) {
    switch (event.type) {
      case Event::Type::Null:
        (void)next();
        break;
      case Event::Type::Bool:
        next().SetBool(event.boolean);
        break;
      case Event::Type::Signed:
        next().SetSigned(event.signedValue);
        break;
      case Event::Type::Unsigned:
        next().SetUnsigned(event.unsignedValue);
        break;
      case Event::Type::Float:
        next().SetFloat(event.floatValue);
        break;
      case Event::Type::String:
        next().SetString(recording.texts[event.text]);
        break;
      case Event::Type::Key:
        // Keys only arrive inside an object, so open is not empty here; the member becomes the
        // target of the value that follows.
        target = &open.back()->Member(recording.texts[event.text]);
        break;
      case Event::Type::StartObject: {
        BindingProperty& value = next();
        value.MakeStructure();
        open.push_back(&value);
        break;
      }
      case Event::Type::StartArray: {
        BindingProperty& value = next();
        value.MakeCollection();
        open.push_back(&value);
        break;
      }
      case Event::Type::EndObject:
      case Event::Type::EndArray:
        // The counts are not needed here: the tree already holds everything added to it.
        open.pop_back();
        break;
    }
  }
}

// (b) RapidJSON's document, which is itself a SAX handler.
struct RapidJsonReplay {
  const Recording& recording;
  // Generator for Document::Populate, which calls it with the document as the SAX handler; the
  // recording must outlive that call.
  template <typename Handler>
  bool operator()(Handler& handler) const {
    for (const Event& event : recording.events) {
      switch (event.type) {
        case Event::Type::Null:
          handler.Null();
          break;
        case Event::Type::Bool:
          handler.Bool(event.boolean);
          break;
        case Event::Type::Signed:
          handler.Int64(event.signedValue);
          break;
        case Event::Type::Unsigned:
          handler.Uint64(event.unsignedValue);
          break;
        case Event::Type::Float:
          handler.Double(event.floatValue);
          break;
        case Event::Type::String: {
          const std::string& text = recording.texts[event.text];
          // true asks the document to copy the characters into its own allocator, since they
          // belong to the recording.
          handler.String(text.data(), static_cast<rapidjson::SizeType>(text.size()), true);
          break;
        }
        case Event::Type::Key: {
          const std::string& text = recording.texts[event.text];
          handler.Key(text.data(), static_cast<rapidjson::SizeType>(text.size()), true);
          break;
        }
        case Event::Type::StartObject:
          handler.StartObject();
          break;
        case Event::Type::EndObject:
          handler.EndObject(event.count);
          break;
        case Event::Type::StartArray:
          handler.StartArray();
          break;
        case Event::Type::EndArray:
          handler.EndArray(event.count);
          break;
      }
    }
    // Populate treats a false return as a failed generation; the replay always reports success.
    return true;
  }
};

void BuildRapidJson(const Recording& recording, rapidjson::Document& document) {
  RapidJsonReplay replay{recording};
  document.Populate(replay);
}

// (c) nlohmann::json through its own SAX DOM builder.
void BuildNlohmann(const Recording& recording, nlohmann::json& document) {
  // nlohmann's DOM-building SAX handler with exceptions disallowed; it writes into document as
  // each event arrives.
  nlohmann::detail::json_sax_dom_parser<nlohmann::json> sax(document, false);
  // The SAX string and key callbacks take non-const references, hence the cast away from const.
  std::vector<std::string>& texts = const_cast<std::vector<std::string>&>(recording.texts);
  for (const Event& event : recording.events) {
    switch (event.type) {
      case Event::Type::Null:
        sax.null();
        break;
      case Event::Type::Bool:
        sax.boolean(event.boolean);
        break;
      case Event::Type::Signed:
        sax.number_integer(event.signedValue);
        break;
      case Event::Type::Unsigned:
        sax.number_unsigned(event.unsignedValue);
        break;
      case Event::Type::Float:
        sax.number_float(event.floatValue, texts[0]);
        break;
      case Event::Type::String:
        sax.string(texts[event.text]);
        break;
      case Event::Type::Key:
        sax.key(texts[event.text]);
        break;
      case Event::Type::StartObject:
        // size_t(-1) is nlohmann's SAX marker for an unknown number of elements.
        sax.start_object(static_cast<size_t>(-1));
        break;
      case Event::Type::EndObject:
        sax.end_object();
        break;
      case Event::Type::StartArray:
        sax.start_array(static_cast<size_t>(-1));
        break;
      case Event::Type::EndArray:
        sax.end_array();
        break;
    }
  }
}

// Measures the memory one built tree holds, done outside the timed loop so the measurement does
// not disturb the timings.
template <typename Tree, typename Build>
double BytesPerInputByte(const Recording& recording, Build build) {
  // Trims the allocator before taking the baseline, so free memory left by earlier runs is less
  // likely to be counted toward the tree.
  malloc_trim(0);
  const size_t before = zun::bench::HeldBytes();
  double ratio = 0;
  {
    Tree tree;
    build(recording, tree);
    // Read while the tree still exists. Example: 2,000,000 more bytes held after building from a
    // 1,000,000-byte input gives 2.0.
    ratio = static_cast<double>(zun::bench::HeldBytes() - before) / static_cast<double>(recording.inputBytes);
  }
  return ratio;
}

struct Figures {
  double bytesPerInputByte = 0;
};
// Written by RunBuild and read by PrintSummary; the builder keys must match the names PrintSummary
// looks up. A later run of the same benchmark overwrites the earlier figure.
std::map<std::string, std::map<std::string, Figures>> gFigures;  // document -> builder -> figures

template <typename Tree, typename Build>
void RunBuild(benchmark::State& state, const std::string& document, const char* builder, Build build) {
  const Recording& recording = Load(document);
  // Each iteration builds and destroys a whole tree, so the time per document covers both.
  for (auto _ : state) {
    Tree tree;
    build(recording, tree);
    benchmark::DoNotOptimize(&tree);
  }
  // Taken once per benchmark run, after the timed loop has finished.
  const double perInput = BytesPerInputByte<Tree>(recording, build);
  state.counters["held_per_input_byte"] = perInput;
  // Counts JSON input bytes, so all three builders report a rate over the same input.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * recording.inputBytes));
  gFigures[document][builder].bytesPerInputByte = perInput;
}

// Shared by registration and summary: each name is both the key of its recording and part of the
// benchmark names.
const char* const kDocuments[] = {"twitter.json", "citm_catalog.json", "canada.json"};

}  // namespace

namespace zun::bench {

// Warm general memory for every library alike, then one benchmark per reader
// and document.
void RegisterBenchmarks() {
  KeepFreedMemory();
  for (const char* document : kDocuments) {
    const std::string name = document;
    // The lambda keeps its own copy of the name, since it runs after this loop has finished.
    benchmark::RegisterBenchmark(("BindingProperty/" + name).c_str(),
                                 [name](benchmark::State& state) {
                                   RunBuild<BindingProperty>(state, name, "BindingProperty", BuildBinding);
                                 })
        ->Unit(benchmark::kMillisecond)
        ->ComputeStatistics("min", zun::bench::Fastest);
    benchmark::RegisterBenchmark(("RapidJsonDocument/" + name).c_str(),
                                 [name](benchmark::State& state) {
                                   RunBuild<rapidjson::Document>(state, name, "RapidJsonDocument",
                                                                 BuildRapidJson);
                                 })
        ->Unit(benchmark::kMillisecond)
        ->ComputeStatistics("min", zun::bench::Fastest);
    benchmark::RegisterBenchmark(("NlohmannJson/" + name).c_str(),
                                 [name](benchmark::State& state) {
                                   RunBuild<nlohmann::json>(state, name, "NlohmannJson", BuildNlohmann);
                                 })
        ->Unit(benchmark::kMillisecond)
        ->ComputeStatistics("min", zun::bench::Fastest);
  }
}

void PrintSummary(const SummaryTimes& times) {
  std::printf("\n%-18s %-18s %10s %12s %14s %12s\n", "document", "builder", "ms", "vs nlohmann",
              "held/input B", "vs nlohmann");
  for (const char* document : kDocuments) {
    // operator[] adds empty Figures for a builder that never ran, so the lookups below need no
    // checks.
    auto& byBuilder = gFigures[document];
    const Figures& reference = byBuilder["NlohmannJson"];
    // The reference time for the ratios; nlohmann's own row therefore reads 1.00x.
    const double referenceNanoseconds = times.Nanoseconds(std::string("NlohmannJson/") + document);
    for (const char* builder : {"BindingProperty", "RapidJsonDocument", "NlohmannJson"}) {
      const Figures& figures = byBuilder[builder];
      const double nanoseconds = times.Nanoseconds(std::string(builder) + "/" + document);
      // A zero time means that benchmark did not run, for example when filtered out, so its row is
      // left out.
      if (nanoseconds == 0) continue;
      // Example: nlohmann at 30 ms and a builder at 10 ms print 3.00x; 1.5 held bytes per input
      // byte against nlohmann's 3.0 prints 0.50x.
      std::printf("%-18s %-18s %10.3f %11.2fx %14.2f %11.2fx\n", document, builder, nanoseconds / 1e6,
                  referenceNanoseconds / nanoseconds, figures.bytesPerInputByte,
                  figures.bytesPerInputByte / reference.bytesPerInputByte);
    }
  }
  std::printf(
      "(time ratio: nlohmann time / builder time, higher is faster; memory ratio: builder / nlohmann)\n");
}

}  // namespace zun::bench

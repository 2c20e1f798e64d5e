// The memory behind one flat API description: the root and every record
// array, tag array and text-list array it links. Records are appended while
// the description is built and never move afterwards; the texts they point
// to belong to the registry entries and endpoints described.
#pragma once

#include <deque>
#include <vector>

#include "boundary/api_description.h"

namespace zun {

// The shared text of every absent text in a description.
inline constexpr const char kApiEmptyText[] = "";

struct ApiDescriptionStorage {
  ApiDescription root{};
  std::deque<ApiFunction> functions;
  std::deque<ApiArgument> arguments;
  std::deque<ApiArgumentLocation> locations;
  std::deque<ApiTextList> textLists;
  std::deque<ApiType> types;
  std::deque<ApiField> fields;
  std::deque<ApiEnumValue> enumValues;
  std::deque<ApiEvent> events;
  std::deque<std::vector<const char*>> textArrays;  // tags and text-list texts
};

}  // namespace zun

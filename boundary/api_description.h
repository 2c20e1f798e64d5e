// The flat API description handed to the core in the handshake: the root and
// its function, argument, location, text-list, type, field, enumerator and
// event records.
//
// Every record is byte-packed. Each array is also a singly linked list through
// the first word of its records; the last record's `next` is null, and an
// empty array is a null pointer with a count of 0. Every text is a
// NUL-terminated text that lives as long as the plugin; an absent text is a
// shared empty text, never null. Type codes are the native type codes 1 to 19;
// any other code is written as 0.
#pragma once

#include <cstddef>
#include <cstdint>

#include "boundary/boundary_call.h"

namespace zun {

struct ResponseRecord;
struct IncomingRequest;

// The request entry of every exported function: the core calls it with an
// empty response record and the request; it returns when the response is
// complete.
using HandleRequestFn = void(ZUN_CALL*)(ResponseRecord* response, IncomingRequest* request);

#pragma pack(push, 1)
struct ApiArgument {
  const ApiArgument* next;
  const char* name;
  const char* description;
  uint32_t type;
  uint32_t elementType;
  const char* typeName;  // registered vector element, enum, record or map type
  uint8_t optional;
};

struct ApiArgumentLocation {
  const ApiArgumentLocation* next;
  uint32_t location;  // argument location codes 1-5; anything else 0
};

struct ApiTextList {
  const ApiTextList* next;
  const char* const* texts;
  uint32_t textCount;
};

struct ApiFunction {
  const ApiFunction* next;
  uint32_t reserved;  // always 0
  void* userData;     // the function's endpoint binding, passed back in requests
  const char* name;
  const char* nameSpace;
  const ApiArgument* arguments;
  uint32_t argumentCount;
  uint32_t returnType;
  uint32_t returnElementType;
  const char* returnTypeName;
  const char* description;
  const char* help;
  uint8_t threadSafe;
  const char* asyncResultTypeName;  // asynchronous functions only; "" otherwise
  const char* const* tags;
  uint32_t tagCount;
  HandleRequestFn handleRequest;
  const ApiArgumentLocation* argumentLocations;
  const char* pathTemplate;
  uint32_t method;  // HTTP method codes 1-8; anything else 0
  uint8_t endpointFlag;
  const ApiTextList* textLists;
  uint32_t textListCount;
  const char* methodName;  // used with method 8
};

struct ApiField {
  const ApiField* next;
  const char* name;
  const char* description;
  uint32_t offset;
  uint32_t type;
  uint32_t elementType;
  const char* typeName;
  uint8_t optional;
};

struct ApiEnumValue {
  const ApiEnumValue* next;
  const char* name;
  const char* description;
  int32_t value;
};

// A type with members has `fields` and a null `values`; every other type (an
// enumeration, a record without members) has a null `fields`, and
// `memberCount` counts its enumerators.
struct ApiType {
  const ApiType* next;
  const char* name;
  const char* nameSpace;
  uint32_t size;
  const char* description;
  const char* const* tags;
  uint32_t tagCount;
  const ApiField* fields;
  const ApiEnumValue* values;
  uint32_t memberCount;
};

struct ApiEvent {
  const ApiEvent* next;
  const char* name;
  const char* nameSpace;
  const char* payloadTypeName;
  const char* description;
  const char* const* tags;
  uint32_t tagCount;
};

struct ApiDescription {
  const ApiFunction* functions;
  uint32_t functionCount;
  const ApiType* types;
  uint32_t typeCount;
  const ApiEvent* events;
  uint32_t eventCount;
};
#pragma pack(pop)

#if defined(__i386__)
static_assert(sizeof(ApiDescription) == 24);
static_assert(sizeof(ApiFunction) == 90);
static_assert(offsetof(ApiFunction, userData) == 8);
static_assert(offsetof(ApiFunction, threadSafe) == 48);
static_assert(offsetof(ApiFunction, asyncResultTypeName) == 49);
static_assert(offsetof(ApiFunction, tags) == 53);
static_assert(offsetof(ApiFunction, handleRequest) == 61);
static_assert(offsetof(ApiFunction, argumentLocations) == 65);
static_assert(offsetof(ApiFunction, method) == 73);
static_assert(offsetof(ApiFunction, endpointFlag) == 77);
static_assert(offsetof(ApiFunction, textLists) == 78);
static_assert(offsetof(ApiFunction, methodName) == 86);
static_assert(sizeof(ApiArgument) == 25);
static_assert(offsetof(ApiArgument, optional) == 24);
static_assert(sizeof(ApiArgumentLocation) == 8);
static_assert(sizeof(ApiTextList) == 12);
static_assert(sizeof(ApiType) == 40);
static_assert(offsetof(ApiType, size) == 12);
static_assert(offsetof(ApiType, fields) == 28);
static_assert(offsetof(ApiType, memberCount) == 36);
static_assert(sizeof(ApiField) == 29);
static_assert(offsetof(ApiField, offset) == 12);
static_assert(offsetof(ApiField, optional) == 28);
static_assert(sizeof(ApiEnumValue) == 16);
static_assert(sizeof(ApiEvent) == 28);
static_assert(offsetof(ApiEvent, payloadTypeName) == 12);
#endif

}  // namespace zun

// The flat API description: records built from registry snapshots and the
// endpoint snapshot, linked into lists, kept in the server context.
#include "plugin/api_export.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "binding/binding_context.h"
#include "boundary/api_description_storage.h"
#include "boundary/wire_codes.h"
#include "remoting/handle_request.h"
#include "remoting/remoting_server_context.h"

namespace zun {

namespace {

// An empty text is given as the shared kApiEmptyText, so no record points into an empty
// std::string; any other text is the string's own c_str buffer, which the record borrows from the
// registry entry rather than copying.
const char* TextOf(const std::string& text) { return text.empty() ? kApiEmptyText : text.c_str(); }

// Turns a raw enumeration word into its wire word through CodeOfWord bounded by that enumeration's
// last code; type codes, argument locations and the method all pass through here.
template <typename Code>
uint32_t CodeWithin(uint32_t word, Code last) {
  return WireWord(CodeOfWord(word, last));
}

// Used for both the main and the element type of every argument, field and return.
uint32_t TypeCode(BindingNativeType code) {
  return CodeWithin(static_cast<uint32_t>(code), kLastNativeTypeCode);
}

// The type the core is shown: the published one when set.
const BindingTypeRef& ShownType(const BindingTypeRef& declared, const BindingTypeRef& published) {
  // Returns a reference to one of its two arguments, so the result lives only as long as that
  // argument.
  return published.IsSet() ? published : declared;
}

// Only vectors, enumerations, records and maps name the registered type they
// refer to.
const char* TypeNameOf(const BindingTypeRef& type) {
  // Every other native type gets the empty text even when its typeInfo is set.
  switch (type.nativeType) {
    case BindingNativeType::Vector:
    case BindingNativeType::Enum:
    case BindingNativeType::Struct:
    case BindingNativeType::Map:
      // A vector, enumeration, record or map with no typeInfo also gets the empty text.
      return type.typeInfo == nullptr ? kApiEmptyText : TextOf(type.typeInfo->name);
    default:
      return kApiEmptyText;
  }
}

// Links records [first, end) of `records` through their `next` word and
// answers the first, or null when the range is empty.
template <typename Record>
const Record* LinkFrom(std::deque<Record>& records, size_t first) {
  // The run always ends at the deque's end, so a caller must link its records right after
  // appending them, before another run goes into the same deque. Example: five records and first 2
  // link 2 to 3 and 3 to 4, then record 4's next is cleared and record 2 is returned. The deque
  // keeps earlier records in place when more are appended, so these next pointers stay valid.
  for (size_t index = first; index + 1 < records.size(); ++index) {
    records[index].next = &records[index + 1];
  }
  // When nothing was appended the loop above did not run, and there is no back record of this run
  // to clear.
  if (first == records.size()) return nullptr;
  records.back().next = nullptr;
  return &records[first];
}

// An empty list gives null, and callers set a count of 0 beside it. Otherwise the array is the
// data of a new vector in storage.textArrays, which is reserved once and filled once and is not
// resized afterwards.
const char* const* TextArray(ApiDescriptionStorage& storage, const std::vector<std::string>& texts) {
  if (texts.empty()) return nullptr;
  std::vector<const char*>& array = storage.textArrays.emplace_back();
  array.reserve(texts.size());
  for (const std::string& text : texts) array.push_back(TextOf(text));
  return array.data();
}

template <typename Entry>
std::vector<const Entry*> InNameOrder(const BindingContext::Snapshot<Entry>& snapshot) {
  // The pairs are sorted by the snapshot's key, not by the entry's own name field.
  std::vector<std::pair<std::string, const Entry*>> named(snapshot.begin(), snapshot.end());
  std::sort(named.begin(), named.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<const Entry*> entries;
  entries.reserve(named.size());
  for (const auto& [name, entry] : named) entries.push_back(entry);
  return entries;
}

// One record is made per registered argument, in declaration order, so the count set beside the
// list equals function.arguments.size().
const ApiArgument* ExportArguments(ApiDescriptionStorage& storage, const BindingFunction& function) {
  const size_t first = storage.arguments.size();
  for (const BindingArgument& argument : function.arguments) {
    const BindingTypeRef& type = ShownType(argument.type, argument.publishedType);
    ApiArgument& record = storage.arguments.emplace_back();
    record.name = TextOf(argument.name);
    record.description = TextOf(argument.description);
    record.type = TypeCode(type.nativeType);
    record.elementType = TypeCode(type.elementType);
    record.typeName = TypeNameOf(type);
    // Flags cross as the words 0 and 1 rather than as bool.
    record.optional = argument.optional ? 1 : 0;
  }
  return LinkFrom(storage.arguments, first);
}

// The part of a function's record that the registry gives.
void DescribeFunction(ApiDescriptionStorage& storage, const BindingFunction& function, ApiFunction& record) {
  // The published return type, when set, replaces the declared one for the type codes and type
  // name.
  const BindingTypeRef& returns = ShownType(function.returns, function.publishedReturns);
  record.name = TextOf(function.name);
  record.nameSpace = TextOf(function.nameSpace);
  record.arguments = ExportArguments(storage, function);
  record.argumentCount = static_cast<uint32_t>(function.arguments.size());
  record.returnType = TypeCode(returns.nativeType);
  record.returnElementType = TypeCode(returns.elementType);
  record.returnTypeName = TypeNameOf(returns);
  record.description = TextOf(function.description);
  record.help = TextOf(function.help);
  record.threadSafe = function.threadSafe ? 1 : 0;
  // The declared type, whatever the published one says.
  const BindingTypeInfo* asyncResult = function.async ? function.returns.typeInfo : nullptr;
  // Unlike returnTypeName, this ignores the native type: any async function whose declared return
  // has typeInfo gets its name, and any other function gets the empty text.
  record.asyncResultTypeName = asyncResult == nullptr ? kApiEmptyText : TextOf(asyncResult->name);
  record.tags = TextArray(storage, function.tags);
  record.tagCount = static_cast<uint32_t>(function.tags.size());
}

// The part of a function's record that its endpoint gives.
void DescribeEndpoint(ApiDescriptionStorage& storage, const RemotingEndpoint& endpoint, ApiFunction& record) {
  // One location record is made per argument location of the endpoint, in the endpoint's order.
  const size_t firstLocation = storage.locations.size();
  for (const ArgumentLocation location : endpoint.argumentLocations) {
    storage.locations.emplace_back().location =
        CodeWithin(static_cast<uint32_t>(location), kLastArgumentLocation);
  }
  record.argumentLocations = LinkFrom(storage.locations, firstLocation);
  record.pathTemplate = TextOf(endpoint.pathTemplate);
  record.method = CodeWithin(static_cast<uint32_t>(endpoint.method), kLastHttpMethod);
  record.endpointFlag = endpoint.flag;
  // Each of the endpoint's text lists gets its own list record, and its texts go into their own
  // array through TextArray.
  const size_t firstList = storage.textLists.size();
  for (const std::vector<std::string>& texts : endpoint.textLists) {
    ApiTextList& list = storage.textLists.emplace_back();
    list.texts = TextArray(storage, texts);
    list.textCount = static_cast<uint32_t>(texts.size());
  }
  record.textLists = LinkFrom(storage.textLists, firstList);
  record.textListCount = static_cast<uint32_t>(endpoint.textLists.size());
  record.methodName = TextOf(endpoint.methodName);
}

// Only functions that have an endpoint are listed. An endpoint whose function name has no registry
// entry is skipped, and a registered function without an endpoint is never reached.
void ExportFunctions(ApiDescriptionStorage& storage, RemotingServerContext& context) {
  std::vector<RemotingServerContext::EndpointEntry> endpoints = context.SnapshotEndpoints();
  // This sort by function name gives the listed order, because records are appended in endpoint
  // order.
  std::sort(endpoints.begin(), endpoints.end(),
            [](const auto& a, const auto& b) { return a.function->name < b.function->name; });
  const BindingContext::Snapshot<BindingFunction> functions = context.SnapshotFunctions();
  // Room for one binding per registered function is reserved before any BindingFor call in the
  // loop.
  context.ReserveBindings(functions.size());
  for (const auto& [unused, endpoint] : endpoints) {
    // The registry's entry of the endpoint's name is the one described.
    const auto found = functions.find(endpoint->function->name);
    if (found == functions.end()) continue;
    // ApiFunction{} value-initialises the record, so any member that DescribeFunction and
    // DescribeEndpoint do not set is zero.
    ApiFunction& record = storage.functions.emplace_back(ApiFunction{});
    DescribeFunction(storage, *found->second, record);
    DescribeEndpoint(storage, *endpoint, record);
    // The binding is keyed by the registry's name and overwritten with this context and endpoint.
    // Its address becomes userData, so it must not move while the description lives.
    EndpointBinding& binding = context.BindingFor(found->first);
    binding = EndpointBinding{&context, endpoint};
    record.userData = &binding;
    record.handleRequest = HandleRequest;
  }
  // ExportApi passes fresh storage, so index 0 starts the function run and the count equals every
  // record appended.
  storage.root.functions = LinkFrom(storage.functions, 0);
  storage.root.functionCount = static_cast<uint32_t>(storage.functions.size());
}

// One record is made per field in registration order, and its offset is copied as registered.
const ApiField* ExportFields(ApiDescriptionStorage& storage, const BindingTypeInfo& type) {
  const size_t first = storage.fields.size();
  for (const BindingField& field : type.fields) {
    const BindingTypeRef& shown = ShownType(field.type, field.publishedType);
    ApiField& record = storage.fields.emplace_back();
    record.name = TextOf(field.name);
    record.description = TextOf(field.description);
    record.offset = field.offset;
    record.type = TypeCode(shown.nativeType);
    record.elementType = TypeCode(shown.elementType);
    record.typeName = TypeNameOf(shown);
    record.optional = field.optional ? 1 : 0;
  }
  return LinkFrom(storage.fields, first);
}

const ApiEnumValue* ExportEnumValues(ApiDescriptionStorage& storage, const BindingTypeInfo& type) {
  const size_t first = storage.enumValues.size();
  for (const auto& [name, enumerator] : type.enumValues) {  // in name order
    ApiEnumValue& record = storage.enumValues.emplace_back();
    record.name = TextOf(enumerator.name);
    record.description = TextOf(enumerator.description);
    record.value = enumerator.value;
  }
  return LinkFrom(storage.enumValues, first);
}

// A type with fields lists fields, and any other type lists enumerators. A type with neither takes
// the second branch, so values is null through LinkFrom's empty range and memberCount is 0.
void ExportTypes(ApiDescriptionStorage& storage, const BindingContext& context) {
  for (const BindingTypeInfo* type : InNameOrder(context.SnapshotTypes())) {
    ApiType& record = storage.types.emplace_back(ApiType{});
    record.name = TextOf(type->name);
    record.nameSpace = TextOf(type->nameSpace);
    record.size = type->size;
    record.description = TextOf(type->description);
    record.tags = TextArray(storage, type->tags);
    record.tagCount = static_cast<uint32_t>(type->tags.size());
    if (!type->fields.empty()) {
      record.fields = ExportFields(storage, *type);
      record.memberCount = static_cast<uint32_t>(type->fields.size());
    } else {
      record.values = ExportEnumValues(storage, *type);
      record.memberCount = static_cast<uint32_t>(type->enumValues.size());
    }
  }
  storage.root.types = LinkFrom(storage.types, 0);
  storage.root.typeCount = static_cast<uint32_t>(storage.types.size());
}

void ExportEvents(ApiDescriptionStorage& storage, const BindingContext& context) {
  for (const BindingEvent* event : InNameOrder(context.SnapshotEvents())) {
    ApiEvent& record = storage.events.emplace_back(ApiEvent{});
    record.name = TextOf(event->name);
    record.nameSpace = TextOf(event->nameSpace);
    // An event without a payload type gets the empty text as its payload type name.
    record.payloadTypeName = event->payloadType == nullptr ? kApiEmptyText : TextOf(event->payloadType->name);
    record.description = TextOf(event->description);
    record.tags = TextArray(storage, event->tags);
    record.tagCount = static_cast<uint32_t>(event->tags.size());
  }
  storage.root.events = LinkFrom(storage.events, 0);
  storage.root.eventCount = static_cast<uint32_t>(storage.events.size());
}

}  // namespace

// The description is built once per context: on a later call the stored root is returned
// unchanged, even when more has been registered since.
const ApiDescription& ExportApi(RemotingServerContext& context) {
  if (const ApiDescriptionStorage* built = context.Description(); built != nullptr) {
    return built->root;
  }
  auto storage = std::make_unique<ApiDescriptionStorage>();
  // Functions go first, then types, then events; each run starts at index 0 of its own deque, and
  // only the text arrays are shared among them.
  ExportFunctions(*storage, context);
  ExportTypes(*storage, context);
  ExportEvents(*storage, context);
  // After the move the local pointer is empty, so the root is read back through the context that
  // now owns it.
  context.AdoptDescription(std::move(storage));
  return context.Description()->root;
}

}  // namespace zun

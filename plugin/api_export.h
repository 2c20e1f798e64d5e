// Builds the flat API description that the handshake hands to the core: every
// function that has an endpoint, with its arguments and route, every
// registered type with its members or enumerators, and every event.
#pragma once

#include "boundary/api_description.h"

namespace zun {

class RemotingServerContext;

// Builds the description once, from everything registered so far, and keeps
// it in `context` (later calls return the same record; registrations made
// afterwards do not reach it). Every function's userData is its endpoint
// binding in `context`, and its handleRequest is HandleRequest. Functions,
// types and events are listed in name order. The record lives until the
// context is destroyed.
const ApiDescription& ExportApi(RemotingServerContext& context);

}  // namespace zun

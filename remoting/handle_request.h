// The request entry the API description gives the core for every exported
// function, and the dispatcher behind it.
//
//   HandleRequest(response, request)
//     endpoint binding <- request.endpointBinding (the function's userData)
//     release what `response` held; store its release operation
//     route check (method and path)        -> "Invalid function", status 404
//     bind headers, path and query texts, direct arguments, then the body
//     PrepareArguments, Invoke              -> the function's result
//     write the result into `response`
//
// Every failure reaches the core as the response's error text and flag;
// nothing is thrown across the entry.
#pragma once

#include "boundary/api_description.h"

namespace zun {

class BindingContext;
struct RemotingEndpoint;

// The entry stored in every exported function's description.
void ZUN_CALL HandleRequest(ResponseRecord* response, IncomingRequest* request);

// The dispatcher on an endpoint already known: what HandleRequest runs once
// it has read the request's endpoint binding.
void HandleEndpointRequest(BindingContext& context, const RemotingEndpoint& endpoint,
                           ResponseRecord& response, const IncomingRequest& request);

}  // namespace zun

// Filling the core's response record from a call's result, and releasing it.
//
// Ownership: every text and array the record points to is framework memory
// that ReleaseResponse frees; an empty text is a shared text that is never
// freed. A streamed body is handed over: the record holds the source, and the
// core destroys it through the record's body release operation, which
// ReleaseResponse does not call.
#pragma once

#include "boundary/response_record.h"

namespace zun {

class BindingContext;
struct RemotingResult;

// The text an empty response text points at.
[[nodiscard]] const char* SharedEmptyText();

// Fills a released (all-zero) record. The result's body source, if any, is
// taken over. `context` lets enumerators be written by name; may be null.
void WriteResponse(ResponseRecord& response, RemotingResult& result, const BindingContext* context);

// Frees what the record points to (the body source excepted) and zeroes it.
void ZUN_CALL ReleaseResponse(ResponseRecord* response);

}  // namespace zun

// A stand-in for the request entry until the dispatcher is in place: every
// request is answered with status 404. The dispatcher's definition of
// HandleRequest replaces this file.
#include "boundary/response_record.h"
#include "remoting/handle_request.h"

namespace zun {

void HandleRequest(ResponseRecord* response, IncomingRequest* /*request*/) {
  if (response != nullptr) response->statusCode = 404;
}

}  // namespace zun

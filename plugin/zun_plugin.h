// The one header a plugin includes: the module entry and load steps, function
// registration with its request and response types, type spellings and
// registration, conversions of dynamic values, and the log.
#pragma once

#include "binding/binding_result.h"
#include "binding/convert_to_native.h"
#include "binding/static_type.h"
#include "boundary/boundary_call.h"
#include "boundary/request_method.h"
#include "diagnostics/log_message.h"
#include "formats/body_decoding.h"
#include "plugin/plugin_module.h"
#include "remoting/function_registration.h"
#include "remoting/remoting_request.h"
#include "remoting/reply.h"
#include "remoting/response_settings.h"

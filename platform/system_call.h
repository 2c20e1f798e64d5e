// The calling convention of the operating system's own entry points and of
// the callbacks it makes: __stdcall on 32-bit Windows, the default elsewhere.
// Function-pointer types for system services looked up at run time carry it.
#pragma once

#if defined(_WIN32) && !defined(_WIN64)
#define ZUN_SYSTEM_CALL __stdcall
#else
#define ZUN_SYSTEM_CALL
#endif

// How functions cross the core boundary. Every function pointer of the core
// and callback tables, the request and release operations of the records and
// the load entry are plain C functions with the C calling convention stated
// explicitly (ZUN_CALL), so a core built by another compiler, or with another
// default convention, calls them correctly. ZUN_EXPORT marks the module's one
// export: a DLL export on Windows, default visibility elsewhere (where the
// version script plugin/exports.map also pins the export list).
#pragma once

#if defined(_WIN32)
#define ZUN_CALL __cdecl
#define ZUN_EXPORT __declspec(dllexport)
#else
#define ZUN_CALL
#define ZUN_EXPORT __attribute__((visibility("default")))
#endif

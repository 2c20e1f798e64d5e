// ZUN_PRINTF_FORMAT(text_index, first_index): lets the compiler check a printf-style
// function's arguments against its format. On Windows the C++ runtime formats
// with the MinGW printf, which knows the C99 sizes (%zu, %lld); the plain
// "printf" check there would assume the older system printf.
#pragma once

#if defined(_WIN32)
#define ZUN_PRINTF_FORMAT(text_index, first_index) \
  __attribute__((format(gnu_printf, text_index, first_index)))
#else
#define ZUN_PRINTF_FORMAT(text_index, first_index) __attribute__((format(printf, text_index, first_index)))
#endif

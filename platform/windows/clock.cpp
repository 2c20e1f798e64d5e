// The system performance counter and the local time of the system clock.
#include "platform/clock.h"

#include <windows.h>

namespace zun::platform {

int64_t PerformanceCounter() {
  LARGE_INTEGER now{};
  QueryPerformanceCounter(&now);
  return now.QuadPart;
}

int64_t PerformanceFrequency() {
  LARGE_INTEGER frequency{};
  QueryPerformanceFrequency(&frequency);
  return frequency.QuadPart;
}

LocalTime CurrentLocalTime() {
  SYSTEMTIME local{};
  GetLocalTime(&local);
  LocalTime result;
  result.year = local.wYear;
  result.month = local.wMonth;
  result.day = local.wDay;
  result.hour = local.wHour;
  result.minute = local.wMinute;
  result.second = local.wSecond;
  result.millisecond = local.wMilliseconds;
  return result;
}

}  // namespace zun::platform

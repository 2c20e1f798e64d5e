// The platform layer against the real Windows services: reservations seen
// through VirtualQuery, the performance counter, debugger output raised as the
// system's debug-print exception, and event tracing found in Advapi32.dll.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/clock.h"
#include "platform/debug_output.h"
#include "platform/event_tracing.h"
#include "platform/process.h"
#include "platform/virtual_memory.h"

namespace zun::platform {
namespace {

// VirtualQuery returns the number of bytes it filled in, so anything other than the full size
// records a failure and returns the zeroed info.
MEMORY_BASIC_INFORMATION Query(const void* address) {
  MEMORY_BASIC_INFORMATION info{};
  EXPECT_EQ(VirtualQuery(address, &info, sizeof(info)), sizeof(info));
  return info;
}

TEST(WindowsReservationTest, IsOneCommittedReadWriteAllocationOnTheGranularity) {
  TrimRegionCache();
  // One size the region cache takes and one three times larger, which it never keeps.
  for (const size_t size : {kReservationGranularity, 3 * kReservationGranularity}) {
    SCOPED_TRACE(size);
    void* region = ReserveRegion(size);
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(region) % kReservationGranularity, 0u);
    const MEMORY_BASIC_INFORMATION info = Query(region);
    // Not carved out of a larger allocation.
    EXPECT_EQ(info.AllocationBase, region) << "the region starts its own allocation";
    EXPECT_EQ(info.State, static_cast<DWORD>(MEM_COMMIT));
    EXPECT_EQ(info.Protect, static_cast<DWORD>(PAGE_READWRITE));
    EXPECT_EQ(info.RegionSize, size) << "reserved and committed in one piece";
    ReleaseRegion(region, size);
    // The trim matters for the single-granularity size. Once released, that region would wait in
    // the cache still committed, and the MEM_FREE check would fail.
    TrimRegionCache();
    EXPECT_EQ(Query(region).State, static_cast<DWORD>(MEM_FREE)) << "released to the system";
  }
}

TEST(WindowsClockTest, CounterIsTheSystemPerformanceCounter) {
  LARGE_INTEGER frequency{};
  QueryPerformanceFrequency(&frequency);
  EXPECT_EQ(PerformanceFrequency(), frequency.QuadPart);
  const int64_t before = PerformanceCounter();
  Sleep(20);
  const int64_t elapsed = PerformanceCounter() - before;
  // PerformanceFrequency / 100 ticks is 10 ms, half the sleep, which leaves room for a coarse
  // timer. The upper bound of ten seconds' worth of ticks only rejects a counter that runs far too
  // fast.
  EXPECT_GE(elapsed, PerformanceFrequency() / 100) << "at least 10 ms of ticks over a 20 ms sleep";
  EXPECT_LT(elapsed, PerformanceFrequency() * 10);
}

TEST(WindowsClockTest, LocalTimeIsTheSystemLocalTime) {
  SYSTEMTIME system{};
  GetLocalTime(&system);
  const LocalTime ours = CurrentLocalTime();
  EXPECT_EQ(ours.year, system.wYear);
  EXPECT_EQ(ours.month, system.wMonth);
  EXPECT_EQ(ours.day, system.wDay);  // the test does not run across midnight twice
}

TEST(WindowsProcessTest, ThreadIdAndExecutableAreTheSystemOnes) {
  EXPECT_EQ(CurrentThreadId(), GetCurrentThreadId());
  char path[1024];
  ASSERT_GT(ExecutablePath(path, sizeof(path)), 0u);
  // On Windows the exact name is known, including .exe, unlike the substring check in the portable
  // test.
  EXPECT_STREQ(FileNameOfPath(path), "zun_platform_tests.exe");
}

// OutputDebugStringA raises DBG_PRINTEXCEPTION_C (length with NUL, text); a
// vectored handler sees it before the system's own handler swallows it.
std::string* gCapturedDebugText = nullptr;

LONG CALLBACK CaptureDebugPrint(EXCEPTION_POINTERS* pointers) {
  const EXCEPTION_RECORD* record = pointers->ExceptionRecord;
  if (record->ExceptionCode == DBG_PRINTEXCEPTION_C && record->NumberParameters >= 2 &&
      gCapturedDebugText != nullptr) {
    const auto length = static_cast<size_t>(record->ExceptionInformation[0]);
    const auto* text = reinterpret_cast<const char*>(record->ExceptionInformation[1]);
    // Takes one off the length for the counted NUL. A zero length appends nothing instead of
    // wrapping around.
    gCapturedDebugText->append(text, length > 0 ? length - 1 : 0);
  }
  return EXCEPTION_CONTINUE_SEARCH;
}

TEST(WindowsDebugOutputTest, TextWithoutAHandlerReachesTheDebuggerOutput) {
  std::string captured;
  gCapturedDebugText = &captured;
  // The argument 1 puts this handler first in the vectored chain.
  PVOID handler = AddVectoredExceptionHandler(1, CaptureDebugPrint);
  ASSERT_NE(handler, nullptr);
  // With no handler set, OutputDebugText must pass the text to the debugger output, which raises
  // the exception captured above.
  SetDebugOutputHandler(nullptr, nullptr);
  OutputDebugText("to the debugger\n");
  // Any handler, even one that throws the text away, takes the text in place of the debugger
  // output, so this line never reaches captured.
  SetDebugOutputHandler([](const char*, void*) {}, nullptr);
  OutputDebugText("to the handler only\n");
  SetDebugOutputHandler(nullptr, nullptr);
  // The handler is removed before the pointer is cleared and captured goes out of scope. The
  // callback's null check covers any print after that.
  RemoveVectoredExceptionHandler(handler);
  gCapturedDebugText = nullptr;
  EXPECT_EQ(captured, "to the debugger\n");
}

// Counts calls to the enable callback, which must stay at zero below.
uint32_t gEnableCalls = 0;

void ZUN_SYSTEM_CALL CountEnable(const TraceGuid*, uint32_t, uint8_t, uint64_t, uint64_t, void*, void*) {
  ++gEnableCalls;
}

TEST(WindowsEventTracingTest, FoundInAdvapi32AndAcceptsAProvider) {
  const EventTracingEntryPoints service = LoadEventTracing();
  ASSERT_TRUE(service.library_loaded);
  ASSERT_NE(service.event_register, nullptr);
  ASSERT_NE(service.event_write, nullptr);
  ASSERT_NE(service.event_unregister, nullptr);
  // Comparing with GetProcAddress proves the entry point came from advapi32.dll itself.
  EXPECT_EQ(reinterpret_cast<void*>(service.event_register),
            reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"advapi32.dll"), "EventRegister")));

  // The provider id the test registers, with CountEnable as its enable callback.
  const TraceGuid provider{0x5A0C3E21, 0x7B1D, 0x4E52, {0x9A, 0x61, 0x2C, 0x4F, 0x8E, 0x17, 0xD3, 0x05}};
  TraceRegistrationHandle handle = 0;
  ASSERT_EQ(service.event_register(&provider, CountEnable, nullptr, &handle), 0u);  // ERROR_SUCCESS
  EXPECT_NE(handle, 0u);
  const TraceEventDescriptor event{1, 0, 0, 0, 0, 0, 0x1};
  uint32_t payload = 42;
  TraceDataDescriptor data{reinterpret_cast<uintptr_t>(&payload), sizeof(payload), 0};
  // One event with a single 4-byte payload descriptor must be written successfully even though no
  // session is listening.
  EXPECT_EQ(service.event_write(handle, &event, 1, &data), 0u);
  EXPECT_EQ(service.event_unregister(handle), 0u);
  EXPECT_EQ(gEnableCalls, 0u) << "no controller enabled the test provider";
}

}  // namespace
}  // namespace zun::platform

// The critical section over the system's CRITICAL_SECTION, which is recursive
// by nature: the owning thread may enter it again.
#include "platform/critical_section.h"

#include <windows.h>

#include <new>

namespace zun::platform {

namespace {
static_assert(sizeof(CRITICAL_SECTION) <= CriticalSection::kStorageSize);
static_assert(alignof(CRITICAL_SECTION) <= 16);

CRITICAL_SECTION* SectionIn(unsigned char* storage) {
  return std::launder(reinterpret_cast<CRITICAL_SECTION*>(storage));
}
}  // namespace

CriticalSection::CriticalSection() { InitializeCriticalSection(new (storage_) CRITICAL_SECTION); }

CriticalSection::~CriticalSection() { DeleteCriticalSection(SectionIn(storage_)); }

void CriticalSection::Enter() { EnterCriticalSection(SectionIn(storage_)); }

void CriticalSection::Leave() { LeaveCriticalSection(SectionIn(storage_)); }

bool CriticalSection::TryEnter() { return TryEnterCriticalSection(SectionIn(storage_)) != FALSE; }

}  // namespace zun::platform

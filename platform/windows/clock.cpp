#include "platform/windows/clock.h"

#include <windows.h>
#include <timeapi.h>

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

namespace mask13::windows {

QpcClock::QpcClock() {
  LARGE_INTEGER f;
  QueryPerformanceFrequency(&f);  // never fails from Windows XP on
  frequency_ = f.QuadPart;
  timer_ = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, TIMER_ALL_ACCESS);
  if (!timer_) {
    timer_ = CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
    periodSet_ = timeBeginPeriod(1) == TIMERR_NOERROR;
  }
}

QpcClock::~QpcClock() {
  if (timer_) CloseHandle(timer_);
  if (periodSet_) timeEndPeriod(1);
}

int64_t QpcClock::Now() {
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return TicksToNs(t.QuadPart, frequency_);
}

void QpcClock::SleepUntil(int64_t ns) {
  // A timer may fire a little early by the counter's reckoning; the loop
  // sleeps again for what is left.
  for (int64_t left = ns - Now(); left > 0; left = ns - Now()) {
    if (timer_) {
      LARGE_INTEGER due;
      due.QuadPart = -((left + 99) / 100);  // relative, in 100 ns units
      if (SetWaitableTimer(timer_, &due, 0, nullptr, nullptr, FALSE)) {
        WaitForSingleObject(timer_, INFINITE);
        continue;
      }
    }
    Sleep(DWORD((left + 999'999) / 1'000'000));
  }
}

}  // namespace mask13::windows

#pragma once
// The test process's own resource use, for checks that memory stays flat or
// that an idle program really idles. Linux reads /proc; elsewhere the values
// are 0 and such checks skip.
#include <QtGlobal>

namespace testing {

// Freed memory that AddressSanitizer keeps in quarantine before reusing it
// (256 MB by default): a bound on memory growth must allow for it there.
#if defined(__SANITIZE_ADDRESS__)
#define ARMPANEL_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ARMPANEL_TEST_ASAN 1
#endif
#endif
#ifdef ARMPANEL_TEST_ASAN
inline constexpr qint64 kQuarantineKiB = 256 * 1024;
#else
inline constexpr qint64 kQuarantineKiB = 0;
#endif

// Resident set size now (VmRSS) and its peak (VmHWM), in KiB.
qint64 ResidentKiB();
qint64 PeakResidentKiB();
// Starts a new peak: VmHWM becomes the current resident size.
bool ResetPeakResident();
// CPU time used by the whole process so far (user + system), in ms.
double CpuMs();
// Bytes the process has read so far through read() and its kin (rchar in
// /proc/self/io); -1 where the system does not tell.
qint64 BytesReadSoFar();

} // namespace testing

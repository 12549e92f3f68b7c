#pragma once
// The test process's own resource use, for checks that memory stays flat or
// that an idle program really idles. Linux reads /proc; elsewhere the values
// are 0 and such checks skip.
#include <QtGlobal>

namespace testing {

// Resident set size now (VmRSS) and its peak (VmHWM), in KiB.
qint64 ResidentKiB();
qint64 PeakResidentKiB();
// Starts a new peak: VmHWM becomes the current resident size.
bool ResetPeakResident();
// CPU time used by the whole process so far (user + system), in ms.
double CpuMs();

} // namespace testing

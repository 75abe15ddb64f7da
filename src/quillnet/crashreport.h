#pragma once
// The crash report the socket library installs when it is loaded: a crash
// anywhere in the process (a fault signal, or a C++ exception nothing
// caught) leaves Log/CrashReport.mdmp (the faulting thread's registers and
// stack) and one line in Log/CrashReport.log beside the library, shows a
// short error box, and the process ends as the system ends it (with a core
// file where the system keeps them).

#include <cstdint>

namespace crashreport {

// The report's code of a signal and its si_code (Windows exception codes,
// which the text table is keyed by).
uint32_t ExceptionCode(int signal, int signalCode, bool stackOverflow);
// The text line of a code; "Unknow code ." for every code not listed.
const char* ExceptionText(uint32_t code);

// The code of a C++ exception nothing caught.
inline constexpr uint32_t kCppExceptionCode = 0xE06D7363;

}  // namespace crashreport

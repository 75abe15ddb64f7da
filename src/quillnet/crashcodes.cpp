/*
 * Turns a signal and its detail code into a Windows exception code, and such a code into a line of
 * text. The fault handler calls ExceptionCode first; the result goes into the dump and then
 * through ExceptionText into the log. Both functions work on constants alone, allocating nothing
 * and taking no lock, because they run inside a signal handler.
 */
#include <csignal>

#include "quillnet/crashreport.h"

namespace crashreport {

namespace {

struct TCodeText {
  uint32_t Code;
  const char* Text;
};

// Codes must stay unique, since the search stops at the first match. Some entries, such as
// 0xC0000025 and 0xC000008D, are never returned by ExceptionCode; kCppExceptionCode comes from the
// terminate handler instead.
const TCodeText kTexts[] = {
    {0xC0000005,
     "The thread tried to read from or write to a virtual address for which it does not have the "
     "appropriate access. "},
    {0x80000002,
     "The thread tried to read or write data that is misaligned on hardware that does not provide "
     "alignment. For example, 16-bit values must be aligned on 2-byte boundaries; 32-bit values on "
     "4-byte boundaries, and so on. "},
    {0x80000003, "A breakpoint was encountered. "},
    {0x80000004,
     "A trace trap or other single-instruction mechanism signaled that one instruction has been "
     "executed. "},
    {0xC0000006,
     "The thread tried to access a page that was not present, and the system was unable to load "
     "the page. For example, this exception might occur if a network connection is lost while "
     "running a program over the network. "},
    {0xC000001D, "The thread tried to execute an invalid instruction. "},
    {0xC0000025,
     "The thread tried to continue execution after a noncontinuable exception occurred. "},
    {0xC0000026,
     "An exception handler returned an invalid disposition to the exception dispatcher. "
     "Programmers using a high-level language such as C should never encounter this exception. "},
    {0xC000008C,
     "The thread tried to access an array element that is out of bounds and the underlying "
     "hardware supports bounds checking. "},
    {0xC000008D,
     "One of the operands in a floating-point operation is denormal. A denormal value is one that "
     "is too small to represent as a standard floating-point value. "},
    {0xC000008E,
     "The thread tried to divide a floating-point value by a floating-point divisor of zero. "},
    {0xC000008F,
     "The result of a floating-point operation cannot be represented exactly as a decimal "
     "fraction. "},
    {0xC0000090,
     "This exception represents any floating-point exception not included in this list. "},
    {0xC0000091,
     "The exponent of a floating-point operation is greater than the magnitude allowed by the "
     "corresponding type. "},
    {0xC0000092,
     "The stack overflowed or underflowed as the result of a floating-point operation. "},
    {0xC0000093,
     "The exponent of a floating-point operation is less than the magnitude allowed by the "
     "corresponding type. "},
    {0xC0000094, "The thread tried to divide an integer value by an integer divisor of zero. "},
    {0xC0000095,
     "The result of an integer operation caused a carry out of the most significant bit of the "
     "result. "},
    {0xC0000096,
     "The thread tried to execute an instruction whose operation is not allowed in the current "
     "machine mode. "},
    {0xC00000FD, "The thread used up its stack."},
    {kCppExceptionCode, "C++ Exception !"},
};
const char kUnknownText[] = "Unknow code .";

// What abort() is reported as: the code the system gives a program that
// ended itself, which the table does not know.
constexpr uint32_t kAbortCode = 0x40000015;

}  // namespace

// signalCode has a meaning only together with signal, as the same small numbers are reused for
// different signals, so the signal is chosen first. An integer division by zero arrives as SIGFPE
// with FPE_INTDIV, becomes 0xC0000094 and is logged with the integer divisor text.
uint32_t ExceptionCode(int signal, int signalCode, bool stackOverflow) {
  switch (signal) {
    case SIGSEGV:
      // Running out of stack also arrives as SIGSEGV, so the caller decides from the distance
      // between fault address and stack pointer.
      return stackOverflow ? 0xC00000FD : 0xC0000005;
    case SIGBUS:
      // Apart from misalignment, a bus error typically means a mapped page that could not be
      // supplied, for instance past the end of a shortened file.
      return signalCode == BUS_ADRALN ? 0x80000002 : 0xC0000006;
    case SIGFPE:
      switch (signalCode) {
        case FPE_INTDIV:
          return 0xC0000094;
        case FPE_INTOVF:
          return 0xC0000095;
        case FPE_FLTDIV:
          return 0xC000008E;
        case FPE_FLTOVF:
          return 0xC0000091;
        case FPE_FLTUND:
          return 0xC0000093;
        case FPE_FLTRES:
          return 0xC000008F;
        case FPE_FLTSUB:
          return 0xC000008C;
        // Catches FPE_FLTINV, and also the signalCode of 0 that the handler passes when it has no
        // siginfo.
        default:
          return 0xC0000090;
      }
    case SIGILL:
      return (signalCode == ILL_PRVOPC || signalCode == ILL_PRVREG) ? 0xC0000096 : 0xC000001D;
    case SIGTRAP:
      return signalCode == TRAP_TRACE ? 0x80000004 : 0x80000003;
    // SIGABRT ends up here, and ExceptionText then answers with kUnknownText.
    default:
      return kAbortCode;
  }
}

const char* ExceptionText(uint32_t code) {
  for (const TCodeText& entry : kTexts)
    if (entry.Code == code) return entry.Text;
  return kUnknownText;
}

}  // namespace crashreport

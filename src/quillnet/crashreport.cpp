#include "quillnet/crashreport.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <ucontext.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <exception>

namespace crashreport {

namespace {

constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT};
constexpr size_t kMaxPath = 512 + 32;
constexpr size_t kStackBytes = 64 * 1024;
constexpr size_t kAltStackBytes = 64 * 1024;
// A fault this close to the stack pointer is the stack running out.
constexpr uintptr_t kStackOverflowReach = 64 * 1024;
// How long a second crashing thread waits for the first report.
constexpr int kWaitForFirstMs = 3000;

// Fixed at load time; the handler only reads them.
char gDumpPath[kMaxPath];
char gTextPath[kMaxPath];
char gBoxProgram[kMaxPath];
alignas(16) char gAltStack[kAltStackBytes];

std::atomic<long> gReporter{0};      // the thread writing the report, 0: none
std::atomic<bool> gReported{false};  // the report is written; the end may follow

bool Join(char* out, const char* folder, const char* name) {
  const size_t a = std::strlen(folder), b = std::strlen(name);
  if (a + b + 1 > kMaxPath) return false;
  std::memcpy(out, folder, a);
  std::memcpy(out + a, name, b + 1);
  return true;
}

long ThreadId() { return static_cast<long>(syscall(SYS_gettid)); }

void WriteAll(int fd, const void* data, size_t size) {
  const char* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t written = write(fd, bytes, size);
    if (written <= 0) {
      if (written < 0 && errno == EINTR) continue;
      return;  // EFAULT included: the rest of the stack is not readable
    }
    bytes += written;
    size -= static_cast<size_t>(written);
  }
}

// The dump: a small header, the registers of the faulting thread and the
// bytes of its stack from the stack pointer up.
void WriteDump(uint32_t code, int signal, const siginfo_t* info, const ucontext_t* context) {
  unlink(gDumpPath);
  const int fd = open(gDumpPath, O_CREAT | O_RDWR | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;
  struct {
    char Magic[8] = {'V', 'C', 'R', 'A', 'S', 'H', '0', '1'};
    uint32_t Code = 0;
    int32_t Signal = 0;
    uint64_t FaultAddress = 0;
    uint64_t StackPointer = 0;
    uint32_t RegisterBytes = 0;
    uint32_t StackBytes = 0;
  } header;
  header.Code = code;
  header.Signal = signal;
  header.FaultAddress = info ? reinterpret_cast<uintptr_t>(info->si_addr) : 0;
  const void* registers = nullptr;
#if defined(__x86_64__)
  if (context) {
    registers = &context->uc_mcontext.gregs;
    header.RegisterBytes = sizeof(context->uc_mcontext.gregs);
    header.StackPointer = static_cast<uint64_t>(context->uc_mcontext.gregs[REG_RSP]);
  }
#elif defined(__aarch64__)
  if (context) {
    registers = &context->uc_mcontext.regs;
    header.RegisterBytes = sizeof(context->uc_mcontext.regs);
    header.StackPointer = context->uc_mcontext.sp;
  }
#endif
  if (!header.StackPointer) header.StackPointer = reinterpret_cast<uintptr_t>(&header);
  header.StackBytes = kStackBytes;
  WriteAll(fd, &header, sizeof(header));
  if (registers) WriteAll(fd, registers, header.RegisterBytes);
  // A stack that ran out starts below its last readable page: skip to it.
  uintptr_t stack = static_cast<uintptr_t>(header.StackPointer);
  const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  for (int skipped = 0; skipped < 16; ++skipped) {
    if (write(fd, reinterpret_cast<const void*>(stack), 1) == 1) {
      WriteAll(fd, reinterpret_cast<const void*>(stack + 1), kStackBytes - 1);
      break;
    }
    stack = (stack + page) & ~(page - 1);
  }
  close(fd);
}

void WriteTextLine(uint32_t code) {
  const int fd = open(gTextPath, O_CREAT | O_WRONLY | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return;
  const char* text = ExceptionText(code);
  WriteAll(fd, text, std::strlen(text));
  WriteAll(fd, "\r\n", 2);
  close(fd);
}

// The error box is a small program of its own beside the library: a
// crashed process cannot be trusted to draw a window. No box program, no
// box; the process never waits for one that did not start.
void ShowErrorBox() {
  if (access(gBoxProgram, X_OK) != 0) return;
  const pid_t child = fork();
  if (child == 0) {
    char* const arguments[] = {gBoxProgram, nullptr};
    execv(gBoxProgram, arguments);
    _exit(127);
  }
  if (child < 0) return;
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
}

void SleepMs(int ms) {
  timespec pause{ms / 1000, (ms % 1000) * 1000000L};
  nanosleep(&pause, nullptr);
}

[[noreturn]] void EndWith(int signal) {
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  sigaction(signal, &standard, nullptr);
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, signal);
  sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
  raise(signal);
  _exit(128 + signal);  // a signal the system would not end us with
}

// True when this thread may write the report. A crash inside the report
// (the same thread again) ends at once; another thread crashing meanwhile
// waits a little for the first report and then ends the process.
bool TakeReport(int signal) {
  long none = 0;
  const long self = ThreadId();
  if (gReporter.compare_exchange_strong(none, self)) return true;
  if (none == self || gReported) EndWith(signal);
  for (int waited = 0; waited < kWaitForFirstMs && !gReported; waited += 10) SleepMs(10);
  EndWith(signal);
}

void Report(uint32_t code, int signal, const siginfo_t* info, const ucontext_t* context) {
  WriteDump(code, signal, info, context);
  WriteTextLine(code);
  ShowErrorBox();
  gReported = true;
}

bool NearStackPointer(const siginfo_t* info, const ucontext_t* context) {
#if defined(__x86_64__)
  const uintptr_t sp = context ? static_cast<uintptr_t>(context->uc_mcontext.gregs[REG_RSP]) : 0;
#elif defined(__aarch64__)
  const uintptr_t sp = context ? context->uc_mcontext.sp : 0;
#else
  const uintptr_t sp = 0;
#endif
  const uintptr_t fault = reinterpret_cast<uintptr_t>(info->si_addr);
  return sp && fault + kStackOverflowReach >= sp && fault <= sp + kStackOverflowReach;
}

void OnFault(int signal, siginfo_t* info, void* raw) {
  const auto* context = static_cast<const ucontext_t*>(raw);
  if (gReported) EndWith(signal);  // abort() after the C++ exception's report
  if (!TakeReport(signal)) EndWith(signal);
  const bool overflow = signal == SIGSEGV && NearStackPointer(info, context);
  Report(ExceptionCode(signal, info ? info->si_code : 0, overflow), signal, info, context);
  EndWith(signal);
}

void OnTerminate() {
  if (TakeReport(SIGABRT)) Report(kCppExceptionCode, SIGABRT, nullptr, nullptr);
  EndWith(SIGABRT);
}

// The folder of this library, with a trailing "/".
bool ModuleFolder(char* folder, size_t size) {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&ModuleFolder), &info) || !info.dli_fname) return false;
  const char* slash = std::strrchr(info.dli_fname, '/');
  const size_t length = slash ? static_cast<size_t>(slash - info.dli_fname) + 1 : 0;
  if (length == 0 || length >= size || length > 511) return false;
  std::memcpy(folder, info.dli_fname, length);
  folder[length] = '\0';
  return true;
}

__attribute__((constructor)) void InstallCrashReport() {
  char folder[kMaxPath];
  char log[kMaxPath];
  if (!ModuleFolder(folder, sizeof(folder)) || !Join(log, folder, "Log")) return;
  mkdir(log, 0755);
  if (!Join(gDumpPath, folder, "Log/CrashReport.mdmp") ||
      !Join(gTextPath, folder, "Log/CrashReport.log") || !Join(gBoxProgram, folder, "crashbox"))
    return;
  // The stack overflow's report needs a stack of its own (this thread's).
  stack_t alternate{};
  alternate.ss_sp = gAltStack;
  alternate.ss_size = sizeof(gAltStack);
  sigaltstack(&alternate, nullptr);
  struct sigaction action {};
  action.sa_sigaction = &OnFault;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
  sigemptyset(&action.sa_mask);
  for (const int signal : kFaultSignals) sigaction(signal, &action, nullptr);
  std::set_terminate(&OnTerminate);
}

}  // namespace

}  // namespace crashreport

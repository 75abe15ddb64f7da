// A process that loads the socket library from the folder given and then
// crashes in the way asked for, so a test can see the crash report.
//   test_crashchild <library file> segv|fpe|trap|abort|throw|overflow|threads
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

volatile int gZero = 0;
volatile int* gNowhere = nullptr;

int Deeper(int depth) {
  volatile char room[4096];
  room[0] = static_cast<char>(depth);
  return Deeper(depth + 1) + room[0];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  if (!dlopen(argv[1], RTLD_NOW)) {
    std::fprintf(stderr, "cannot load %s: %s\n", argv[1], dlerror());
    return 3;
  }
  const char* kind = argv[2];
  if (!std::strcmp(kind, "segv")) *gNowhere = 1;
  if (!std::strcmp(kind, "fpe")) return 10 / gZero;
  if (!std::strcmp(kind, "trap")) __builtin_trap();
  if (!std::strcmp(kind, "abort")) std::abort();
  if (!std::strcmp(kind, "throw")) throw std::runtime_error("nobody catches this");
  if (!std::strcmp(kind, "overflow")) return Deeper(0);
  if (!std::strcmp(kind, "threads")) {
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) threads.emplace_back([] { *gNowhere = 2; });
    for (std::thread& thread : threads) thread.join();
  }
  return 4;
}

// Where an HTTP request ends, over arbitrary bytes read in arbitrary
// pieces: never a crash, a complete request never longer than what was
// read, and the answer for a prefix never contradicted by more bytes.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "service/web/httpframing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const web::FramingLimits limits{512, 256};
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const web::Framing whole = web::FrameRequest(bytes, limits);
  if (whole.state == web::Framing::State::Complete && whole.size > bytes.size()) std::abort();
  // Read as a client would send it, a piece at a time: once a prefix is
  // complete or refused, the whole is the same.
  for (size_t cut = 1; cut < bytes.size(); cut += 1 + cut / 4) {
    const web::Framing part = web::FrameRequest(bytes.substr(0, cut), limits);
    if (part.state == web::Framing::State::Incomplete) continue;
    if (part.state != whole.state) std::abort();
    if (part.state == web::Framing::State::Complete && part.size != whole.size) std::abort();
    break;
  }
  return 0;
}

#pragma once
// Where one HTTP/1.1 request ends in the bytes read so far: after its head
// and a body of the announced length, or after the last chunk of a chunked
// body. The body's size is held to a limit before it is read, for chunked
// bodies too (counted as the chunks come), so a client cannot make the
// server buffer more than that.

#include <cstddef>
#include <string>

namespace web {

struct FramingLimits {
  size_t maxHeadBytes = 8192;
  size_t maxBodyBytes = 16 * 1024;
};

struct Framing {
  enum class State {
    Incomplete,    // more bytes are needed
    Complete,      // the request is the first `size` bytes
    HeadTooLarge,  // 431
    BodyTooLarge,  // 413
    Malformed,     // 400
  };
  State state = State::Incomplete;
  size_t size = 0;
};

Framing FrameRequest(const std::string& bytes, const FramingLimits& limits);

}  // namespace web

// Where a request ends in the bytes read so far, and the limits held
// before a body is read, chunked bodies too.

#include <gtest/gtest.h>

#include "service/web/httpframing.h"

namespace {

using web::Framing;
using State = Framing::State;

// Frames each byte string once and compares the state, and for a complete request also where it
// ends. The name of a case is printed when it fails.
TEST(HttpFraming, FindsTheEndOrSaysWhatIsWrong) {
  // The head may take 256 bytes and the body 100, so a Content-Length of 101 is one too many.
  const web::FramingLimits limits{256, 100};
  // The blank line is left out so that each case can add its own headers and end the head itself.
  const std::string head = "POST /x HTTP/1.1\r\nHost: a\r\n";
  // Chunk sizes are hexadecimal: two chunks of 40 are 64 bytes each, 128 in all, and the second
  // must be refused on its size line before its data comes.
  const struct {
    const char* name;
    std::string bytes;
    State state;
    size_t trailing;  // bytes after the request's end
  } cases[] = {
      {"a head not yet whole", "GET / HTTP/1.1\r\nHost:", State::Incomplete, 0},
      {"a head without a body", "GET / HTTP/1.1\r\n\r\nnext", State::Complete, 4},
      {"a body of its length", head + "Content-Length: 3\r\n\r\nabcdef", State::Complete, 3},
      {"a body still coming", head + "Content-Length: 30\r\n\r\nabc", State::Incomplete, 0},
      {"a length past the cap", head + "Content-Length: 101\r\n\r\n", State::BodyTooLarge, 0},
      {"two lengths that differ", head + "Content-Length: 3\r\nContent-Length: 4\r\n\r\n",
       State::Malformed, 0},
      {"a length that is no number", head + "Content-Length: 3x\r\n\r\n", State::Malformed, 0},
      {"chunks and the last one", head + "Transfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n",
       State::Complete, 0},
      {"chunks with trailers",
       head + "Transfer-Encoding: chunked\r\n\r\n1;x=y\r\na\r\n0\r\nT: 1\r\n\r\n", State::Complete,
       0},
      {"chunks still coming", head + "Transfer-Encoding: chunked\r\n\r\n3\r\nab", State::Incomplete,
       0},
      {"chunks past the cap in all",
       head + "Transfer-Encoding: chunked\r\n\r\n40\r\n" + std::string(64, 'a') + "\r\n40\r\n",
       State::BodyTooLarge, 0},
      {"one chunk announced past the cap", head + "Transfer-Encoding: chunked\r\n\r\nffffffff\r\n",
       State::BodyTooLarge, 0},
      {"a chunk size that is no number", head + "Transfer-Encoding: chunked\r\n\r\nzz\r\n",
       State::Malformed, 0},
      {"chunked and a length", head + "Transfer-Encoding: chunked\r\nContent-Length: 3\r\n\r\n",
       State::Malformed, 0},
      {"a head past its limit", "GET /" + std::string(300, 'a'), State::HeadTooLarge, 0},
  };
  for (const auto& c : cases) {
    const Framing framing = web::FrameRequest(c.bytes, limits);
    EXPECT_EQ(framing.state, c.state) << c.name;
    // The size must stop short of bytes that follow the request: "GET / HTTP/1.1\r\n\r\nnext" has
    // 22 bytes, 4 of them trailing, so the size is 18.
    if (c.state == State::Complete) EXPECT_EQ(framing.size, c.bytes.size() - c.trailing) << c.name;
  }
}

// Feeds ever longer beginnings of a request and takes the first answer that is not Incomplete. It
// must equal the answer for the whole, or the result would depend on how the bytes happened to
// arrive.
TEST(HttpFraming, AnAnswerForPartOfARequestHoldsForAllOfIt) {
  const web::FramingLimits limits{256, 100};
  const std::string head = "POST /x HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n";
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"a long chunk extension", head + "1;" + std::string(80, 'e') + "\r\na\r\n0\r\n\r\n"},
      {"long trailers", head + "0\r\nT: " + std::string(300, 't') + "\r\n\r\n"},
  };
  for (const auto& c : cases) {
    const Framing whole = web::FrameRequest(c.bytes, limits);
    for (size_t cut = 1; cut < c.bytes.size(); ++cut) {
      const Framing part = web::FrameRequest(c.bytes.substr(0, cut), limits);
      // Incomplete commits to nothing, so a longer beginning is tried.
      if (part.state == State::Incomplete) continue;
      EXPECT_EQ(part.state, whole.state) << c.name << " cut at " << cut;
      // A reader acts on the first firm answer, so later cuts no longer matter.
      break;
    }
  }
}

// The 150 chunks carry one byte each, 150 against a cap of 100, though no single chunk comes near
// it. No last chunk is sent, so a cap checked per chunk would not give BodyTooLarge here.
TEST(HttpFraming, ManyTinyChunksAreHeldToTheCapToo) {
  const web::FramingLimits limits{256, 100};
  std::string bytes = "POST /x HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n";
  for (int i = 0; i < 150; ++i) bytes += "1\r\na\r\n";
  EXPECT_EQ(web::FrameRequest(bytes, limits).state, State::BodyTooLarge);
}

}  // namespace

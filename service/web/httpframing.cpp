/*
 * Decides from the buffered bytes alone whether a request is complete, needs more, or must be
 * refused. FrameRequest finds the end of the head, ReadHead extracts what the head says about the
 * body, and FrameChunks walks a chunked body. No state is kept between calls: the caller appends
 * what it reads and asks again with the whole buffer from its first byte.
 */
#include "service/web/httpframing.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <string_view>

namespace web {

namespace {

using State = Framing::State;

// The unsigned char parameter matters: tolower is undefined for negative values other than EOF,
// which a plain char above 0x7F can be.
std::string Lowered(std::string_view text) {
  std::string lowered(text);
  std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lowered;
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
    text.remove_suffix(1);
  return text;
}

struct Head {
  bool chunked = false;
  bool hasLength = false;
  size_t length = 0;
  bool malformed = false;
};

// Starts at the first line end, which skips the request line. The head passed in keeps the line
// end of its last header, so the loop stops when start + 2 reaches the size; lines without a colon
// are skipped.
Head ReadHead(std::string_view head) {
  Head result;
  size_t start = head.find("\r\n");
  while (start != std::string_view::npos && start + 2 < head.size()) {
    const size_t end = head.find("\r\n", start + 2);
    const std::string_view line =
        head.substr(start + 2, (end == std::string_view::npos ? head.size() : end) - start - 2);
    start = end;
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string name = Lowered(Trimmed(line.substr(0, colon)));
    const std::string_view value = Trimmed(line.substr(colon + 1));
    if (name == "transfer-encoding") {
      result.chunked = Lowered(value).find("chunked") != std::string::npos;
    } else if (name == "content-length") {
      size_t length = 0;
      // An empty value, a sign, trailing characters or a number too large for size_t all count as
      // malformed. The same length given twice is accepted.
      const auto [end2, error] = std::from_chars(value.data(), value.data() + value.size(), length);
      // Two lengths that differ, or one that is no number, make the
      // request's end unknowable.
      if (error != std::errc() || end2 != value.data() + value.size() ||
          (result.hasLength && result.length != length))
        result.malformed = true;
      result.hasLength = true;
      result.length = length;
    }
  }
  return result;
}

// The end of a chunked body that starts at `position`.
Framing FrameChunks(const std::string& bytes, size_t position, const FramingLimits& limits) {
  size_t body = 0;
  // Chunk lines and their ends cost bytes too; a body of tiny chunks is
  // held to a multiple of the limit.
  const size_t maxRaw = limits.maxBodyBytes * 2 + 1024;
  const size_t start = position;
  for (;;) {
    if (position - start > maxRaw) return {State::BodyTooLarge, 0};
    // A chunk's size line, extensions and all, is short; a longer one is
    // refused whether or not its end has come yet.
    constexpr size_t kMaxSizeLine = 64;
    const size_t lineEnd = bytes.find("\r\n", position);
    if (lineEnd == std::string::npos)
      return bytes.size() - position > kMaxSizeLine ? Framing{State::Malformed, 0} : Framing{};
    if (lineEnd - position > kMaxSizeLine) return {State::Malformed, 0};
    std::string_view sizeText(bytes.data() + position, lineEnd - position);
    // Drops extensions: "1A;x=1" leaves "1A", read as hexadecimal 26.
    sizeText = Trimmed(sizeText.substr(0, sizeText.find(';')));
    size_t chunk = 0;
    const auto [end, error] =
        std::from_chars(sizeText.data(), sizeText.data() + sizeText.size(), chunk, 16);
    if (sizeText.empty() || error != std::errc() || end != sizeText.data() + sizeText.size())
      return {State::Malformed, 0};
    const size_t data = lineEnd + 2;
    // A zero chunk ends the body. For "4\r\nabcd\r\n0\r\n\r\n" starting at 0, the first chunk
    // moves position to 9, the zero line ends at 12, and the request is complete at 14.
    if (chunk == 0) {
      // Trailers, then an empty line.
      if (bytes.compare(data, 2, "\r\n") == 0) return {State::Complete, data + 2};
      const size_t trailersEnd = bytes.find("\r\n\r\n", data);
      // Trailers are held to the head's limit, whether their end has arrived or not.
      if (trailersEnd == std::string::npos)
        return bytes.size() - data > limits.maxHeadBytes ? Framing{State::HeadTooLarge, 0}
                                                         : Framing{};
      if (trailersEnd + 4 - data > limits.maxHeadBytes) return {State::HeadTooLarge, 0};
      return {State::Complete, trailersEnd + 4};
    }
    // Testing the chunk by itself first keeps body + chunk, and the sums below, from wrapping
    // around on a huge size. The refusal comes before the chunk's data is awaited.
    if (chunk > limits.maxBodyBytes || body + chunk > limits.maxBodyBytes)
      return {State::BodyTooLarge, 0};
    body += chunk;
    // The chunk counts only once its data and closing line end are both there; until then the next
    // call walks the body again from its start.
    if (bytes.size() < data + chunk + 2) return {};
    if (bytes.compare(data + chunk, 2, "\r\n") != 0) return {State::Malformed, 0};
    position = data + chunk + 2;
  }
}

}  // namespace

Framing FrameRequest(const std::string& bytes, const FramingLimits& limits) {
  const size_t headEnd = bytes.find("\r\n\r\n");
  if (headEnd == std::string::npos)
    return bytes.size() > limits.maxHeadBytes ? Framing{State::HeadTooLarge, 0} : Framing{};
  if (headEnd + 4 > limits.maxHeadBytes) return {State::HeadTooLarge, 0};
  // Passes the head with its last line end but without the empty line, as ReadHead expects.
  const Head head = ReadHead(std::string_view(bytes.data(), headEnd + 2));
  // A request with both a chunked body and a length could be given two different ends, so it is
  // refused.
  if (head.malformed || (head.chunked && head.hasLength)) return {State::Malformed, 0};
  const size_t bodyStart = headEnd + 4;
  if (head.chunked) return FrameChunks(bytes, bodyStart, limits);
  // Without either header there is no body, and bytes past the empty line are not part of this
  // request.
  if (!head.hasLength) return {State::Complete, bodyStart};
  // Must come before the sum below, which a huge length could wrap around. With the body starting
  // at 40 and a length of 5, the request is complete at 45 bytes.
  if (head.length > limits.maxBodyBytes) return {State::BodyTooLarge, 0};
  if (bytes.size() < bodyStart + head.length) return {};
  return {State::Complete, bodyStart + head.length};
}

}  // namespace web

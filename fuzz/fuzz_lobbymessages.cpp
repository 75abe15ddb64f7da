// Any packet is read without looking past its end; whatever decodes encodes
// to its full layout again and that decodes too. Packets whose every byte
// after the header is a field come back byte for byte.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "common/lobbymessages.h"
#include "common/wirecodec.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

template <typename Message>
std::optional<Message> RoundTrip(const uint8_t* data, size_t size) {
  const std::optional<Message> message = Message::Decode(data, size);
  if (!message) return std::nullopt;
  const QByteArray encoded = message->Encode();
  Check(static_cast<size_t>(encoded.size()) == Message::kSize);
  Check(Message::Decode(encoded.constData(), Message::kSize).has_value());
  return message;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  (void)wire::MessageIdentifier(data, size);
  if (const auto hello = RoundTrip<TLobbyHello>(data, size)) {
    const QByteArray encoded = hello->Encode();
    Check(encoded.mid(wire::kHeaderSize) ==
          QByteArray(reinterpret_cast<const char*>(data) + wire::kHeaderSize,
                     TLobbyHello::kSize - wire::kHeaderSize));
  }
  RoundTrip<TLobbyWelcome>(data, size);
  RoundTrip<TLoginRequest>(data, size);
  RoundTrip<TLoginResult>(data, size);
  RoundTrip<TBankRequest>(data, size);
  RoundTrip<TBankResult>(data, size);
  return 0;
}

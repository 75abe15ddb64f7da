// DecryptText over arbitrary text: it may refuse the input with one of its
// two errors, never crash or read out of bounds.
#include <cstddef>
#include <cstdint>

#include "common/cipher.h"
#include "common/textutil.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // The first byte picks the key size, the rest is the cipher text.
  const auto keySize = static_cast<AesKeySize>(data[0] % 3);
  const QString cipher = QString::fromLatin1(reinterpret_cast<const char*>(data + 1),
                                             static_cast<qsizetype>(size - 1));
  try {
    const QByteArray plain = DecryptText(cipher, "Qzk", keySize);
    if (!plain.isEmpty() && plain.size() % 16 != 0) __builtin_trap();
  } catch (const CipherError&) {
  } catch (const NotHexError&) {
  }
  return 0;
}

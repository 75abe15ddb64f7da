/*
 * Turns bytes into hexadecimal text and back. EncryptText writes the length, pads the bytes with
 * zeros and encrypts them; DecryptText undoes the hex and the blocks but skips the stored length
 * without reading it, so the padding stays on its result. Both hand whole blocks to RunBlocks,
 * where a failing OpenSSL call becomes a CipherError.
 */
#include "common/cipher.h"

#include <openssl/evp.h>

#include <memory>

#include "common/textutil.h"

namespace {

constexpr int kBlock = 16;
constexpr int kLengthBytes = 8;

const EVP_CIPHER* CipherFor(AesKeySize size) {
  switch (size) {
    case AesKeySize::Bits192:
      return EVP_aes_192_ecb();
    case AesKeySize::Bits256:
      return EVP_aes_256_ecb();
    case AesKeySize::Bits128:
      break;
  }
  return EVP_aes_128_ecb();
}

QByteArray KeyBytes(const QByteArray& key, const EVP_CIPHER* cipher) {
  // left() cuts a long key and append fills a short one: for 128 bits, a 5-byte key gains 11
  // zeros.
  QByteArray bytes = key.left(EVP_CIPHER_get_key_length(cipher));
  bytes.append(EVP_CIPHER_get_key_length(cipher) - bytes.size(), '\0');
  return bytes;
}

struct ContextDeleter {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};

// Runs whole blocks through AES-ECB, each block on its own, no padding.
QByteArray RunBlocks(const QByteArray& blocks, const QByteArray& key, AesKeySize size,
                     bool encrypt) {
  const EVP_CIPHER* cipher = CipherFor(size);
  const QByteArray keyBytes = KeyBytes(key, cipher);
  std::unique_ptr<EVP_CIPHER_CTX, ContextDeleter> ctx(EVP_CIPHER_CTX_new());
  // One spare block, since OpenSSL may want more room than the input's size; the real count is set
  // at the end.
  QByteArray out(blocks.size() + kBlock, '\0');
  int written = 0;
  int finalWritten = 0;
  const auto* keyData = reinterpret_cast<const unsigned char*>(keyBytes.constData());
  // With padding switched off the final step fails on a partial block, so blocks must hold a
  // multiple of 16 bytes.
  if (!ctx ||
      EVP_CipherInit_ex(ctx.get(), cipher, nullptr, keyData, nullptr, encrypt ? 1 : 0) != 1 ||
      EVP_CIPHER_CTX_set_padding(ctx.get(), 0) != 1 ||
      EVP_CipherUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &written,
                       reinterpret_cast<const unsigned char*>(blocks.constData()),
                       static_cast<int>(blocks.size())) != 1 ||
      EVP_CipherFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()) + written,
                         &finalWritten) != 1) {
    throw CipherError("AES is not available");
  }
  out.resize(written + finalWritten);
  return out;
}

QByteArray HexBytes(const QString& hex) {
  QByteArray bytes;
  bytes.reserve(hex.size() / 2);
  // Stops before an unpaired last character, which is judged below.
  for (qsizetype i = 0; i + 1 < hex.size(); i += 2) {
    bytes.append(static_cast<char>(HexToInt(hex.mid(i, 2))));
  }
  if (hex.size() % 2 != 0) {
    HexToInt(hex.right(1));  // a stray character that is no digit is the worse fault
    throw CipherError("Invalid buffer size for decryption");
  }
  return bytes;
}

}  // namespace

QString EncryptText(const QByteArray& plain, const QByteArray& key, AesKeySize keySize) {
  QByteArray out(kLengthBytes, '\0');
  quint64 length = static_cast<quint64>(plain.size());
  for (int i = 0; i < kLengthBytes; ++i, length >>= 8) out[i] = static_cast<char>(length & 0xFF);
  QByteArray blocks = plain;
  // The outer remainder keeps full blocks unpadded: 20 bytes gain 12 zeros, 32 gain none instead
  // of 16.
  blocks.append((kBlock - blocks.size() % kBlock) % kBlock, '\0');
  if (!blocks.isEmpty()) out += RunBlocks(blocks, key, keySize, true);
  return QString::fromLatin1(out.toHex().toUpper());
}

QByteArray DecryptText(const QString& cipher, const QByteArray& key, AesKeySize keySize) {
  if (cipher.isEmpty()) return {};
  const QByteArray bytes = HexBytes(cipher);
  if (bytes.size() < kLengthBytes || (bytes.size() - kLengthBytes) % kBlock != 0) {
    throw CipherError("Invalid buffer size for decryption");
  }
  const QByteArray blocks = bytes.mid(kLengthBytes);
  if (blocks.isEmpty()) return {};
  return RunBlocks(blocks, key, keySize, false);
}

/*
 * Decides whether a downloaded file is the one that the holder of the signing key vouched for.
 * CheckUpdateFile reads the public key, parses the published text, verifies the signature over a
 * statement rebuilt from the parsed values, and only then compares the file's size and digest with
 * them. The signed bytes are never taken from the published text directly, so UpdateStatement must
 * stay byte for byte the same for signer and verifier.
 */
#include "common/updatesignature.h"

#include <openssl/evp.h>
#include <QFile>
#include <QList>
#include <memory>

namespace {

constexpr int kDigestHexLength = 64;
constexpr int kSignatureBytes = 64;
constexpr int kPublicKeyBytes = 32;
constexpr qint64 kReadPiece = 64 * 1024;

bool IsLowerHex(const QByteArray& text) {
  for (const char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

std::optional<QByteArray> HexBytes(const QByteArray& hex, int bytes) {
  const QByteArray lowered = hex.toLower();
  // QByteArray::fromHex skips characters that are not digits, so length and alphabet are checked
  // first. Upper case is accepted, having been lowered above.
  if (lowered.size() != bytes * 2 || !IsLowerHex(lowered)) return std::nullopt;
  return QByteArray::fromHex(lowered);
}

std::optional<QByteArray> Value(const QByteArray& line, const QByteArray& name) {
  if (!line.startsWith(name + '=')) return std::nullopt;
  return line.mid(name.size() + 1);
}

bool SignatureHolds(const TUpdateSignature& signature, const QByteArray& publicKey) {
  using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
  using Context = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;
  Key key(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                      reinterpret_cast<const unsigned char*>(publicKey.constData()),
                                      static_cast<size_t>(publicKey.size())),
          &EVP_PKEY_free);
  Context context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  if (!key || !context) return false;
  // Ed25519 does its own hashing: the digest argument must be null, and the message is passed
  // whole in a single EVP_DigestVerify call.
  if (EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1) return false;
  const QByteArray statement = UpdateStatement(signature.Sha256Hex, signature.Size);
  // Only 1 means a valid signature; 0 and negative results are both refusals.
  return EVP_DigestVerify(context.get(),
                          reinterpret_cast<const unsigned char*>(signature.Signature.constData()),
                          static_cast<size_t>(signature.Signature.size()),
                          reinterpret_cast<const unsigned char*>(statement.constData()),
                          static_cast<size_t>(statement.size())) == 1;
}

}  // namespace

QByteArray UpdateStatement(const QByteArray& sha256Hex, int64_t size) {
  return "velora-update\nsha256=" + sha256Hex + "\nsize=" + QByteArray::number(size) + "\n";
}

std::optional<TUpdateSignature> TUpdateSignature::Parse(const QByteArray& text) {
  // A well-formed text needs at most 236 bytes with plain line feeds, so this bound only stops
  // needless splitting.
  if (text.size() > 1024) return std::nullopt;
  QList<QByteArray> lines = text.split('\n');
  // The line feed that Format writes at the end yields one empty last piece, which is not a fourth
  // line.
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  if (lines.size() != 3) return std::nullopt;
  for (QByteArray& line : lines)
    if (line.endsWith('\r')) line.chop(1);
  const auto digest = Value(lines[0], "sha256");
  const auto size = Value(lines[1], "size");
  const auto signatureHex = Value(lines[2], "signature");
  if (!digest || !size || !signatureHex) return std::nullopt;
  // Lower case is required because CheckUpdateFile compares this text directly with the lower-case
  // digest of the file.
  if (digest->size() != kDigestHexLength || !IsLowerHex(*digest)) return std::nullopt;
  bool ok = false;
  const qint64 bytes = size->toLongLong(&ok);
  // Writing the number back and comparing allows one spelling per size: "+5", "007" and " 5" are
  // all refused.
  if (!ok || bytes < 0 || QByteArray::number(bytes) != *size) return std::nullopt;
  const auto signature = HexBytes(*signatureHex, kSignatureBytes);
  if (!signature) return std::nullopt;
  return TUpdateSignature{*digest, bytes, *signature};
}

QByteArray TUpdateSignature::Format() const {
  return "sha256=" + Sha256Hex + "\nsize=" + QByteArray::number(Size) +
         "\nsignature=" + Signature.toHex() + "\n";
}

std::optional<QByteArray> FileSha256Hex(const QString& filePath) {
  QFile file(filePath);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                  &EVP_MD_CTX_free);
  if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1) return std::nullopt;
  while (!file.atEnd()) {
    const QByteArray piece = file.read(kReadPiece);
    // An empty piece alone may just be the end of the file; together with an error it means a
    // failed read, and no digest of a partial file may be returned.
    if (piece.isEmpty() && file.error() != QFileDevice::NoError) return std::nullopt;
    EVP_DigestUpdate(context.get(), piece.constData(), static_cast<size_t>(piece.size()));
  }
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(context.get(), digest, &length) != 1) return std::nullopt;
  return QByteArray(reinterpret_cast<const char*>(digest), static_cast<int>(length)).toHex();
}

TUpdateCheck CheckUpdateFile(const QString& filePath, const QByteArray& statement,
                             const QString& publicKeyHex) {
  const auto publicKey = HexBytes(publicKeyHex.trimmed().toLatin1(), kPublicKeyBytes);
  // The key is examined first, so a missing or malformed key gives NoKey whatever the statement
  // holds.
  if (!publicKey) return TUpdateCheck::NoKey;
  const auto signature = TUpdateSignature::Parse(statement);
  // Size and digest mean nothing until the signature over them holds, so this comes before the
  // file is looked at.
  if (!signature || !SignatureHolds(*signature, *publicKey)) return TUpdateCheck::BadStatement;
  // The cheap comparison spares hashing a file of the wrong length. A missing file has size 0, and
  // should 0 be the signed size, opening it for the digest still fails.
  if (QFile(filePath).size() != signature->Size) return TUpdateCheck::FileMismatch;
  const auto digest = FileSha256Hex(filePath);
  if (!digest || *digest != signature->Sha256Hex) return TUpdateCheck::FileMismatch;
  return TUpdateCheck::Verified;
}

#pragma once
// The signed statement that vouches for an update file. The service
// publishes it beside the file as three "name=value" lines,
//   sha256=<64 hex digits>
//   size=<bytes>
//   signature=<128 hex digits>
// where the signature is Ed25519 over UpdateStatement(sha256, size). The
// program holds only the public half of the key (a setting of its folder)
// and starts a downloaded file only when the statement verifies and the
// file has that size and digest.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

struct TUpdateSignature {
  QByteArray Sha256Hex;  // lower case
  int64_t Size = 0;
  QByteArray Signature;  // 64 raw bytes

  // Nothing unless the text holds exactly the three lines, well formed.
  static std::optional<TUpdateSignature> Parse(const QByteArray& text);
  QByteArray Format() const;
};

// The bytes the key signs.
QByteArray UpdateStatement(const QByteArray& sha256Hex, int64_t size);

enum class TUpdateCheck {
  Verified,
  NoKey,         // the program has no valid public key set
  BadStatement,  // the statement is missing, malformed or not signed by the key
  FileMismatch,  // the file's size or digest is not the one signed
};

// PublicKeyHex: the 32-byte Ed25519 public key as 64 hex digits.
TUpdateCheck CheckUpdateFile(const QString& filePath, const QByteArray& statement,
                             const QString& publicKeyHex);

// The lower-case hex SHA-256 of a file, read in pieces; nothing when it
// cannot be read.
std::optional<QByteArray> FileSha256Hex(const QString& filePath);

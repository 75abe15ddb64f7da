/*
 * Makes salts and salted hashes for storing password digests, and checks a presented digest by
 * hashing it again with the stored salt.
 */
#include "service/store/passwordhash.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QRandomGenerator>

#include <algorithm>
#include <cctype>

namespace passwordhash {

bool IsDigest(const std::string& digest) {
  return digest.size() == 32 && std::all_of(digest.begin(), digest.end(),
                                            [](unsigned char c) { return std::isxdigit(c) != 0; });
}

std::string NewSalt() {
  QByteArray bytes(16, '\0');
  // Four 32-bit values fill the 16 bytes, which become 32 hexadecimal digits.
  QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), 4);
  return bytes.toHex().toStdString();
}

std::string Hash(const std::string& salt, const std::string& digest) {
  // Lower case first, so that AB and ab hash alike.
  std::string lower = digest;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  const QByteArray input = QByteArray::fromStdString(salt + ":" + lower);
  return QCryptographicHash::hash(input, QCryptographicHash::Sha256).toHex().toStdString();
}

bool Matches(const std::string& salt, const std::string& storedHash, const std::string& digest) {
  if (!IsDigest(digest)) return false;
  const std::string computed = Hash(salt, digest);
  if (computed.size() != storedHash.size()) return false;
  // Differences are gathered over the full length instead of returning at the first one, which
  // would make the time depend on its position.
  unsigned char difference = 0;
  for (size_t i = 0; i < computed.size(); ++i)
    difference |= static_cast<unsigned char>(computed[i] ^ storedHash[i]);
  return difference == 0;
}

}  // namespace passwordhash

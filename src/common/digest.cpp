/*
 * Hashes the GBK bytes of a text in one OpenSSL call; an empty result means that the digest could
 * not be made.
 */
#include "common/digest.h"

#include <openssl/evp.h>

#include "common/gbk.h"

QString PasswordDigest(const QString& text) {
  const QByteArray bytes = gbk::encode(text);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(bytes.constData(), bytes.size(), digest, &length, EVP_md5(), nullptr) != 1) {
    return {};
  }
  return QString::fromLatin1(
      QByteArray(reinterpret_cast<const char*>(digest), static_cast<int>(length)).toHex());
}

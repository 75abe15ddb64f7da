/*
 * Makes a fresh Ed25519 key pair in memory and signs the SHA-256 and size of given content with
 * it. The public half comes out as hex, ready for the window's setup. Both methods only read the
 * key made by the constructor, so they can be called in any order.
 */
#pragma once
// What the update window's tests share: a signing key of their own and the
// statement it makes for a file.

#include <openssl/evp.h>
#include <QByteArray>
#include <QString>
#include <memory>

#include "common/updatesignature.h"

class TTestSigningKey {
 public:
  TTestSigningKey() : FKey(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"), &EVP_PKEY_free) {}

  QString PublicKeyHex() const {
    unsigned char raw[32];
    size_t length = sizeof(raw);
    EVP_PKEY_get_raw_public_key(FKey.get(), raw, &length);
    return QString::fromLatin1(QByteArray(reinterpret_cast<char*>(raw), 32).toHex());
  }

  QByteArray StatementFor(const QByteArray& content) const {
    TUpdateSignature signature;
    unsigned char digest[32];
    unsigned int digestLength = sizeof(digest);
    EVP_Digest(content.constData(), static_cast<size_t>(content.size()), digest, &digestLength,
               EVP_sha256(), nullptr);
    signature.Sha256Hex = QByteArray(reinterpret_cast<char*>(digest), 32).toHex();
    signature.Size = content.size();
    // What gets signed is the text made from digest and size, not the content itself, so both
    // fields must be filled in first.
    const QByteArray message = UpdateStatement(signature.Sha256Hex, signature.Size);
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                    &EVP_MD_CTX_free);
    // No digest is named because Ed25519 hashes the message itself; it also needs the one-shot
    // EVP_DigestSign instead of piecewise updates.
    EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, FKey.get());
    unsigned char bytes[64];
    size_t length = sizeof(bytes);
    EVP_DigestSign(context.get(), bytes, &length,
                   reinterpret_cast<const unsigned char*>(message.constData()),
                   static_cast<size_t>(message.size()));
    signature.Signature = QByteArray(reinterpret_cast<char*>(bytes), 64);
    return signature.Format();
  }

 private:
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> FKey;
};

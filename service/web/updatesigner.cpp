/*
 * Keeps an Ed25519 key pair in a folder and signs statements about files with it. InFolder is the
 * only way to get a signer: it loads the private key or makes one, then writes out the public
 * half. Statement hashes a file, signs the text that UpdateStatement makes of hash and size, and
 * formats the three together. Copies of a signer share one key through FKey, which frees it with
 * the last copy.
 */
#include "service/web/updatesigner.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <QDir>
#include <QFile>
#include <QSaveFile>

#include "common/updatesignature.h"

namespace web {

namespace {

EVP_PKEY* ReadKey(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return nullptr;
  const QByteArray pem = file.readAll();
  BIO* bio = BIO_new_mem_buf(pem.constData(), static_cast<int>(pem.size()));
  if (!bio) return nullptr;
  EVP_PKEY* key = PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr);
  BIO_free(bio);
  // Any other key type is refused, because the 32-byte and 64-byte buffers below and the signing
  // without a digest fit Ed25519.
  if (key && EVP_PKEY_get_id(key) != EVP_PKEY_ED25519) {
    EVP_PKEY_free(key);
    return nullptr;
  }
  return key;
}

bool WriteKey(EVP_PKEY* key, const QString& path) {
  BIO* bio = BIO_new(BIO_s_mem());
  if (!bio) return false;
  const bool written = PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
  char* data = nullptr;
  // The data still belongs to the BIO, so it is copied into pem before BIO_free.
  const long size = BIO_get_mem_data(bio, &data);
  const QByteArray pem(data, static_cast<int>(size));
  BIO_free(bio);
  if (!written) return false;
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  // Set before the key is written, so that its bytes never lie in a file with wider permissions.
  // The file takes its final name only at commit, and a failed write leaves no half key there.
  file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  file.write(pem);
  return file.commit();
}

}  // namespace

UpdateSigner::UpdateSigner(evp_pkey_st* key) : FKey(key, &EVP_PKEY_free) {}

std::optional<UpdateSigner> UpdateSigner::InFolder(const QString& folder) {
  const QDir dir(folder);
  const QString privatePath = dir.filePath(kPrivateKeyFile);
  EVP_PKEY* key = ReadKey(privatePath);
  // A new key is made only when no file exists. One that is present but unreadable stays untouched
  // and the call fails, since a replacement would break trust in the public key already handed
  // out.
  if (!key && !QFile::exists(privatePath)) {
    key = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519");
    if (key && !WriteKey(key, privatePath)) {
      EVP_PKEY_free(key);
      key = nullptr;
    }
  }
  if (!key) return std::nullopt;
  // From here the signer owns the key and no path below frees it.
  UpdateSigner signer(key);
  // Written again at each start, so it always follows the private key; failing to write it does
  // not stop the signing.
  QSaveFile publicFile(dir.filePath(kPublicKeyFile));
  if (publicFile.open(QIODevice::WriteOnly)) {
    publicFile.write(signer.PublicKeyHex().toLatin1() + "\n");
    publicFile.commit();
  }
  return signer;
}

QString UpdateSigner::PublicKeyHex() const {
  unsigned char raw[32];
  size_t length = sizeof(raw);
  if (EVP_PKEY_get_raw_public_key(FKey.get(), raw, &length) != 1) return {};
  return QString::fromLatin1(
      QByteArray(reinterpret_cast<const char*>(raw), static_cast<int>(length)).toHex());
}

QByteArray UpdateSigner::Sign(const QByteArray& message) const {
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                  &EVP_MD_CTX_free);
  // No digest is named because Ed25519 hashes the message itself; for the same reason it is signed
  // in one call, not in updates.
  if (!context || EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, FKey.get()) != 1)
    return {};
  unsigned char signature[64];
  size_t length = sizeof(signature);
  if (EVP_DigestSign(context.get(), signature, &length,
                     reinterpret_cast<const unsigned char*>(message.constData()),
                     static_cast<size_t>(message.size())) != 1)
    return {};
  return QByteArray(reinterpret_cast<const char*>(signature), static_cast<int>(length));
}

std::optional<QByteArray> UpdateSigner::Statement(const QString& filePath) const {
  const std::optional<QByteArray> digest = FileSha256Hex(filePath);
  if (!digest) return std::nullopt;
  TUpdateSignature signature;
  signature.Sha256Hex = *digest;
  signature.Size = QFile(filePath).size();
  signature.Signature = Sign(UpdateStatement(signature.Sha256Hex, signature.Size));
  // Sign reports failure as an empty array, and an unsigned statement must not go out.
  if (signature.Signature.isEmpty()) return std::nullopt;
  return signature.Format();
}

}  // namespace web

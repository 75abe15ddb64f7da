#pragma once
// The key that signs the update file the service offers. Its private half
// is made at the first start into the service's folder (readable by the
// owner only) and never leaves it; the public half is written beside it as
// 64 hex digits for the program folders that should trust it.

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>

struct evp_pkey_st;

namespace web {

class UpdateSigner {
 public:
  static constexpr char kPrivateKeyFile[] = "update-signing.key";
  static constexpr char kPublicKeyFile[] = "update-signing.pub";

  // Loads the key of the folder, making it first when there is none;
  // nothing when it can be neither read nor made.
  static std::optional<UpdateSigner> InFolder(const QString& folder);

  // The statement (see common/updatesignature.h) for the file; nothing when
  // it cannot be read.
  std::optional<QByteArray> Statement(const QString& filePath) const;
  QByteArray Sign(const QByteArray& message) const;
  QString PublicKeyHex() const;

 private:
  explicit UpdateSigner(evp_pkey_st* key);
  std::shared_ptr<evp_pkey_st> FKey;
};

}  // namespace web

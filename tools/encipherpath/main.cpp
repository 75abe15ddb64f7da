// encipher-path: makes the enciphered web address paths the program keeps.
//
//   encipher-path new-key KEY.pem     make a key pair, write the private key
//                                     to KEY.pem (mode 0600) and print the
//                                     public half for Velora.ini
//   encipher-path public-key KEY.pem  print the public half of KEY.pem
//   encipher-path KEY.pem PATH...     print the 176 stored digits of each path
//
// The private key never belongs in the repository or the program folder.
#include <QCoreApplication>
#include <QFile>
#include <cstdio>

#include "common/pathcipher.h"

namespace {

int Usage() {
  std::fputs(
      "usage: encipher-path new-key KEY.pem\n"
      "       encipher-path public-key KEY.pem\n"
      "       encipher-path KEY.pem PATH...\n",
      stderr);
  return 2;
}

void PrintPublicKey(const AddressKeyPair& pair) {
  std::printf("[Keys]\nAddressModulus=%s\nAddressExponent=%s\n", qPrintable(pair.modulusHex),
              qPrintable(pair.exponentHex));
}

bool ReadFile(const QString& name, QByteArray& contents) {
  QFile file(name);
  if (!file.open(QIODevice::ReadOnly)) return false;
  contents = file.readAll();
  return true;
}

int NewKey(const QString& pemFile) {
  const std::optional<AddressKeyPair> pair = GenerateAddressKey();
  if (!pair) {
    std::fputs("encipher-path: cannot make a key pair\n", stderr);
    return 1;
  }
  QFile file(pemFile);
  if (file.exists() || !file.open(QIODevice::WriteOnly) ||
      !file.setPermissions(QFile::ReadOwner | QFile::WriteOwner) ||
      file.write(pair->privateKeyPem) != pair->privateKeyPem.size()) {
    std::fprintf(stderr, "encipher-path: cannot write %s (it must not exist yet)\n",
                 qPrintable(pemFile));
    return 1;
  }
  PrintPublicKey(*pair);
  return 0;
}

int PublicKeyOf(const QString& pemFile) {
  QByteArray pem;
  const std::optional<AddressKeyPair> pair =
      ReadFile(pemFile, pem) ? AddressKeyFromPem(pem) : std::nullopt;
  if (!pair) {
    std::fprintf(stderr, "encipher-path: %s holds no RSA-512 private key\n", qPrintable(pemFile));
    return 1;
  }
  PrintPublicKey(*pair);
  return 0;
}

int Encipher(const QString& pemFile, const QStringList& paths) {
  QByteArray pem;
  if (!ReadFile(pemFile, pem) || !AddressKeyFromPem(pem)) {
    std::fprintf(stderr, "encipher-path: %s holds no RSA-512 private key\n", qPrintable(pemFile));
    return 1;
  }
  for (const QString& path : paths) {
    const QString stored = EncipherPath(path.toUtf8(), pem);
    if (stored.isEmpty()) {
      std::fprintf(stderr, "encipher-path: cannot encipher \"%s\" (at most 53 bytes)\n",
                   qPrintable(path));
      return 1;
    }
    std::printf("%s\n", qPrintable(stored));
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments().mid(1);
  if (args.size() == 2 && args[0] == "new-key") return NewKey(args[1]);
  if (args.size() == 2 && args[0] == "public-key") return PublicKeyOf(args[1]);
  if (args.size() >= 2) return Encipher(args[0], args.mid(1));
  return Usage();
}

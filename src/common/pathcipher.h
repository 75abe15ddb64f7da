#pragma once
// The cipher of the web address paths kept in the program: each path is one
// RSA-512 block with PKCS#1 v1.5 type-1 padding made with the private key,
// written as Base64 and then as hexadecimal pairs of the Base64 text (176
// digits). The program recovers a path with the public key alone, so it
// holds no secret; whoever holds the private key can make new paths.

#include <QByteArray>
#include <QString>
#include <optional>

// An RSA-512 key pair: the private key as PEM (for the enciphering tool
// only) and the public modulus and exponent as 128 hexadecimal digits each.
struct AddressKeyPair {
  QByteArray privateKeyPem;
  QString modulusHex;
  QString exponentHex;
};

std::optional<AddressKeyPair> GenerateAddressKey();

// The public half of a private key given as PEM.
std::optional<AddressKeyPair> AddressKeyFromPem(const QByteArray& privateKeyPem);

// The 176 stored digits of a path (at most 53 bytes), or empty when the key
// cannot be read or the path is too long.
QString EncipherPath(const QByteArray& path, const QByteArray& privateKeyPem);

// The path back; nothing when the digits, the Base64 text, the key or the
// padding are not right.
std::optional<QByteArray> DecipherPath(const QString& storedHex, const QString& modulusHex,
                                       const QString& exponentHex);

#pragma once
// The block cipher of the remembered password: AES in ECB mode over the
// text's bytes, an 8-byte little-endian length in front, written as
// upper-case hexadecimal pairs.
//
// Plain texts and keys are bytes: callers encode text with gbk::encode and
// decode the result with gbk, cutting it at the first zero byte (the last
// block comes back padded with zeros).

#include <QByteArray>
#include <QString>
#include <stdexcept>

// The key is the key text's bytes, cut at this length or padded with zeros.
enum class AesKeySize { Bits128 = 0, Bits192 = 1, Bits256 = 2 };

class CipherError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

QString EncryptText(const QByteArray& plain, const QByteArray& key,
                    AesKeySize keySize = AesKeySize::Bits128);

// Every decrypted byte, padding included. An empty text gives nothing.
// Throws NotHexError (common/textutil.h) for a character that is no
// hexadecimal digit and CipherError("Invalid buffer size for decryption")
// when the text is no 8-byte length followed by whole 16-byte blocks.
QByteArray DecryptText(const QString& cipher, const QByteArray& key,
                       AesKeySize keySize = AesKeySize::Bits128);

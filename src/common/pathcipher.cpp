/*
 * Turns a path into a 176-digit text with an RSA private key and recovers it with the public
 * numbers alone. Enciphering pads and signs the path as one 64-byte block, then writes it as
 * Base64 and as hexadecimal pairs; deciphering undoes these steps in reverse order and gives up at
 * the first one that fails. Key pairs come from a fresh key or a PEM text, and both routes end in
 * PairOf, which fixes the form of the two public numbers that PublicKey later reads back. The
 * OpenSSL objects are held by owning handles, so an early return frees them.
 */
#include "common/pathcipher.h"

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <cctype>
#include <memory>

#include "common/textutil.h"

namespace {

constexpr int kKeyBits = 512;
constexpr int kBlockBytes = kKeyBits / 8;
// Base64 writes each started group of 3 bytes as 4 characters: 64 bytes make 22 groups, so 88
// characters, and two hexadecimal digits for each give the 176 stored digits.
constexpr int kBase64Chars = 88;
constexpr int kStoredDigits = 2 * kBase64Chars;
constexpr int kKeyDigits = 2 * kBlockBytes;
constexpr int kPaddingBytes = 11;  // PKCS#1 v1.5

// The free function is part of the type, so a handle is built from the bare pointer and cannot be
// paired with the wrong release call.
template <typename T, void (*Free)(T*)>
struct Deleter {
  void operator()(T* p) const { Free(p); }
};
using PKey = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using PKeyContext = std::unique_ptr<EVP_PKEY_CTX, Deleter<EVP_PKEY_CTX, EVP_PKEY_CTX_free>>;
using Bio = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;
using BigNum = std::unique_ptr<BIGNUM, Deleter<BIGNUM, BN_free>>;
using ParamBuilder = std::unique_ptr<OSSL_PARAM_BLD, Deleter<OSSL_PARAM_BLD, OSSL_PARAM_BLD_free>>;
using Params = std::unique_ptr<OSSL_PARAM, Deleter<OSSL_PARAM, OSSL_PARAM_free>>;

const unsigned char* Bytes(const QByteArray& a) {
  return reinterpret_cast<const unsigned char*>(a.constData());
}

QString BigNumHex(const BIGNUM* n) {
  // Both numbers are padded on the left to 64 bytes, so an exponent of 65537 becomes 123 zeros
  // followed by 10001. An empty text reports a number that does not fit.
  QByteArray bytes(kBlockBytes, '\0');
  if (BN_num_bytes(n) > kBlockBytes ||
      BN_bn2binpad(n, reinterpret_cast<unsigned char*>(bytes.data()), kBlockBytes) < 0) {
    return {};
  }
  return QString::fromLatin1(bytes.toHex().toUpper());
}

std::optional<AddressKeyPair> PairOf(EVP_PKEY* key) {
  BIGNUM* n = nullptr;
  BIGNUM* e = nullptr;
  if (EVP_PKEY_get_bn_param(key, OSSL_PKEY_PARAM_RSA_N, &n) != 1) return std::nullopt;
  // Each number gets its owner as soon as it is fetched, so that a failure on the next line cannot
  // leak it.
  BigNum modulus(n);
  if (EVP_PKEY_get_bn_param(key, OSSL_PKEY_PARAM_RSA_E, &e) != 1) return std::nullopt;
  BigNum exponent(e);
  // A key of another size is refused here, because the stored format has room for exactly one
  // 64-byte block.
  if (EVP_PKEY_get_bits(key) != kKeyBits) return std::nullopt;
  Bio out(BIO_new(BIO_s_mem()));
  if (!out ||
      PEM_write_bio_PrivateKey(out.get(), key, nullptr, nullptr, 0, nullptr, nullptr) != 1) {
    return std::nullopt;
  }
  char* pem = nullptr;
  const long pemSize = BIO_get_mem_data(out.get(), &pem);
  // The PEM bytes belong to the memory BIO, which is freed on return; this constructor copies them
  // into the pair first.
  AddressKeyPair pair{QByteArray(pem, static_cast<int>(pemSize)), BigNumHex(modulus.get()),
                      BigNumHex(exponent.get())};
  if (pair.modulusHex.isEmpty() || pair.exponentHex.isEmpty()) return std::nullopt;
  return pair;
}

PKey ReadPrivateKey(const QByteArray& pem) {
  Bio in(BIO_new_mem_buf(pem.constData(), static_cast<int>(pem.size())));
  if (!in) return nullptr;
  return PKey(PEM_read_bio_PrivateKey(in.get(), nullptr, nullptr, nullptr));
}

// Up to 128 digits; anything else is no key.
BigNum ReadKeyNumber(const QString& hex) {
  const QByteArray digits = hex.trimmed().toLatin1();
  if (digits.isEmpty() || digits.size() > kKeyDigits) return nullptr;
  // BN_hex2bn would take a leading minus sign and stop quietly at the first wrong character, so
  // each digit is checked before the call. A character outside Latin-1 has become a question mark
  // by now and fails here too.
  for (char c : digits) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return nullptr;
  }
  BIGNUM* n = nullptr;
  // The call returns how many digits it used; anything but the full count means failure, and a
  // number it may have allocated must still be freed.
  if (BN_hex2bn(&n, digits.constData()) != digits.size()) {
    BN_free(n);
    return nullptr;
  }
  return BigNum(n);
}

PKey PublicKey(const QString& modulusHex, const QString& exponentHex) {
  BigNum n = ReadKeyNumber(modulusHex);
  BigNum e = ReadKeyNumber(exponentHex);
  // Exactly 512 bits means that the top bit is set: a modulus of 128 digits must begin with 8 or
  // higher, and a shorter one is refused.
  if (!n || !e || BN_num_bits(n.get()) != kKeyBits || BN_is_zero(e.get())) return nullptr;
  ParamBuilder builder(OSSL_PARAM_BLD_new());
  if (!builder || OSSL_PARAM_BLD_push_BN(builder.get(), OSSL_PKEY_PARAM_RSA_N, n.get()) != 1 ||
      OSSL_PARAM_BLD_push_BN(builder.get(), OSSL_PKEY_PARAM_RSA_E, e.get()) != 1) {
    return nullptr;
  }
  // The builder only refers to n and e until this call copies them, so both must stay alive up to
  // here.
  Params params(OSSL_PARAM_BLD_to_param(builder.get()));
  PKeyContext ctx(EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr));
  EVP_PKEY* key = nullptr;
  if (!params || !ctx || EVP_PKEY_fromdata_init(ctx.get()) != 1 ||
      EVP_PKEY_fromdata(ctx.get(), &key, EVP_PKEY_PUBLIC_KEY, params.get()) != 1) {
    return nullptr;
  }
  return PKey(key);
}

// A failed step leaves reasons in the thread's OpenSSL error queue; they
// are of no use to anybody else who reads it later.
struct ClearOpenSslErrors {
  ~ClearOpenSslErrors() { ERR_clear_error(); }
};

// The hexadecimal pairs of the stored text, read as HexToInt reads them.
std::optional<QByteArray> Base64OfStored(const QString& storedHex) {
  // An even, exact length lets the loop below take whole pairs; a lone last digit would otherwise
  // be read as a number of its own.
  if (storedHex.size() != kStoredDigits) return std::nullopt;
  QByteArray base64;
  try {
    for (qsizetype i = 0; i < storedHex.size(); i += 2) {
      // Two digits give 0 to 255, one character of the Base64 text: "51" is 81, the letter Q.
      base64.append(static_cast<char>(HexToInt(storedHex.mid(i, 2))));
    }
  } catch (const NotHexError&) {
    return std::nullopt;
  }
  return base64;
}

}  // namespace

std::optional<AddressKeyPair> GenerateAddressKey() {
  PKeyContext ctx(EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr));
  EVP_PKEY* key = nullptr;
  if (!ctx || EVP_PKEY_keygen_init(ctx.get()) != 1 ||
      EVP_PKEY_CTX_set_rsa_keygen_bits(ctx.get(), kKeyBits) != 1 ||
      EVP_PKEY_generate(ctx.get(), &key) != 1) {
    return std::nullopt;
  }
  // The handle takes over the generated key, since PairOf only borrows it.
  PKey owned(key);
  return PairOf(owned.get());
}

std::optional<AddressKeyPair> AddressKeyFromPem(const QByteArray& privateKeyPem) {
  PKey key = ReadPrivateKey(privateKeyPem);
  if (!key) return std::nullopt;
  return PairOf(key.get());
}

QString EncipherPath(const QByteArray& path, const QByteArray& privateKeyPem) {
  // The padding takes at least 11 of the 64 bytes, which leaves 53 for the path. An empty path is
  // accepted.
  if (path.size() > kBlockBytes - kPaddingBytes) return {};
  PKey key = ReadPrivateKey(privateKeyPem);
  if (!key || EVP_PKEY_get_bits(key.get()) != kKeyBits) return {};
  PKeyContext ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, key.get(), nullptr));
  QByteArray block(kBlockBytes, '\0');
  // Goes in as the room in the block and comes back as the number of bytes written.
  size_t blockSize = block.size();
  // No digest is set on the context, so the path itself is padded and signed rather than a hash of
  // it. That is what allows DecipherPath to get the text back instead of merely checking it.
  if (!ctx || EVP_PKEY_sign_init(ctx.get()) != 1 ||
      EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) != 1 ||
      EVP_PKEY_sign(ctx.get(), reinterpret_cast<unsigned char*>(block.data()), &blockSize,
                    Bytes(path), path.size()) != 1 ||
      blockSize != static_cast<size_t>(kBlockBytes)) {
    return {};
  }
  return QString::fromLatin1(block.toBase64().toHex().toUpper());
}

std::optional<QByteArray> DecipherPath(const QString& storedHex, const QString& modulusHex,
                                       const QString& exponentHex) {
  // Declared first so that it is destroyed last: the error queue is cleared on every return, after
  // the key and context are gone.
  const ClearOpenSslErrors clearErrors;
  const std::optional<QByteArray> base64 = Base64OfStored(storedHex);
  if (!base64) return std::nullopt;
  // Without the abort option, Qt would skip characters foreign to Base64 and decode the rest.
  const auto decoded =
      QByteArray::fromBase64Encoding(*base64, QByteArray::AbortOnBase64DecodingErrors);
  // 88 characters can also decode to 65 or 66 bytes when they end in fewer than two padding signs;
  // only 64 make a block.
  if (!decoded || decoded.decoded.size() != kBlockBytes) return std::nullopt;
  PKey key = PublicKey(modulusHex, exponentHex);
  if (!key) return std::nullopt;
  PKeyContext ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, key.get(), nullptr));
  QByteArray path(kBlockBytes, '\0');
  size_t pathSize = path.size();
  // Applies the public key, checks the type-1 padding and strips it. A block made with another
  // private key normally fails at this point.
  if (!ctx || EVP_PKEY_verify_recover_init(ctx.get()) != 1 ||
      EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) != 1 ||
      EVP_PKEY_verify_recover(ctx.get(), reinterpret_cast<unsigned char*>(path.data()), &pathSize,
                              Bytes(decoded.decoded), decoded.decoded.size()) != 1) {
    return std::nullopt;
  }
  // The buffer was sized for a whole block; pathSize now holds the length of the recovered path.
  path.resize(static_cast<qsizetype>(pathSize));
  return path;
}

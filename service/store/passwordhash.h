#pragma once
// The clients prove a password by its MD5 digest. The store does not keep
// that digest as it is (it would work as the password itself for anyone
// who reads the file): it keeps a random salt and SHA-256(salt ":" digest).

#include <string>

namespace passwordhash {

// True for 32 hexadecimal digits (either case).
bool IsDigest(const std::string& digest);
std::string NewSalt();
// The stored hash of a digest under a salt; the digest's case does not
// matter.
std::string Hash(const std::string& salt, const std::string& digest);
// Compares in time independent of where the texts differ.
bool Matches(const std::string& salt, const std::string& storedHash, const std::string& digest);

}  // namespace passwordhash

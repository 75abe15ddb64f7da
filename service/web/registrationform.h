#pragma once
// What the registration form asks for and the rules each field must meet.
// The rules match what the client accepts: the login window's account box
// takes only ASCII letters, digits, "-", "." and "_", and every name travels
// as GBK bytes.

#include <string>

namespace web {

struct RegistrationInput {
  std::string name;
  std::string nickname;
  std::string password;
  std::string confirmation;
};

inline constexpr int kMinNameLength = 4;
inline constexpr int kMaxNameLength = 16;
inline constexpr int kMinNicknameBytes = 2;
inline constexpr int kMaxNicknameBytes = 20;  // GBK bytes: ten Chinese characters
inline constexpr int kMinPasswordLength = 6;
inline constexpr int kMaxPasswordLength = 16;

// Empty when the input may make an account; else the text that tells the
// user what to change. Whether the name is taken is the store's to say.
std::string RegistrationProblem(const RegistrationInput& input);

}  // namespace web

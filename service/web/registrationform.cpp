/*
 * Checks a registration form field by field and returns the text of the first problem found, or an
 * empty string when the form may go on. RegistrationProblem runs the name, nickname and password
 * checks in that order, each only while the ones before it found nothing. The checks keep no
 * state, so any thread may call them.
 */
#include "service/web/registrationform.h"

#include <algorithm>
#include <string_view>

#include "service/web/webinput.h"

namespace web {

namespace {

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// Starts with a letter, so a name is never read as an account number.
std::string NameProblem(std::string_view name) {
  const auto length = static_cast<int>(name.size());
  const bool allowed = std::all_of(name.begin(), name.end(), [](char c) {
    return IsAsciiLetter(c) || IsAsciiDigit(c) || c == '-' || c == '.' || c == '_';
  });
  // The length test must stand before name[0]: an empty name stops there and its first character
  // is never read.
  if (length < kMinNameLength || length > kMaxNameLength || !allowed || !IsAsciiLetter(name[0]))
    return "帐号须为4到16位英文字母、数字或“-”“.”“_”，并以字母开头。";
  return {};
}

// Characters that would break the markup and links nicknames are shown in.
bool HasMarkupCharacter(std::string_view text) {
  return text.find_first_of("<>&\"'\\:,") != std::string_view::npos;
}

std::string NicknameProblem(std::string_view nickname) {
  if (nickname.empty()) return "请填写昵称。";
  // Runs before GbkLength, which needs valid UTF-8.
  if (!IsCleanText(nickname) || HasMarkupCharacter(nickname))
    return "昵称不能含有控制字符或 < > & \" ' \\ : , 等符号。";
  // Counted in GBK bytes, not characters: three Chinese characters and two letters make 3 * 2 + 2
  // = 8.
  const int bytes = GbkLength(nickname);
  if (bytes < kMinNicknameBytes || bytes > kMaxNicknameBytes)
    return "昵称长度须为1到10个汉字或2到20个英文字符。";
  if (Trimmed(nickname) != nickname) return "昵称首尾不能有空格。";
  return {};
}

std::string PasswordProblem(std::string_view password, std::string_view confirmation) {
  const auto length = static_cast<int>(password.size());
  // The two bounds refuse bytes of 0x80 and up whether char is signed (negative, so below the
  // space) or unsigned (above 0x7F).
  const bool printable =
      std::all_of(password.begin(), password.end(), [](char c) { return c > ' ' && c < 0x7F; });
  if (length < kMinPasswordLength || length > kMaxPasswordLength || !printable)
    return "密码须为6到16位英文字母、数字或符号，不含空格。";
  if (password != confirmation) return "两次输入的密码不一致。";
  return {};
}

}  // namespace

std::string RegistrationProblem(const RegistrationInput& input) {
  std::string problem = NameProblem(input.name);
  if (problem.empty()) problem = NicknameProblem(input.nickname);
  if (problem.empty()) problem = PasswordProblem(input.password, input.confirmation);
  return problem;
}

}  // namespace web

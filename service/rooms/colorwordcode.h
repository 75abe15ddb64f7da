#pragma once
// A chat text that is a colour word: "\ColorWord" and the word's number
// (1 to 99) and nothing else. Such a line is relayed as a colour word, with
// the records of both users, instead of as chat.

#include <string>

namespace rooms {

bool IsColorWordCode(const std::string& text);

}  // namespace rooms

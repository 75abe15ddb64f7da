#pragma once
// Checks of what arrives in a page's address or form. Everything here is
// strict: a value that is not exactly what the page expects is refused, it
// is never repaired into something else.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace web {

// The fields of a request (address query and form body), first value of a
// repeated name.
using Fields = std::map<std::string, std::string>;

// The field's value, empty when absent.
std::string Field(const Fields& fields, const std::string& name);

// A decimal number of ASCII digits only (no sign, no spaces), 1 to 10
// digits, at most `max`.
std::optional<int64_t> ParseNumber(std::string_view text, int64_t max);

// Valid UTF-8 without control characters (tab and line breaks included),
// with every character representable in GBK, the text's form on the wire.
bool IsCleanText(std::string_view utf8);

// The text's length in GBK bytes (a Chinese character counts 2). The text
// must be valid UTF-8.
int GbkLength(std::string_view utf8);

// The text without spaces at either end.
std::string Trimmed(std::string_view text);

}  // namespace web

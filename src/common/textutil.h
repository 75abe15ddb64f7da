#pragma once
// Small text functions shared by the windows: HTML escaping of one line,
// shortening of double-byte text and hexadecimal numbers.

#include <QString>
#include <QStringView>
#include <optional>
#include <stdexcept>

// Raised by HexToInt for a character that is no hexadecimal digit.
class NotHexError : public std::runtime_error {
 public:
  NotHexError() : std::runtime_error("Error: not a Hex String") {}
};

// "<" and ">" become "&lt;" and "&gt;"; everything from the first CR LF on
// is dropped, so the result is one line.
QString HtmlEscape(const QString& text);

// A text of maxBytes GBK bytes or more keeps its first whole characters up
// to maxBytes - 3 bytes (maxBytes - 2 when a double-byte character ends
// there), followed by "..."; a shorter text is returned unchanged.
QString ShortenText(const QString& text, int maxBytes);

// A decimal number: an optional sign and at least one digit, nothing else
// (no blanks); none for anything else or a number beyond int.
std::optional<int> ReadDecimal(QStringView text);

// The value of a text of hexadecimal digits (either case); an empty text is
// 0. Digits beyond 32 bits wrap. Throws NotHexError for any other character.
int HexToInt(const QString& text);

#pragma once
// The frame every page of the service shares: a whole UTF-8 document with
// its style, and the escaping every shown value goes through.

#include <string>
#include <string_view>

namespace web {

inline constexpr char kHtmlContentType[] = "text/html; charset=utf-8";

// The text with & < > " ' replaced by character references, so it can stand
// in element content and in quoted attribute values alike.
std::string HtmlEscape(std::string_view text);

// A whole document: the title (escaped here) and the body (HTML, already
// escaped by its maker).
std::string HtmlPage(std::string_view title, std::string_view bodyHtml);

}  // namespace web

/*
 * Turns a title and a body into a complete document with the shared style inline, so a page needs
 * no second request for its looks. Values are escaped on their way into the body, and the body is
 * then pasted in untouched. Both functions work only on their arguments and return new strings.
 */
#include "service/web/htmlpage.h"

namespace web {

namespace {

// One style for every page: the pages sit in the client's embedded browser
// (the lobby's centre, the 562x449 registration window, the 412x65 banner)
// as well as in an ordinary browser.
constexpr char kStyle[] = R"css(
body { margin: 0; padding: 12px 16px; background: #f4f7fb; color: #333;
  font: 13px "WenQuanYi Zen Hei", "Microsoft YaHei", "SimSun", sans-serif; }
h1 { margin: 0 0 10px; font-size: 18px; color: #1d5fa8; }
h2 { margin: 16px 0 6px; padding-bottom: 4px; font-size: 14px; color: #1d5fa8;
  border-bottom: 1px solid #c9d8ea; }
p.note { color: #777; }
p.error { color: #c00000; font-weight: bold; }
table.rooms { width: 100%; border-collapse: collapse; background: #fff; table-layout: fixed; }
table.rooms th.number { width: 80px; }
table.rooms th.online, table.rooms th.hidden { width: 100px; }
table.rooms th { background: #e3edf8; text-align: left; font-weight: normal; color: #555; }
table.rooms th, table.rooms td { padding: 6px 8px; border-bottom: 1px solid #e5ebf2; }
table.rooms a { color: #1d5fa8; text-decoration: none; }
table.rooms a:hover { text-decoration: underline; }
span.tag { margin-left: 6px; padding: 0 4px; border-radius: 3px; font-size: 12px;
  color: #fff; background: #d08000; }
span.tag.closed { background: #999; }
span.online { color: #c00000; font-weight: bold; }
form.card, div.card { max-width: 480px; padding: 12px 16px; background: #fff;
  border: 1px solid #c9d8ea; border-radius: 4px; }
form.card label { display: inline-block; width: 80px; }
form.card input[type=text], form.card input[type=password] { width: 200px; margin: 4px 0; }
form.card span.hint { color: #999; font-size: 12px; margin-left: 6px; }
form.card input[type=submit] { margin: 8px 0 0 80px; padding: 2px 16px; }
div.card b { color: #c00000; font-size: 15px; }
form.search input[type=text] { width: 200px; }
)css";

}  // namespace

// Works byte by byte, which is fine for UTF-8: bytes of multi-byte characters are all 0x80 or
// above and match no case. One pass means the & of a new reference is not escaped again, so a<b
// becomes a&lt;b. Calling it twice on a value does escape it twice, giving a&amp;lt;b.
std::string HtmlEscape(std::string_view text) {
  std::string escaped;
  // A lower bound only; each replaced character makes the result longer and the string may still
  // grow.
  escaped.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      case '\'':
        escaped += "&#39;";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

// The style goes in raw, so kStyle must not contain a closing style tag. A style block in the body
// comes after it and wins at equal specificity.
std::string HtmlPage(std::string_view title, std::string_view bodyHtml) {
  std::string page =
      "<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">\n<title>";
  page += HtmlEscape(title);
  page += "</title>\n<style>";
  page += kStyle;
  page += "</style>\n</head>\n<body>\n";
  page += bodyHtml;
  page += "\n</body>\n</html>\n";
  return page;
}

}  // namespace web

/*
 * Builds the account pages as whole HTML strings: the registration form, the two result pages and
 * a plain error page. The small helpers write single elements and rows, escaping the values they
 * are given, and each page function joins them into a body that HtmlPage wraps. Nothing is kept
 * between calls, so a refused form is rebuilt from the typed input passed back in.
 */
#include "service/web/accountpages.h"

#include "service/web/htmlpage.h"

namespace web {

namespace {

// Only `text` is escaped. Tag, name and attributes go in raw, so they must be literals, and
// `attributes` needs its own leading space: " hidden" gives name="Label2" hidden>.
std::string Element(const char* tag, const char* name, const std::string& text,
                    const char* attributes = "") {
  return std::string("<") + tag + " id=\"" + name + "\" name=\"" + name + "\"" + attributes + ">" +
         HtmlEscape(text) + "</" + tag + ">";
}

// The second pair of elements the login window reads, not shown.
std::string ReadBackPair(const MadeAccount& account) {
  return "<div style=\"display:none\">" +
         Element("span", "Account", std::to_string(account.number)) +
         Element("span", "LogonPassword", account.password) + "</div>\n";
}

// Escapes `value` only; label, type, name and hint are written as HTML and must be literals. The
// name doubles as the id, which ties the label to its input.
std::string InputRow(const char* label, const char* type, const char* name, int maxLength,
                     const std::string& value, const char* hint) {
  return std::string("<div><label for=\"") + name + "\">" + label + "</label><input type=\"" +
         type + "\" id=\"" + name + "\" name=\"" + name + "\" maxlength=\"" +
         std::to_string(maxLength) + "\" value=\"" + HtmlEscape(value) +
         "\"><span class=\"hint\">" + hint + "</span></div>\n";
}

}  // namespace

std::string RegistrationFormHtml(const std::string& action, const RegistrationInput& typed,
                                 const std::string& problem) {
  std::string body = "<h1>注册新帐号</h1>\n";
  if (!problem.empty()) body += "<p class=\"error\">" + HtmlEscape(problem) + "</p>\n";
  body += "<form class=\"card\" method=\"post\" action=\"" + HtmlEscape(action) + "\">\n";
  body +=
      InputRow("帐　号：", "text", "name", kMaxNameLength, typed.name, "4-16位字母、数字或 - . _");
  body +=
      InputRow("昵　称：", "text", "nickname", kMaxNicknameBytes, typed.nickname, "最多10个汉字");
  body += InputRow("密　码：", "password", "password", kMaxPasswordLength, {}, "6-16位");
  body +=
      InputRow("确认密码：", "password", "confirmation", kMaxPasswordLength, {}, "再输入一次密码");
  body += "<div><input type=\"submit\" value=\"立即注册\"></div>\n</form>\n";
  return HtmlPage("用户注册", body);
}

// The password sits in a hidden Label2, present in the document but not drawn, whereas the guest
// page shows it.
std::string RegisteredPageHtml(const MadeAccount& account) {
  std::string body = "<h1>注册成功</h1>\n<div class=\"card\">\n<p>您的用户号：" +
                     Element("b", "Label1", std::to_string(account.number)) + "</p>\n<p>帐号：" +
                     HtmlEscape(account.name) + "　昵称：" + HtmlEscape(account.nickname) +
                     "</p>\n" + Element("span", "Label2", account.password, " hidden") +
                     "\n<p>请关闭本窗口，系统将自动为您登录。</p>\n</div>\n" +
                     ReadBackPair(account);
  return HtmlPage("注册成功", body);
}

std::string GuestPageHtml(const MadeAccount& account) {
  std::string body = "<h1>游客登录</h1>\n<div class=\"card\">\n<p>游客用户号：" +
                     Element("b", "Label1", std::to_string(account.number)) + "</p>\n<p>密码：" +
                     Element("b", "Label2", account.password) + "</p>\n<p>昵称：" +
                     HtmlEscape(account.nickname) + "</p>\n<p>正在为您登录……</p>\n</div>\n" +
                     ReadBackPair(account);
  return HtmlPage("游客登录", body);
}

// The title is escaped here for the heading, while HtmlPage gets it raw because it escapes the
// title itself; passing it escaped would turn & into &amp;amp;.
std::string ProblemPageHtml(const std::string& title, const std::string& reason) {
  return HtmlPage(title, "<h1>" + HtmlEscape(title) + "</h1>\n<p class=\"error\">" +
                             HtmlEscape(reason) + "</p>\n");
}

}  // namespace web

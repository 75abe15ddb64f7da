#pragma once
// The login window's web banner: the window shows it in place of its own
// picture only when the page holds an element named "successed", which
// tells the window the page was really served (not an error page).

#include <string>

namespace web {

std::string BannerPageHtml();

}  // namespace web

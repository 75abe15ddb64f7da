/*
 * Returns a fixed banner document with no input, so there is nothing to escape. Its own style
 * block stands in the body, after the shared one from HtmlPage, and so its body padding of 0 wins.
 */
#include "service/web/bannerpage.h"

#include "service/web/htmlpage.h"

namespace web {

std::string BannerPageHtml() {
  // The banner's place in the login window is 412x65.
  return HtmlPage(
      "Velora",
      "<style>body { padding: 0; overflow: hidden; }\n"
      "#successed { box-sizing: border-box; width: 412px; height: 65px; padding: 10px 16px;"
      " background: linear-gradient(90deg, #1d5fa8, #4f9be0); color: #fff; }\n"
      "#successed b { display: block; font-size: 20px; letter-spacing: 2px; }\n"
      "#successed span { font-size: 12px; color: #dbe9f8; }</style>\n"
      "<div id=\"successed\" name=\"successed\"><b>Velora 视频聊天室</b>"
      "<span>高清视频 · 畅聊无限 · 欢迎您的到来</span></div>");
}

}  // namespace web

#pragma once
// Chat HTML as the service forwards it: cleaned against the chat's
// allow-list by the client's own cleaner, so that a client that cleans
// nothing still shows safe lines. The service knows no client's program
// folder, so no picture passes; clients send emotions as codes, never as
// pictures.

#include <string>

namespace rooms {

// GBK bytes in, GBK bytes out.
std::string CleanChatHtml(const std::string& gbkHtml);

}  // namespace rooms

// The web pages in the whole velora-service program: the port on its ready
// line, links that name the configured room server, and accounts made on
// the pages that log in at the lobby port.

#include "common/lobbymessages.h"
#include "lobbyclient.h"
#include "serviceprogram.h"
#include "tests/service/web_fixture.h"

namespace {

// Makes a new client for each call, so no login carries over to the next. Empty means that the
// connection failed or no answer came. A refused login is still a result, with its reason in
// ErrorText, so callers check the optional first and the text after it.
std::optional<TLoginResult> LogIn(uint16_t lobbyPort, const std::string& account,
                                  const std::string& password) {
  LobbyClient client;
  if (!client.Connect(lobbyPort)) return std::nullopt;
  const auto answer = client.Ask(TLoginRequest::ForAccount(QString::fromStdString(account),
                                                           QString::fromStdString(password), 1, {})
                                     .Encode());
  if (!answer) return std::nullopt;
  return TLoginResult::Decode(answer->constData(), static_cast<size_t>(answer->size()));
}

}  // namespace

TEST(WebProgram, PagesOnTheAnnouncedPortHandOutAccountsThatLogInAtTheLobby) {
  QTemporaryDir dir;
  TServiceProgram program(
      TServiceProgram::WriteKernelPortsConfig(dir, "room_server = 10.9.8.7,0\n"));
  ASSERT_TRUE(program.WaitUntilReady());
  ASSERT_NE(program.WebPort(), 0);
  httplib::Client web("127.0.0.1", program.WebPort());
  web.set_read_timeout(10, 0);

  const auto hall = web.Get(HallPath(10005, Digest("alice123")).c_str());
  ASSERT_TRUE(hall);
  ASSERT_EQ(hall->status, 200);
  const std::vector<std::string> links = RoomLinks(hall->body);
  ASSERT_FALSE(links.empty());
  EXPECT_EQ(links.front(), "room:1001,10.9.8.7,10086,0");

  const auto registered = web.Post("/mini/register.html?kind=0&promotion=0",
                                   httplib::Params{{"name", "webuser"},
                                                   {"nickname", "网页用户"},
                                                   {"password", "pw123456"},
                                                   {"confirmation", "pw123456"}});
  ASSERT_TRUE(registered);
  // Both values come from the page and not from the form, since that is what a login window has to
  // work with.
  const auto account = ElementText(registered->body, "Account");
  const auto password = ElementText(registered->body, "LogonPassword");
  ASSERT_TRUE(account && password);
  const auto byNumber = LogIn(program.LobbyPort(), *account, *password);
  ASSERT_TRUE(byNumber);
  EXPECT_TRUE(byNumber->ErrorText.isEmpty()) << byNumber->ErrorText.toStdString();
  // The page's account is the number the lobby knows, not the typed name "webuser".
  EXPECT_EQ(std::to_string(byNumber->UserNumber), *account);
  EXPECT_EQ(byNumber->NickName, QStringLiteral("网页用户"));
  // The typed name must lead to the same account as the number.
  const auto byName = LogIn(program.LobbyPort(), "webuser", *password);
  ASSERT_TRUE(byName);
  EXPECT_EQ(std::to_string(byName->UserNumber), *account);
  // One character too many. The assertion on the result tells a refusal by the lobby from a lost
  // connection, which would also give no login.
  const auto wrong = LogIn(program.LobbyPort(), *account, "pw1234567");
  ASSERT_TRUE(wrong);
  EXPECT_FALSE(wrong->ErrorText.isEmpty());

  // A plain GET is enough for a guest; this time the values are read from the two labels.
  const auto guest = web.Get("/mini/register.html?kind=2&promotion=0");
  ASSERT_TRUE(guest);
  const auto guestAccount = ElementText(guest->body, "Label1");
  const auto guestPassword = ElementText(guest->body, "Label2");
  ASSERT_TRUE(guestAccount && guestPassword);
  const auto guestLogin = LogIn(program.LobbyPort(), *guestAccount, *guestPassword);
  ASSERT_TRUE(guestLogin);
  EXPECT_TRUE(guestLogin->ErrorText.isEmpty()) << guestLogin->ErrorText.toStdString();
  EXPECT_EQ(std::to_string(guestLogin->UserNumber), *guestAccount);
}

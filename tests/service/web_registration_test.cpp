// The registration and guest pages over HTTP: the accounts they make, the
// elements the login window reads back, and the input they refuse.

#include <atomic>

#include "tests/service/web_fixture.h"

namespace {

constexpr char kRegisterPath[] = "/mini/register.html?kind=0&promotion=0";

// Takes the fields in the order of the page's form. A form with a field left out has to be built
// by hand, as the last row of the refusal table does.
httplib::Params Form(const std::string& name, const std::string& nickname,
                     const std::string& password, const std::string& confirmation) {
  return {{"name", name},
          {"nickname", nickname},
          {"password", password},
          {"confirmation", confirmation}};
}

// The account and password the login window reads from a page: "Label1"
// then "Account" (the later found wins), "Label2" then "LogonPassword".
struct ReadBack {
  std::string account;
  std::string password;
};
// An id that is missing leaves the earlier value, so a page with none of them gives two empty
// strings. The tests take an empty account to mean that the page handed none out.
ReadBack ReadBackOf(const std::string& html) {
  ReadBack read;
  for (const char* id : {"Label1", "Account"})
    if (auto text = ElementText(html, id)) read.account = *text;
  for (const char* id : {"Label2", "LogonPassword"})
    if (auto text = ElementText(html, id)) read.password = *text;
  return read;
}

}  // namespace

// The form's address has to carry kind and promotion on, or the POST would lose them: 77 comes
// back in the action, with the ampersand escaped for HTML. Opening the form alone hands out no
// account.
TEST_F(WebFixture, RegistrationFormPostsTheFieldsBackToItsOwnAddress) {
  StartWeb();
  const auto reply = Get("/mini/register.html?kind=0&promotion=77");
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->status, 200);
  EXPECT_NE(reply->body.find("<form class=\"card\" method=\"post\" "
                             "action=\"register.html?kind=0&amp;promotion=77\">"),
            std::string::npos);
  for (const char* field : {"name", "nickname", "password", "confirmation"})
    EXPECT_NE(reply->body.find(std::string("name=\"") + field + "\""), std::string::npos) << field;
  EXPECT_EQ(ReadBackOf(reply->body).account, "");
}

TEST_F(WebFixture, RegistrationMakesAnAccountThatLogsInWithTheReadBackPassword) {
  StartWeb();
  // Counts are compared with the one at the start, so accounts that exist before the test don't
  // matter.
  const int64_t before = AccountCount();
  const auto reply = PostForm(kRegisterPath, Form("newuser_1", "新用户", "s3cret!pw", "s3cret!pw"));
  ASSERT_TRUE(reply);
  ASSERT_EQ(reply->status, 200);
  const ReadBack read = ReadBackOf(reply->body);
  // Must hold before std::stoll below, which throws on an empty string.
  ASSERT_FALSE(read.account.empty());
  // With equal texts it makes no difference which of the two elements a reader takes.
  EXPECT_EQ(ElementText(reply->body, "Label1"), ElementText(reply->body, "Account"));
  EXPECT_EQ(read.password, "s3cret!pw");
  EXPECT_EQ(AccountCount(), before + 1);

  const int64_t number = std::stoll(read.account);
  const std::optional<Account> account = FStore->FindAccount(number);
  ASSERT_TRUE(account);
  EXPECT_EQ(account->name, "newuser_1");
  EXPECT_EQ(account->nickname, "新用户");
  EXPECT_FALSE(account->guest);
  EXPECT_TRUE(FStore->CheckPassword(number, Digest(read.password)));
  // Differs from the right password only in the case of one letter, so passwords are compared with
  // case, while the name lookup on the next line ignores it.
  EXPECT_FALSE(FStore->CheckPassword(number, Digest("s3cret!pW")));
  EXPECT_EQ(FStore->FindAccountByName("NEWUSER_1")->number, number);

  // The store holds neither the password nor its digest.
  const bool kept = FStore->WithDatabase([&](Database& db) {
    // The brackets around the OR are needed: AND binds tighter, and without them a match in the
    // salt of some other account would count too. COUNT(*) gives one row even when nothing
    // matches, so a single Step is enough.
    Statement row = db.Prepare(
        "SELECT COUNT(*) FROM accounts WHERE number = ? AND (password_hash IN (?, ?) OR "
        "password_salt IN (?, ?))");
    row.Bind(1, number).Bind(2, read.password).Bind(3, Digest(read.password));
    row.Bind(4, read.password).Bind(5, Digest(read.password));
    row.Step();
    return row.Int(0) != 0;
  });
  EXPECT_FALSE(kept);

  // The new account opens the lobby page with its digest.
  const auto hall = Get(HallPath(number, Digest(read.password)));
  ASSERT_TRUE(hall);
  EXPECT_EQ(hall->status, 200);
  // The greeting joins the nickname and the account number, which shows that the digest opened
  // this account's page and not merely some page.
  EXPECT_NE(hall->body.find("欢迎您，新用户（" + read.account + "）"), std::string::npos);
}

// Opening the address is the whole request: two GETs of the same address make two accounts, with
// different numbers and different passwords.
TEST_F(WebFixture, GuestPageMakesAGuestAccountAtOnceEachTimeItOpens) {
  StartWeb();
  const int64_t before = AccountCount();
  std::vector<ReadBack> guests;
  for (int i = 0; i < 2; ++i) {
    const auto reply = Get("/mini/register.html?kind=2&promotion=5");
    ASSERT_TRUE(reply);
    ASSERT_EQ(reply->status, 200);
    guests.push_back(ReadBackOf(reply->body));
    EXPECT_EQ(ElementText(reply->body, "Label2"), ElementText(reply->body, "LogonPassword"));
  }
  EXPECT_EQ(AccountCount(), before + 2);
  EXPECT_NE(guests[0].account, guests[1].account);
  EXPECT_NE(guests[0].password, guests[1].password);
  for (const ReadBack& guest : guests) {
    const int64_t number = std::stoll(guest.account);
    const std::optional<Account> account = FStore->FindAccount(number);
    ASSERT_TRUE(account);
    EXPECT_TRUE(account->guest);
    // A guest's nickname is built from the number, so it can be known only once the account has
    // one.
    EXPECT_EQ(account->nickname, "游客" + guest.account);
    EXPECT_GE(guest.password.size(), 8u);
    EXPECT_TRUE(FStore->CheckPassword(number, Digest(guest.password)));
  }
}

// Each row but the last breaks one field and keeps the others valid, so the expected words tell
// which rule refused it. Names of 3 and 17 characters fail, as do nicknames of 1 and 11 and
// passwords of 5 and 17. The last row has neither nickname nor passwords and still gets the
// nickname message: a missing field counts as empty, and the nickname is checked before the
// password.
TEST_F(WebFixture, RegistrationRefusesBadFieldsAndMakesNoAccount) {
  StartWeb();
  const int64_t before = AccountCount();
  // 300 letters, far over the limit that the row with eleven characters only just passes.
  const std::string longNickname(100 * 3, 'x');
  const struct {
    httplib::Params form;
    const char* says;
  } cases[] = {
      {Form("abc", "昵称", "password1", "password1"), "帐号须为"},
      {Form(std::string(17, 'a'), "昵称", "password1", "password1"), "帐号须为"},
      {Form("1234567", "昵称", "password1", "password1"), "以字母开头"},
      {Form("用户名字", "昵称", "password1", "password1"), "帐号须为"},
      {Form("us er", "昵称", "password1", "password1"), "帐号须为"},
      {Form("a'; DROP TABLE accounts;--", "昵称", "password1", "password1"), "帐号须为"},
      {Form("x' OR '1'='1", "昵称", "password1", "password1"), "帐号须为"},
      {Form(std::string(5000, 'a'), "昵称", "password1", "password1"), "帐号须为"},
      {Form("alice", "昵称", "password1", "password1"), "已被注册"},
      {Form("ALICE", "昵称", "password1", "password1"), "已被注册"},
      {Form("gooduser", "", "password1", "password1"), "请填写昵称"},
      {Form("gooduser", "一二三四五六七八九十一", "password1", "password1"), "昵称长度"},
      {Form("gooduser", longNickname, "password1", "password1"), "昵称长度"},
      {Form("gooduser", "x", "password1", "password1"), "昵称长度"},
      {Form("gooduser", "<script>alert(1)</script>", "password1", "password1"), "昵称不能"},
      {Form("gooduser", "a\tb", "password1", "password1"), "昵称不能"},
      {Form("gooduser", "坏\xFF", "password1", "password1"), "昵称不能"},
      {Form("gooduser", " 空格", "password1", "password1"), "首尾"},
      {Form("gooduser", "好人", "12345", "12345"), "密码须为"},
      {Form("gooduser", "好人", std::string(17, 'p'), std::string(17, 'p')), "密码须为"},
      {Form("gooduser", "好人", "pass word", "pass word"), "密码须为"},
      {Form("gooduser", "好人", "密码密码密码", "密码密码密码"), "密码须为"},
      {Form("gooduser", "好人", "password1", "password2"), "不一致"},
      {{{"name", "gooduser"}}, "请填写昵称"},
  };
  // A refusal is an ordinary page with status 200 and an error paragraph, so the status alone
  // can't tell it from success. The search for a script tag covers the row whose nickname is one:
  // typed text must not come back as markup.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    const auto reply = PostForm(kRegisterPath, c.form);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);
    EXPECT_NE(reply->body.find("<p class=\"error\">"), std::string::npos);
    EXPECT_NE(reply->body.find(c.says), std::string::npos);
    EXPECT_EQ(ReadBackOf(reply->body).account, "");
    EXPECT_EQ(reply->body.find("<script"), std::string::npos);
  }
  EXPECT_EQ(AccountCount(), before);
  // Many rows use this valid name with another field wrong; it must still be free afterwards.
  EXPECT_FALSE(FStore->FindAccountByName("gooduser"));
}

// The quote in the name would end the value attribute if it were not escaped. The password is left
// out of the page altogether, and a name of 5000 characters comes back as an empty value instead
// of being repeated.
TEST_F(WebFixture, ARefusedFormShowsTheTypedNameEscapedAndNeverThePassword) {
  StartWeb();
  const auto reply =
      PostForm(kRegisterPath, Form("good\"user", "好\"人", "topsecret", "topsecret"));
  ASSERT_TRUE(reply);
  EXPECT_NE(reply->body.find("value=\"good&quot;user\""), std::string::npos);
  EXPECT_EQ(reply->body.find("topsecret"), std::string::npos);
  const auto longName =
      PostForm(kRegisterPath, Form(std::string(5000, 'n'), "好人", "topsecret", "topsecret"));
  ASSERT_TRUE(longName);
  EXPECT_NE(longName->body.find("name=\"name\" maxlength=\"16\" value=\"\""), std::string::npos);
}

// Both numbers must be valid as a whole: "1e3" and "2 OR 1=1" begin with digits and are refused
// all the same, and 99999999999 doesn't fit in 32 bits. The rows with a good kind=2 would make a
// guest if promotion were not checked first, which the count at the end would show.
TEST_F(WebFixture, RegistrationAddressesWithBadKindOrPromotionAreRefused) {
  StartWeb();
  const int64_t before = AccountCount();
  for (const char* query :
       {"kind=1&promotion=0", "kind=3&promotion=0", "kind=abc&promotion=0", "kind=-2&promotion=0",
        "promotion=0", "kind=2&promotion=-1", "kind=2&promotion=1e3",
        "kind=2&promotion=99999999999", "kind=2%20OR%201%3D1&promotion=0"}) {
    SCOPED_TRACE(query);
    const auto reply = Get(std::string("/mini/register.html?") + query);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 400);
    EXPECT_NE(reply->body.find("参数错误"), std::string::npos);
  }
  EXPECT_EQ(AccountCount(), before);
  // Without a promotion number the page still opens.
  const auto plain = Get("/mini/register.html?kind=0");
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->status, 200);
}

namespace {
// A clock the test moves while the server's threads read it.
class SharedClock : public Clock {
 public:
  uint32_t Now() const override { return FNow.load(); }
  // Adds in one atomic step, so a server thread reads either the old time or the new one.
  void Advance(uint32_t ms) { FNow += ms; }

 private:
  std::atomic<uint32_t> FNow{5000};
};
}  // namespace

// Guests and registrations share one budget, here two accounts in 60000 ms. The first guest and
// "firstuser" use it up at time 5000, so the next guest and "seconduser" both get 429. At 64999
// the window is still closed, and at 65000, exactly 60000 ms later, it opens again.
TEST_F(WebFixture, OneAddressMakesOnlySoManyAccountsInAWindow) {
  SharedClock clock;
  web::WebOptions options;
  options.clock = &clock;
  options.accountsPerWindow = 2;
  options.accountWindowMs = 60000;
  StartWeb(options);
  const int64_t before = AccountCount();
  // Gives -1 when no reply came, so a lost connection fails the comparison instead of reading an
  // empty result.
  const auto status = [this](const httplib::Result& reply) { return reply ? reply->status : -1; };
  EXPECT_EQ(status(Get("/mini/register.html?kind=2&promotion=0")), 200);
  // A refused form takes nothing from the budget.
  EXPECT_EQ(status(PostForm(kRegisterPath, Form("x", "昵称", "password1", "password1"))), 200);
  EXPECT_EQ(status(PostForm(kRegisterPath, Form("firstuser", "一号", "password1", "password1"))),
            200);
  const auto refusedGuest = Get("/mini/register.html?kind=2&promotion=0");
  ASSERT_TRUE(refusedGuest);
  EXPECT_EQ(refusedGuest->status, 429);
  EXPECT_NE(refusedGuest->body.find("请稍后再试"), std::string::npos);
  EXPECT_EQ(ReadBackOf(refusedGuest->body).account, "");
  EXPECT_EQ(status(PostForm(kRegisterPath, Form("seconduser", "二号", "password1", "password1"))),
            429);
  // Only the two accepted requests count; neither the refused form nor the two 429 answers left an
  // account behind.
  EXPECT_EQ(AccountCount(), before + 2);

  clock.Advance(59999);
  EXPECT_EQ(status(Get("/mini/register.html?kind=2&promotion=0")), 429);
  clock.Advance(1);
  EXPECT_EQ(status(Get("/mini/register.html?kind=2&promotion=0")), 200);
  EXPECT_EQ(AccountCount(), before + 3);
}

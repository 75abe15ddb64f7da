// The lobby port over ENet: welcome, login and bank answers, bad input,
// floods and concurrent bank runs.

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <thread>

#include "common/digest.h"
#include "common/lobbymessages.h"
#include "common/version.h"
#include "common/wirecodec.h"
#include "lobbyclient.h"
#include "lobbyfixture.h"
#include "quillnet/quillnet.h"

namespace {

QString Digest(const QString& password) { return PasswordDigest(password); }

QByteArray Login(const QString& account, const QString& password) {
  return TLoginRequest::ForAccount(account, password, 1234, QString()).Encode();
}

QByteArray Bank(int32_t user, const QString& password, int16_t operation, int32_t amount) {
  TBankRequest request;
  request.UserNumber = user;
  request.PasswordDigest = Digest(password);
  request.Operation = operation;
  request.Amount = amount;
  return request.Encode();
}

// The result is empty when no answer came within the bound of Ask, so callers assert on it before
// they read a field. A refusal is still an answer: it arrives as a result with ErrorText set.
std::optional<TLoginResult> AskLogin(LobbyClient& client, const QByteArray& request) {
  const auto answer = client.Ask(request);
  if (!answer) return std::nullopt;
  return TLoginResult::Decode(answer->constData(), static_cast<size_t>(answer->size()));
}

std::optional<TBankResult> AskBank(LobbyClient& client, const QByteArray& request) {
  const auto answer = client.Ask(request);
  if (!answer) return std::nullopt;
  return TBankResult::Decode(answer->constData(), static_cast<size_t>(answer->size()));
}

// Polls for something another thread does, such as a log line written by the server. The condition
// is tried before the deadline is checked, so it runs at least once even with a bound of zero.
bool WaitUntil(const std::function<bool()>& condition, int boundMs = 10000) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::yield();
  }
  return true;
}

class LobbyTest : public LobbyFixture {
 protected:
  // The default budget of 100000 requests keeps the rate limit out of these tests. A test that
  // needs a small budget has to derive from LobbyFixture itself, because the server is already
  // running when the test body starts.
  void SetUp() override {
    LobbyFixture::SetUp();
    StartServer();
  }
};

}  // namespace

TEST_F(LobbyTest, TheHelloIsAnsweredWithTheRequiredVersion) {
  LobbyClient client;
  ASSERT_TRUE(client.Connect(Port()));
  TLobbyHello hello;
  hello.ServerPort = Port();
  hello.UserNumber = 10005;
  const auto answer = client.Ask(hello.Encode());
  ASSERT_TRUE(answer);
  EXPECT_EQ(wire::MessageIdentifier(answer->constData(), answer->size()), kLobbyWelcomeId);
  const auto welcome = TLobbyWelcome::Decode(answer->constData(), answer->size());
  ASSERT_TRUE(welcome);
  EXPECT_EQ(welcome->RequiredVersion, PackVersion(kRequiredVersion));
}

TEST_F(LobbyTest, LoginsByNumberAndByNameAreCheckedAgainstTheStore) {
  // An empty error means the login succeeds, and a refused login carries number 0. The name is
  // matched without regard to case or outer spaces. An unknown account and a wrong password give
  // the same text, and the locked account is reported as locked only when its password is right,
  // so the answers do not tell a guesser which accounts exist.
  struct Case {
    const char* account;
    const char* password;
    QString error;
    int32_t number;
  } cases[] = {
      {"10005", "alice123", {}, 10005},
      {"alice", "alice123", {}, 10005},
      {"  ALICE ", "alice123", {}, 10005},
      {"90001", "guest123", {}, 90001},
      {"424242", "alice123", logintext::kBadLogin, 0},
      {"nobody", "alice123", logintext::kBadLogin, 0},
      {"10005", "wrong", logintext::kBadLogin, 0},
      {"alice", "", logintext::kBadLogin, 0},
      {"locked", "locked123", logintext::kLockedAccount, 0},
      {"locked", "wrong", logintext::kBadLogin, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.account) + " / " + c.password);
    // A new client for each case keeps one login from affecting the session of the next.
    LobbyClient client;
    ASSERT_TRUE(client.Connect(Port()));
    const auto result = AskLogin(client, Login(QString::fromUtf8(c.account), c.password));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->ErrorText, c.error);
    EXPECT_EQ(result->UserNumber, c.number);
  }
}

TEST_F(LobbyTest, ASuccessfulLoginCarriesTheProfileAndTheRoomServers) {
  LobbyClient client;
  ASSERT_TRUE(client.Connect(Port()));
  // The expected profile is read from the store, so the test follows the stored account and does
  // not repeat most of its values.
  const Account bob = *FStore->FindAccountByName("bob");
  const auto result = AskLogin(client, Login("bob", "bob123"));
  ASSERT_TRUE(result);
  EXPECT_TRUE(result->ErrorText.isEmpty());
  EXPECT_EQ(result->UserNumber, bob.number);
  EXPECT_EQ(result->NickName.toStdString(), bob.nickname);
  EXPECT_EQ(result->Face, bob.face);
  EXPECT_EQ(result->Coins, bob.coins);
  EXPECT_EQ(result->Points, bob.points);
  EXPECT_EQ(result->Role, bob.role);
  EXPECT_EQ(result->VipKind, 1070);
  EXPECT_EQ(result->StarKind, 2016);
  EXPECT_EQ(result->NetKind, bob.netKind);
  // The size is asserted first because the lines below index the list. The two servers given to
  // LoginHandler by the fixture fill the first slots in order, and the slot after them stays
  // empty.
  ASSERT_EQ(result->RoomServers.size(), TLoginResult::kRoomServerSlots);
  EXPECT_EQ(result->RoomServers[0], "127.0.0.1,0");
  EXPECT_EQ(result->RoomServers[1], "10.1.1.1,1");
  EXPECT_TRUE(result->RoomServers[2].isEmpty());
}

TEST_F(LobbyTest, AChineseAccountNameLogsInByName) {
  NewAccount created;
  created.account.name = "小明";
  created.account.nickname = "明明";
  // The store takes the digest, while Login is given the plain password. Both must turn the same
  // non-ASCII text into the same digest for this login to pass.
  created.passwordDigest = Digest(QStringLiteral("密码一")).toStdString();
  const int64_t number = FStore->CreateAccount(created);
  LobbyClient client;
  ASSERT_TRUE(client.Connect(Port()));
  const auto result = AskLogin(client, Login(QStringLiteral("小明"), QStringLiteral("密码一")));
  ASSERT_TRUE(result);
  EXPECT_TRUE(result->ErrorText.isEmpty());
  EXPECT_EQ(result->UserNumber, number);
  EXPECT_EQ(result->NickName, QStringLiteral("明明"));
}

TEST_F(LobbyTest, TheBankQueriesDepositsAndWithdrawsAndRefusesWhatIsNotThere) {
  LobbyClient client;
  ASSERT_TRUE(client.Connect(Port()));
  // This snapshot is the base for all later sums. A deposit of 300 gives coins - 300 and bank +
  // 300; the withdrawal of 100 then leaves coins - 200 and bank + 200.
  const Account alice = *FStore->FindAccount(10005);
  const auto query = AskBank(client, Bank(10005, "alice123", kBankQuery, 0));
  ASSERT_TRUE(query);
  EXPECT_TRUE(query->ErrorText.isEmpty());
  EXPECT_EQ(query->Coins, alice.coins);
  EXPECT_EQ(query->BankCoins, alice.bankCoins);

  const auto deposit = AskBank(client, Bank(10005, "alice123", kBankDeposit, 300));
  ASSERT_TRUE(deposit);
  EXPECT_TRUE(deposit->ErrorText.isEmpty());
  EXPECT_EQ(deposit->Coins, alice.coins - 300);
  EXPECT_EQ(deposit->BankCoins, alice.bankCoins + 300);

  const auto withdrawal = AskBank(client, Bank(10005, "alice123", kBankWithdraw, 100));
  ASSERT_TRUE(withdrawal);
  EXPECT_EQ(withdrawal->Coins, alice.coins - 200);
  EXPECT_EQ(withdrawal->BankCoins, alice.bankCoins + 200);

  // The first two amounts are one coin beyond what is there after the moves above: the bank holds
  // alice.bankCoins + 200, so 201 more is too much, and the purse holds alice.coins - 200, so a
  // deposit of alice.coins - 199 is too much. The other rows break one rule at a time: amount,
  // operation, password or account.
  struct Refused {
    QByteArray request;
    QString text;
  } refused[] = {
      {Bank(10005, "alice123", kBankWithdraw, alice.bankCoins + 201),
       banktext::kNotEnoughBankCoins},
      {Bank(10005, "alice123", kBankDeposit, alice.coins - 199), banktext::kNotEnoughCoins},
      {Bank(10005, "alice123", kBankDeposit, 0), banktext::kBadAmount},
      {Bank(10005, "alice123", kBankWithdraw, -50), banktext::kBadAmount},
      {Bank(10005, "alice123", 7, 10), banktext::kUnknownOperation},
      {Bank(10005, "wrong", kBankWithdraw, 10), banktext::kBadLogin},
      {Bank(10005, "", kBankQuery, 0), banktext::kNoPassword},
      {Bank(424242, "alice123", kBankQuery, 0), banktext::kBadLogin},
      {Bank(10009, "locked123", kBankQuery, 0), banktext::kLockedAccount},
  };
  for (const Refused& r : refused) {
    SCOPED_TRACE(r.text.toStdString());
    const auto result = AskBank(client, r.request);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->ErrorText, r.text);
  }
  // The balance is read from the store again to show that none of the refused requests moved a
  // coin, whatever its answer said.
  const Account after = *FStore->FindAccount(10005);
  EXPECT_EQ(after.coins, alice.coins - 200);
  EXPECT_EQ(after.bankCoins, alice.bankCoins + 200);
}

TEST_F(LobbyTest, ConcurrentBankClientsEndWithAnExactBalance) {
  const Account start = *FStore->FindAccount(10006);
  // Six client threads add to these totals at once, so they are atomic. They record what the
  // server said it did, and the stored balance is checked against them at the end.
  std::atomic<int64_t> deposited{0}, withdrawn{0}, answered{0};
  auto run = [&](unsigned seed) {
    LobbyClient client;
    // A client that cannot connect or gets no answer just ends its run. The loss is noticed later,
    // because answered then stays below 240.
    if (!client.Connect(Port())) return;
    // Fixed seeds give each client the same amounts and operations in every run; only the way the
    // six clients interleave differs.
    std::mt19937 random(seed);
    std::uniform_int_distribution<int32_t> amount(1, 60000);
    for (int i = 0; i < 40; ++i) {
      const int32_t value = amount(random);
      const int16_t operation = random() % 2 ? kBankDeposit : kBankWithdraw;
      const auto result = AskBank(client, Bank(10006, "bob123", operation, value));
      if (!result) return;
      ++answered;
      // A refusal for lack of coins is a valid answer and is counted as one, but it must not enter
      // the totals because no coins moved.
      if (!result->ErrorText.isEmpty()) continue;
      (operation == kBankDeposit ? deposited : withdrawn) += value;
    }
  };
  std::vector<std::thread> clients;
  for (unsigned i = 0; i < 6; ++i) clients.emplace_back(run, i + 1);
  // The totals and the stored balance are final only after every client has finished.
  for (auto& client : clients) client.join();
  EXPECT_EQ(answered.load(), 6 * 40);
  EXPECT_GT(deposited.load(), 0);
  EXPECT_GT(withdrawn.load(), 0);
  const Account end = *FStore->FindAccount(10006);
  // If 500 were deposited and 200 withdrawn, coins would end 300 lower and bankCoins 300 higher. A
  // lost or doubled update under concurrency would break one of these two sums.
  EXPECT_EQ(end.coins, start.coins - deposited + withdrawn);
  EXPECT_EQ(end.bankCoins, start.bankCoins + deposited - withdrawn);
}

TEST_F(LobbyTest, ShortLongAndGarbledPacketsAreDroppedWithALogLine) {
  // The altered packets start from valid requests, so a single change is the reason for each drop:
  // here one byte too many at the end.
  QByteArray longLogin = Login("alice", "alice123");
  longLogin.append('\0');
  QByteArray garbled = Login("alice", "alice123");
  garbled[30] = static_cast<char>(200);  // the name's length byte beyond its field
  QByteArray oddKind = Login("alice", "alice123");
  oddKind[24] = 7;
  QByteArray unknown = Bank(10005, "alice123", kBankQuery, 0);
  unknown[4] = 0x0f;
  struct Case {
    const char* name;
    QByteArray bytes;
    bool withIdentifierByte;
  } cases[] = {
      {"no identifier", QByteArray("\x30\x20\x00", 3), true},
      {"short hello", TLobbyHello().Encode().left(17), true},
      {"long login", longLogin, true},
      {"huge packet", QByteArray(4000, 'x'), true},
      {"garbled text", garbled, true},
      {"unknown login kind", oddKind, true},
      {"unknown message", unknown, true},
      {"without the transport byte", TLobbyHello().Encode(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LobbyClient client;
    ASSERT_TRUE(client.Connect(Port()));
    // The log grows over all cases, so its length is noted before sending. Otherwise a drop logged
    // for an earlier case would satisfy this one.
    const size_t logBefore = LogLines().size();
    ASSERT_TRUE(c.withIdentifierByte ? client.Send(c.bytes) : client.SendRaw(c.bytes));
    // Answers come in order: the first one is the hello's, so the bad
    // packet got none, and the session still works.
    const auto answer = client.Ask(TLobbyHello().Encode());
    ASSERT_TRUE(answer);
    EXPECT_EQ(wire::MessageIdentifier(answer->constData(), answer->size()), kLobbyWelcomeId);
    const auto lines = LogLines();
    bool logged = false;
    // No polling is needed here: the answered hello was sent after the bad packet, so the server
    // had already dealt with that packet.
    for (size_t i = logBefore; i < lines.size(); ++i)
      logged = logged || lines[i].find("dropped") != std::string::npos;
    EXPECT_TRUE(logged);
  }
}

TEST_F(LobbyTest, StoppingEndsEverySessionWithTheClosingNotice) {
  LobbyClient client;
  ASSERT_TRUE(client.Connect(Port()));
  // The exchange proves that the session is fully set up on the server before it is stopped.
  ASSERT_TRUE(client.Ask(TLobbyHello().Encode()));
  FServer->Stop();
  ASSERT_TRUE(client.WaitForDisconnect());
  EXPECT_EQ(client.DisconnectValue(), kQuillnetDisconnectNotice);
}

TEST_F(LobbyTest, TheLogNeverCarriesAPasswordOrItsDigest) {
  const QString secret = QStringLiteral("plain-Secret-99");
  // The password is unusual text, so finding it in a log line cannot be chance.
  ASSERT_TRUE(FStore->SetPasswordDigest(10005, Digest(secret).toStdString()));
  const QString wrong = QStringLiteral("wrong-Guess-77");
  LobbyClient client;
  ASSERT_TRUE(client.Connect(Port()));
  // The right and the wrong password both go through login by number, login by name and the bank,
  // which covers the log lines of success and of refusal. Only the arrival of an answer is
  // asserted, since the wrong password is meant to be refused.
  for (const QString& password : {secret, wrong}) {
    ASSERT_TRUE(AskLogin(client, Login("10005", password)));
    ASSERT_TRUE(AskLogin(client, Login("alice", password)));
    ASSERT_TRUE(AskBank(client, Bank(10005, password, kBankDeposit, 5)));
    ASSERT_TRUE(AskBank(client, Bank(10005, password, kBankWithdraw, 5)));
  }
  const auto lines = LogLines();
  bool loginLogged = false;
  for (const std::string& line : lines) {
    SCOPED_TRACE(line);
    // At least one login line must be present; with an empty log the searches below would pass
    // without proving anything.
    loginLogged = loginLogged || line.find("login of 10005") != std::string::npos;
    for (const QString& password : {secret, wrong}) {
      EXPECT_EQ(line.find(password.toStdString()), std::string::npos);
      EXPECT_EQ(line.find(Digest(password).toStdString()), std::string::npos);
    }
  }
  EXPECT_TRUE(loginLogged);
}

// The server is not started in SetUp here, so the test can choose the request budget.
class LobbyFloodTest : public LobbyFixture {};

TEST_F(LobbyFloodTest, AFloodFromOnePeerLeavesOthersServed) {
  constexpr uint32_t kBurst = 20;
  constexpr int kFlood = 600;
  StartServer(kBurst, 10);  // the clock stands still: no refill during the test
  LobbyClient flooder;
  ASSERT_TRUE(flooder.Connect(Port()));
  const QByteArray guess = Login("10006", "guess");
  // The answers are not awaited, so the requests pile up at the server. With a burst of 20 and no
  // refill, 580 of the 600 are over budget.
  for (int i = 0; i < kFlood; ++i) ASSERT_TRUE(flooder.Send(guess));

  // This client shares the flooder's address but has a budget of its own, so its login must still
  // be answered.
  LobbyClient other;
  ASSERT_TRUE(other.Connect(Port()));
  const auto result = AskLogin(other, Login("alice", "alice123"));
  ASSERT_TRUE(result);
  EXPECT_TRUE(result->ErrorText.isEmpty());

  // Leaving after the flood is delivered: the server reports what it dropped.
  ASSERT_TRUE(flooder.DisconnectGracefully());
  const std::string expected =
      "0 dropped and " + std::to_string(kFlood - kBurst) + " over-budget packets";
  // The server thread writes this line when it handles the disconnect, which may be after the
  // client saw it acknowledged, so the log is polled.
  EXPECT_TRUE(WaitUntil([&] {
    for (const std::string& line : LogLines())
      if (line.find(expected) != std::string::npos) return true;
    return false;
  }));
}

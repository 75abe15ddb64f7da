/*
 * Tests TBankClient against a socket session in memory and a view that records what it is shown.
 * Refresh opens a connection, its success triggers a balance query, and Confirm turns the view's
 * text and operation into a request. A test plays the server by delivering callbacks, which run at
 * once and end as calls on the view. The fixture owns socket, view and client, so a test reads the
 * effect of one step before it makes the next.
 */
#include "lobby/bankclient.h"

#include <gtest/gtest.h>

#include "common/digest.h"
#include "common/lobbymessages.h"
#include "lobby/fakequillnet.h"

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

const QString kConnected = U("恭喜你，与服务器连接成功");
const QString kTimeout = U("与服务器连接超时！请检查网络状况！");
const QString kDone = U("您请求的操作已经成功完成！");
const QString kBadAmount = U("您输入的金币数量不正确，请重新输入！");

class RecordingBankView : public IBankView {
 public:
  QString AmountText() const override { return Amount; }
  QString PasswordText() const override { return Password; }
  int OperationIndex() const override { return Operation; }
  void SetStatus(const QString& text) override { Status = text; }
  void SetCoins(int32_t carried, int32_t inBank) override {
    Carried = carried;
    InBank = inBank;
  }
  void SetInputsEnabled(bool enabled) override { InputsEnabled = enabled; }
  void ClearAmount() override { Amount.clear(); }
  void SetConfirmCaption(const QString& caption) override { ConfirmCaption = caption; }

  QString Amount;
  QString Password;
  int Operation = 0;
  QString Status;
  // Starts at -1, a balance no reply here carries, so a test can tell that SetCoins was not
  // called.
  int32_t Carried = -1;
  int32_t InBank = -1;
  bool InputsEnabled = true;
  QString ConfirmCaption;
};

class BankClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Bank = std::make_unique<TBankClient>(&Socket, View);
    Bank->SetServer(700123, "10.0.0.5", 7400);
  }

  void Connect() {
    Bank->Refresh();
    ASSERT_TRUE(Socket.DeliverConnect(0));
  }

  // Decodes the newest packet. One must have been sent already, because last() needs a list that
  // is not empty. A packet that does not decode gives a default request, which keeps the helper
  // from failing on an empty optional.
  TBankRequest LastRequest() const {
    const QByteArray& bytes = Socket.Sent.last();
    EXPECT_EQ(bytes.size(), 64);
    return TBankRequest::Decode(bytes.constData(), bytes.size()).value_or(TBankRequest{});
  }

  TFakeQuillnet Socket;
  RecordingBankView View;
  // Declared last and so destroyed first, while the socket and view it was given still exist.
  std::unique_ptr<TBankClient> Bank;
};

TEST_F(BankClientTest, RefreshDisablesTheBoxesAndConnectsAfresh) {
  Bank->Refresh();
  EXPECT_FALSE(View.InputsEnabled);
  // Even the first Refresh closes before it connects, with notify 0.
  EXPECT_EQ(Socket.Closes, QList<int32_t>{0});
  ASSERT_EQ(Socket.Connects.size(), 1);
  EXPECT_EQ(Socket.Connects[0], std::make_pair(QString("10.0.0.5"), uint16_t{7400}));
}

TEST_F(BankClientTest, AConnectionAsksForTheBalancesAndEnablesTheBoxes) {
  // Text that Confirm would refuse: the query must leave the box alone and send 0.
  View.Amount = "abc";
  Connect();
  EXPECT_EQ(View.Status, kConnected);
  EXPECT_TRUE(View.InputsEnabled);
  ASSERT_EQ(Socket.Sent.size(), 1);
  const TBankRequest query = LastRequest();
  EXPECT_EQ(query.UserNumber, 700123);
  EXPECT_EQ(query.Operation, kBankQuery);
  EXPECT_EQ(query.Amount, 0);
  // The password box is usually empty at that moment.
  EXPECT_EQ(query.PasswordDigest, "d47674ac2c7e54972b55dccb0338e717");
}

TEST_F(BankClientTest, AFailedConnectionLeavesTheBoxesDisabled) {
  Bank->Refresh();
  Socket.DeliverConnect(1);
  EXPECT_EQ(View.Status, kTimeout);
  EXPECT_FALSE(View.InputsEnabled);
  EXPECT_TRUE(Socket.Sent.isEmpty());
}

TEST_F(BankClientTest, AnAttemptThatCannotStartShowsTheTimeOut) {
  // Connect returns 0 for this host and no callback follows, so Refresh itself has to show the
  // time-out.
  Socket.Unstartable = {"10.0.0.5"};
  Bank->Refresh();
  EXPECT_EQ(View.Status, kTimeout);
  EXPECT_FALSE(View.InputsEnabled);
}

TEST_F(BankClientTest, ConfirmSendsTheChosenOperationWithTheAmountAndPasswordDigest) {
  Connect();
  // Index 0 means deposit and 1 withdraw. The last case has spaces to strip and the largest
  // int32_t, 2147483647, which is still accepted.
  struct Case {
    int index;
    const char* amount;
    int16_t operation;
    int32_t sent;
  } cases[] = {{0, "50", kBankDeposit, 50},
               {1, "50", kBankWithdraw, 50},
               {1, " 2147483647 ", kBankWithdraw, 2147483647}};
  for (const Case& c : cases) {
    View.Operation = c.index;
    View.Amount = c.amount;
    View.Password = U("银行密码");
    Bank->Confirm();
    const TBankRequest request = LastRequest();
    EXPECT_EQ(request.Operation, c.operation) << c.amount;
    EXPECT_EQ(request.Amount, c.sent) << c.amount;
    EXPECT_EQ(request.UserNumber, 700123);
    EXPECT_EQ(request.PasswordDigest, PasswordDigest(U("银行密码")));
  }
  // The balance query made on connecting plus three confirmations.
  EXPECT_EQ(Socket.Sent.size(), 4);
}

TEST_F(BankClientTest, AnAmountThatIsNoPositiveNumberIsRefusedHere) {
  Connect();
  const int sentBefore = Socket.Sent.size();
  // Zero, a negative, letters, nothing, a trailing letter, and 99999999999, which exceeds the
  // int32_t maximum of 2147483647.
  for (const char* amount : {"0", "-5", "abc", "", "12x", "99999999999"}) {
    View.Amount = amount;
    View.Status.clear();
    View.Operation = 1;
    Bank->Confirm();
    EXPECT_EQ(View.Status, kBadAmount) << amount;
    EXPECT_TRUE(View.Amount.isEmpty()) << amount;
  }
  EXPECT_EQ(Socket.Sent.size(), sentBefore);
}

TEST_F(BankClientTest, TheConfirmButtonNamesTheOperation) {
  Bank->OperationChanged(1);
  EXPECT_EQ(View.ConfirmCaption, U("确定取出"));
  Bank->OperationChanged(0);
  EXPECT_EQ(View.ConfirmCaption, U("确定存入"));
}

TEST_F(BankClientTest, RepliesShowTheBalancesOrTheServersText) {
  Connect();
  TBankResult refused;
  refused.ErrorText = U("银行密码错误");
  // A reply with an error text must not move the balances: Carried stays -1 although Coins is 1.
  refused.Coins = 1;
  Socket.DeliverReceive(refused.Encode());
  EXPECT_EQ(View.Status, refused.ErrorText);
  EXPECT_EQ(View.Carried, -1);

  TBankResult done;
  done.Coins = 900;
  done.BankCoins = 100;
  Socket.DeliverReceive(done.Encode());
  EXPECT_EQ(View.Status, kDone);
  EXPECT_EQ(View.Carried, 900);
  EXPECT_EQ(View.InBank, 100);
}

TEST_F(BankClientTest, ShortGarbledAndForeignRepliesAreIgnored) {
  Connect();
  View.Status = "unchanged";
  TBankResult result;
  result.Coins = 5;
  QByteArray garbled = result.Encode();
  // Keeps the full length and changes one byte, so a length check alone would let this packet
  // through.
  garbled[24] = static_cast<char>(101);
  TLoginResult foreign;
  foreign.ErrorText = "not for the bank";
  for (const QByteArray& packet :
       {result.Encode().left(132), result.Encode().left(6), garbled, foreign.Encode()})
    Socket.DeliverReceive(packet);
  EXPECT_EQ(View.Status, "unchanged");
  EXPECT_EQ(View.Carried, -1);
}

TEST_F(BankClientTest, RefreshAfterADisconnectOpensANewSessionAndAsksAgain) {
  Connect();
  Socket.DeliverClose(1);
  Bank->Refresh();
  EXPECT_EQ(Socket.Connects.size(), 2);
  Socket.DeliverConnect(0);
  ASSERT_EQ(Socket.Sent.size(), 2);
  EXPECT_EQ(LastRequest().Operation, kBankQuery);
}

TEST_F(BankClientTest, AReplyUnderWayNeverReachesAClosedWindow) {
  Connect();
  EXPECT_EQ(Socket.References, 1);
  // Destroying the client must close the session, detach its sink and give back its reference; a
  // late reply then finds no sink and DeliverReceive returns false.
  Bank.reset();
  EXPECT_EQ(Socket.Closes.last(), 0);
  EXPECT_EQ(Socket.Sink, nullptr);
  EXPECT_EQ(Socket.References, 0);
  TBankResult late;
  late.Coins = 77;
  EXPECT_FALSE(Socket.DeliverReceive(late.Encode()));
}

TEST(BankClientWithoutSocket, NothingIsSentAndTheTimeOutIsShown) {
  RecordingBankView view;
  TBankClient bank(nullptr, view);
  bank.SetServer(1, "10.0.0.5", 7400);
  bank.Refresh();
  EXPECT_EQ(view.Status, kTimeout);
  // A valid amount, so Confirm gets past its own check and meets the null socket.
  view.Amount = "5";
  bank.Confirm();
  EXPECT_FALSE(bank.SendBankRequest(kBankQuery));
}

}  // namespace

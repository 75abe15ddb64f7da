/*
 * Turns the contents of the bank window into requests and the server's replies into status texts
 * and balances. SetServer must come before Refresh, since Refresh connects with the stored host
 * and port. OnConnect then sends the balance query by itself, while deposits and withdrawals start
 * at Confirm, and all of them go out through SendBankRequest. OnReceive handles the replies to all
 * three alike.
 */
#include "lobby/bankclient.h"

#include "common/digest.h"
#include "common/lobbymessages.h"
#include "common/wirecodec.h"

namespace {

const char kConnectedText[] = "恭喜你，与服务器连接成功";
const char kTimeoutText[] = "与服务器连接超时！请检查网络状况！";
const char kDoneText[] = "您请求的操作已经成功完成！";
const char kBadAmountText[] = "您输入的金币数量不正确，请重新输入！";
const char kConfirmDeposit[] = "确定存入";
const char kConfirmWithdraw[] = "确定取出";

constexpr int kWithdrawIndex = 1;

// Confirm and SendBankRequest both read the amount box through this, so they agree on what counts
// as a number; blanks around it are ignored.
std::optional<int32_t> AmountNumber(const QString& text) { return DecimalNumber(text.trimmed()); }

}  // namespace

TBankClient::TBankClient(IQuillnet* socket, IBankView& view) : FSocket(socket), FView(view) {
  if (!FSocket) return;
  FSocket->AddRef();
  FSocket->SetSink(this);
}

TBankClient::~TBankClient() {
  if (!FSocket) return;
  // The reference is given back last, because closing and clearing the sink still need the session
  // object.
  FSocket->Close(0);
  FSocket->SetSink(nullptr);
  FSocket->Release();
}

int32_t TBankClient::QueryInterface(const QuillnetGuid& iid, void** object) {
  if (!object) return kQuillnetNullPointer;
  if (iid == IID_IQuillnetSink || iid == IID_IQuillnetUnknown) {
    *object = static_cast<IQuillnetSink*>(this);
    // The pointer handed out counts as a reference, which the receiver has to give back with
    // Release.
    AddRef();
    return kQuillnetOk;
  }
  *object = nullptr;
  return kQuillnetNoInterface;
}

void TBankClient::SetServer(int32_t userNumber, const QString& host, uint16_t port) {
  FUserNumber = userNumber;
  FHost = host;
  FPort = port;
}

void TBankClient::Refresh() {
  // The boxes come back only in OnConnect with result 0, so after a failed connection they stay
  // disabled until a later Refresh succeeds.
  FView.SetInputsEnabled(false);
  if (!FSocket) {
    FView.SetStatus(QString::fromUtf8(kTimeoutText));
    return;
  }
  FSocket->Close(0);
  if (!FSocket->Connect(FHost.toLatin1().constData(), FPort))
    FView.SetStatus(QString::fromUtf8(kTimeoutText));
}

void TBankClient::Confirm() {
  const std::optional<int32_t> amount = AmountNumber(FView.AmountText());
  // Text that is no number, "0" and "-5" all end here, before anything is sent.
  if (!amount || *amount <= 0) {
    FView.SetStatus(QString::fromUtf8(kBadAmountText));
    FView.ClearAmount();
    return;
  }
  SendBankRequest(FView.OperationIndex() == kWithdrawIndex ? kBankWithdraw : kBankDeposit);
}

void TBankClient::OperationChanged(int index) {
  FView.SetConfirmCaption(QString::fromUtf8(index == 0 ? kConfirmDeposit : kConfirmWithdraw));
}

bool TBankClient::SendBankRequest(int16_t operation) {
  if (!FSocket) return false;
  TBankRequest request;
  request.UserNumber = FUserNumber;
  request.PasswordDigest = PasswordDigest(FView.PasswordText());
  request.Operation = operation;
  // The balance query also passes here, usually with an empty box, and then carries the amount 0.
  request.Amount = AmountNumber(FView.AmountText()).value_or(0);
  const QByteArray bytes = request.Encode();
  return FSocket->Send(bytes.constData(), static_cast<uint16_t>(bytes.size()));
}

int32_t TBankClient::OnConnect(int32_t result, int32_t, IQuillnet*) {
  if (result != 0) {
    FView.SetStatus(QString::fromUtf8(kTimeoutText));
    return 0;
  }
  FView.SetStatus(QString::fromUtf8(kConnectedText));
  SendBankRequest(kBankQuery);
  FView.SetInputsEnabled(true);
  return 0;
}

int32_t TBankClient::OnReceive(const void* data, uint16_t len, IQuillnet*) {
  if (wire::MessageIdentifier(data, len) != kBankResultId) return 0;
  const std::optional<TBankResult> result = TBankResult::Decode(data, len);
  if (!result) return 0;
  // A refusal brings the server's own text; the balances on show stay as they were.
  if (!result->ErrorText.isEmpty()) {
    FView.SetStatus(result->ErrorText);
    return 0;
  }
  FView.SetCoins(result->Coins, result->BankCoins);
  FView.SetStatus(QString::fromUtf8(kDoneText));
  return 0;
}

int32_t TBankClient::OnClose(IQuillnet*, int32_t) { return 0; }

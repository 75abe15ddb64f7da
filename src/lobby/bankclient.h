#pragma once
// The personal bank window's dialogue with the bank server: each refresh
// opens a session of its own and asks for the balances; a confirmed amount
// is deposited or withdrawn. The window owns this object (and the socket
// library's loader) and shows what it is told through IBankView.
//
// The session object is borrowed with a reference of its own; destroy this
// object before the loader unloads. Destruction closes the session without
// notice and gives the sink up, so a reply still under way never reaches a
// closed window.

#include <QString>
#include <atomic>
#include <cstdint>

#include "quillnet/quillnet.h"

class IBankView {
 public:
  virtual ~IBankView() = default;

  virtual QString AmountText() const = 0;
  virtual QString PasswordText() const = 0;
  // 0 deposit, 1 withdraw.
  virtual int OperationIndex() const = 0;

  virtual void SetStatus(const QString& text) = 0;
  virtual void SetCoins(int32_t carried, int32_t inBank) = 0;
  // The amount and the password boxes.
  virtual void SetInputsEnabled(bool enabled) = 0;
  virtual void ClearAmount() = 0;
  virtual void SetConfirmCaption(const QString& caption) = 0;
};

class TBankClient : public IQuillnetSink {
 public:
  // Socket may be null (the library is missing): nothing is ever sent then.
  TBankClient(IQuillnet* socket, IBankView& view);
  ~TBankClient();
  TBankClient(const TBankClient&) = delete;
  TBankClient& operator=(const TBankClient&) = delete;

  void SetServer(int32_t userNumber, const QString& host, uint16_t port);
  // Disables the boxes, ends the session so far and connects again; the
  // balances are asked for once connected.
  void Refresh();
  // The confirm button: an amount above 0 is deposited or withdrawn as the
  // operation list says; any other amount is refused here.
  void Confirm();
  // The operation list's selection changed.
  void OperationChanged(int index);
  // Sends a request with the user number, the digest of the password box,
  // Operation and the amount box as a number (0 when it is none).
  bool SendBankRequest(int16_t operation);

  int32_t OnConnect(int32_t result, int32_t reserved, IQuillnet* socket) override;
  int32_t OnReceive(const void* data, uint16_t len, IQuillnet* socket) override;
  int32_t OnClose(IQuillnet* socket, int32_t flag) override;

  // Reference counting of an object its window owns: never deletes.
  int32_t QueryInterface(const QuillnetGuid& iid, void** object) override;
  uint32_t AddRef() override { return ++FReferences; }
  uint32_t Release() override { return --FReferences; }

 private:
  IQuillnet* FSocket;
  IBankView& FView;
  std::atomic<uint32_t> FReferences{0};

  int32_t FUserNumber = 0;
  QString FHost;
  uint16_t FPort = 0;
};

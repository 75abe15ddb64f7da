#pragma once
// Turns one message from a client of the lobby port into the answer: the
// hello, the login and the bank request are answered; anything else, and
// any packet that does not have exactly its message's size or does not
// decode, is refused with the reason for the log.

#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <string>

#include "service/bank/bankhandler.h"
#include "service/lobby/loginhandler.h"

struct DispatchOutcome {
  QByteArray answer;    // empty when refused
  std::string refusal;  // why, for the log
  // The session proved an account: a login or a bank request succeeded.
  bool proven = false;
};

class LobbyDispatcher {
 public:
  LobbyDispatcher(const LoginHandler& login, const BankHandler& bank)
      : FLogin(login), FBank(bank) {}

  // Message is the payload after the transport's identifier byte; address
  // is the sender's IPv4 address in network byte order.
  DispatchOutcome Answer(const uint8_t* message, size_t size, int32_t sessionValue,
                         uint32_t address = 0) const;

 private:
  const LoginHandler& FLogin;
  const BankHandler& FBank;
};

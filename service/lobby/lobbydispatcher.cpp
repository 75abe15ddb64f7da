/*
 * Takes a payload's identifier, checks the size against the layout that identifier allows, decodes
 * it and passes the request to the login or bank handler. Because the checks come in that order, a
 * handler sees only a decoded request of the right size. A refusal leaves the answer empty and
 * carries a reason, while a failed login or bank request is still an answer, with its error text
 * inside.
 */
#include "service/lobby/lobbydispatcher.h"

#include "common/wirecodec.h"

namespace {

DispatchOutcome Refuse(std::string reason) { return {QByteArray(), std::move(reason)}; }

// The requests have fixed layouts: a packet of another size is not one.
bool SizeFits(size_t size, size_t expected, std::string& reason) {
  if (size == expected) return true;
  reason = (size < expected ? "short" : "long") + std::string(" packet of ") +
           std::to_string(size) + " bytes where " + std::to_string(expected) + " belong";
  return false;
}

}  // namespace

DispatchOutcome LobbyDispatcher::Answer(const uint8_t* message, size_t size, int32_t sessionValue,
                                        uint32_t address) const {
  const std::optional<int32_t> identifier = wire::MessageIdentifier(message, size);
  if (!identifier) return Refuse("short packet of " + std::to_string(size) + " bytes");
  std::string reason;
  switch (*identifier) {
    case kLobbyHelloId: {
      if (!SizeFits(size, TLobbyHello::kSize, reason)) return Refuse(reason);
      const auto hello = TLobbyHello::Decode(message, size);
      if (!hello) return Refuse("garbled hello");
      // A hello leaves proven false, so greeting the service does not stop the session's deadline.
      return {FLogin.Welcome(*hello, sessionValue).Encode(), {}};
    }
    case kLoginRequestId: {
      if (!SizeFits(size, TLoginRequest::kSize, reason)) return Refuse(reason);
      auto request = TLoginRequest::Decode(message, size);
      if (!request) return Refuse("garbled login request");
      // Only the digest proves a login; the plain password goes no further.
      request->Password.fill(QChar(u'\0'));
      request->Password.clear();
      // Checked here because LoginHandler::FindAccount treats whatever is not a login by name as a
      // login by number.
      if (request->LoginKind != kLoginByNumber && request->LoginKind != kLoginByName)
        return Refuse("login request of unknown kind " + std::to_string(request->LoginKind));
      const TLoginResult result = FLogin.Login(*request, address);
      // An empty error text is what counts as proof: a wrong password is answered, yet the session
      // stays unproven.
      return {result.Encode(), {}, result.ErrorText.isEmpty()};
    }
    case kBankRequestId: {
      if (!SizeFits(size, TBankRequest::kSize, reason)) return Refuse(reason);
      const auto request = TBankRequest::Decode(message, size);
      if (!request) return Refuse("garbled bank request");
      const TBankResult result = FBank.Handle(*request, address);
      return {result.Encode(), {}, result.ErrorText.isEmpty()};
    }
    default:
      return Refuse("unknown message " + std::to_string(*identifier));
  }
}

#pragma once
// The registration page: its form and the page that hands a new account to
// the client. The client's registration window reads the account from the
// elements "Label1" and "Account" and the password from "Label2" and
// "LogonPassword" (inner text; the later element found wins), so the
// result page carries both pairs with the same values.

#include <string>

#include "service/web/accountmaker.h"
#include "service/web/registrationform.h"

namespace web {

// The form. `action` is the address it posts to; `problem` (may be empty)
// is shown above it; the name and nickname typed before are filled in
// again, the passwords never.
std::string RegistrationFormHtml(const std::string& action, const RegistrationInput& typed,
                                 const std::string& problem);

// The page of a new registered account.
std::string RegisteredPageHtml(const MadeAccount& account);

// The page of a new guest account.
std::string GuestPageHtml(const MadeAccount& account);

// A page that could not be served: a title and the reason.
std::string ProblemPageHtml(const std::string& title, const std::string& reason);

}  // namespace web

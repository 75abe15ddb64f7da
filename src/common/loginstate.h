#pragma once
// What the lobby's login leaves for the whole program: the logged-in
// account text and the user's network carrier kind from the login result.
// Rooms and panels read them; only the login writes them.

#include <QString>
#include <cstdint>

// The account as it was typed or given (set when a login completes).
QString& LoginAccount();
// 0 for the first carrier; rooms pick a relay's second address otherwise.
int16_t& NetKind();

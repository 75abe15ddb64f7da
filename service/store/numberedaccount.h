#pragma once
// An account whose nickname carries its own number (a guest is "游客" and
// the number the store gives it), written in one transaction: the row is
// there whole or not at all, whatever stops the service in between.

#include <cstdint>
#include <functional>
#include <string>

#include "service/store/store.h"

// The new account's number. NicknameOf turns that number into the
// nickname; a throw from it, like any store fault, leaves no row behind.
int64_t CreateNumberedAccount(Store& store, const NewAccount& account,
                              const std::function<std::string(int64_t number)>& nicknameOf);

/*
 * Each accessor hands out a reference to one function-local static, created on first call.
 */
#include "common/loginstate.h"

QString& LoginAccount() {
  static QString account;
  return account;
}

int16_t& NetKind() {
  static int16_t netKind = 0;
  return netKind;
}

#pragma once
// The password digest the lobby, the bank and the rooms are given in place
// of a password.

#include <QString>

// MD5 of the text's GBK bytes as 32 lower-case hexadecimal digits.
QString PasswordDigest(const QString& text);

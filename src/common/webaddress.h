#pragma once
// The 16 web addresses of the service. Indexes 0 to 2 are the three base
// addresses; the others are a base address followed by a path the program
// keeps enciphered and deciphers at each call. Some addresses are printf
// formats their callers fill in:
//    3  lobby page         user number (%d), password digest (%s)
//    6  registration page  page kind (%d), promotion number (%d)
//   11  room search page   search text (%s), user number (%d), password digest (%s)

#include <QString>

struct ProgramSettings;

// Empty for an index outside 0..15 and for a path that does not decipher
// with the settings' key.
QString WebAddress(int index, const ProgramSettings& settings);

// The same with the settings of the program folder (AppPath).
QString WebAddress(int index);

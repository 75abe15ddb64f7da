#pragma once
// Four-part version numbers: packing them into the 32-bit form the lobby
// server announces, and the version compiled into a program file.

#include <QString>
#include <cstdint>

// part0 << 24 | part1 << 16 | part2 << 8 | part3, the parts not limited to
// 8 bits. A text without four number parts writes the text and an error
// line to the file log and gives 0.
uint32_t PackVersion(const QString& text);

// The version compiled into a program file or library of ours ("1.0.0.1"):
// every deliverable carries the marker "VeloraFileVersion=" followed by its
// version. Empty when the file cannot be read or carries none.
QString FileVersionText(const QString& fileName);

// The version of this build.
QString CurrentFileVersion();

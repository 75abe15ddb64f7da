#pragma once
// The two logs of the program.

#include <QString>

// Writes Line and a line end to standard output, but only while a file
// named "Debug.txt" exists in the current directory (checked at each call).
void DebugLog(const QString& line);

// Appends "[<date time>] <message>" and CR LF to Log/<month>-<day>.log in
// the program folder (AppPath), creating the folder; shared with other
// writers so whole lines follow each other. Never raises.
void WriteLog(const QString& message);

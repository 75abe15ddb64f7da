#pragma once

#include <QString>

// Opens the address in the system's browser through the shell service; the
// result is not checked (a failure shows nothing).
void OpenInBrowser(const QString& url);

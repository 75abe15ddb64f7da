/*
 * Passes the address unchanged to the shell service's OpenUrl.
 */
#include "app/browser.h"

#include "app/shell.h"

void OpenInBrowser(const QString& url) { Shell().OpenUrl(url); }

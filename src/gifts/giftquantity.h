#pragma once
// How the gift windows read what the user typed: quantities, amounts and
// confirmation numbers, and the entries their quantity boxes offer.

#include <QString>
#include <QStringList>

// The gift panel's quantity box; an entry may name its number, as in
// "520(我爱你)".
extern const QStringList kPanelQuantityEntries;
// The quantity boxes of the gift forms.
extern const QStringList kFormQuantityEntries;

// A decimal number; surrounding blanks allowed, anything else (letters,
// blanks between digits, a number beyond 32 bits) gives fallback.
int NumberOr(const QString& text, int fallback);

// The gift panel's quantity: the part before the first "(" when there is
// one, read as a number; not a number gives 1.
int PanelQuantity(const QString& text);

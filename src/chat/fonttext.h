#pragma once
// The font text: how a font choice is stored in the user's settings, one
// line of six comma-separated fields - name, size in points, colour (the
// TColor value $00BBGGRR in decimal), bold, italic, underline ("1"/"0").
// "宋体,9,0,0,0,0" is the everyday default.

#include <QFlags>
#include <QFont>
#include <QString>
#include <optional>

enum class TFontStyle { Bold = 1, Italic = 2, Underline = 4 };
Q_DECLARE_FLAGS(TFontStyles, TFontStyle)
Q_DECLARE_OPERATORS_FOR_FLAGS(TFontStyles)

struct TChatFont {
  QString Name;      // empty: no name chosen
  int Size = 0;      // points; 0: no size chosen
  qint32 Color = 0;  // TColor, $00BBGGRR
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;

  TFontStyles Styles() const;
  bool operator==(const TChatFont&) const = default;
};

// The font of a font text, or nothing when the text is not one: fewer than
// six fields, a size or colour that is no number, a size outside 1..72 or a
// style flag that is no number. A flag is on exactly when its number is 1.
std::optional<TChatFont> ParseFontText(const QString& fontText);

// The font text of a font: a missing name is written as "宋体" and a size
// of 0 as 9.
QString FormatFontText(const TChatFont& font);

// The font's name, size and style as a Qt font (colour is not part of one).
QFont ToQFont(const TChatFont& font);

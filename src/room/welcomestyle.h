#pragma once
// The room greeting keeps its font after a marker:
//   <greeting>{style}font:bold 12pt <font name>;color:#rrggbb
// These are the rules that write and read that text; the room settings
// form shows and edits the pieces.

#include <QString>
#include <QtGlobal>

// Shape numbers are the indexes of the shape list: regular, bold, italic.
struct TWelcomeStyle {
  static constexpr int Regular = 0;
  static constexpr int Bold = 1;
  static constexpr int Italic = 2;

  QString FontName;
  int Shape = Regular;
  int Size = 9;
  quint32 Color = 0xFF0000;  // TColor, $00BBGGRR
};

// "font:" + shape word + "%dpt " + font name + ";color:#rrggbb". A shape
// outside 0..2 writes no shape word.
QString WriteWelcomeStyle(const TWelcomeStyle& style);

// Reads a style text. What it lacks takes the defaults: font "宋体",
// regular, size 9, colour $FF0000 (as TColor). The font name keeps the
// blank that follows "pt" (" 宋体"): whoever shows it looks the name up.
TWelcomeStyle ReadWelcomeStyle(const QString& styleText);

// The greeting split at the marker.
struct TWelcomeParts {
  // What the user wrote: everything before the marker, and whatever
  // follows the 93 bytes after it (a style text longer than those).
  QString Text;
  bool HasStyle = false;
  QString StyleText;  // at most 100 bytes after the marker
};

TWelcomeParts SplitWelcome(const QString& welcome);

// The stored greeting: empty when text is empty after trimming, else text +
// "{style}" + style text, at most 500 bytes. A greeting too long for that
// keeps its style whole and as much of its text as fits, to the last
// whole character: the users who enter still see it in its font.
QString ComposeWelcome(const QString& text, const QString& styleText);

// The marker between a greeting and its style text.
inline constexpr char kWelcomeStyleMarker[] = "{style}";

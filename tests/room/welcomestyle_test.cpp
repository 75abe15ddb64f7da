// The greeting's style text: what the settings form writes must read back,
// and texts written by older or foreign writers must still read sensibly.
#include "room/welcomestyle.h"

#include <gtest/gtest.h>

#include <vector>

#include "common/gbk.h"

namespace {

// Two pairs of converters are tested: one turns a style record into text and back, the other joins
// a greeting and a style text with the marker "{style}" and takes them apart. Saving runs through
// WriteWelcomeStyle and ComposeWelcome, opening through SplitWelcome and ReadWelcomeStyle. The
// limits count GBK bytes, two for a Chinese character, so some cases put a character across a
// limit. kSongTi is also the font the reader falls back to.
const QString kSongTi = QString::fromUtf16(u"\u5b8b\u4f53");
const QString kHei = QString::fromUtf16(u"\u9ed1\u4f53");

TEST(WelcomeStyle, WriterFormat) {
  struct Case {
    const char* what;
    TWelcomeStyle style;
    QString expected;
  };
  // Color holds red in its low byte and the text puts red first: 0x123456 is blue 12, green 34,
  // red 56, hence #563412. Shape -1 leaves out the shape word together with its blank.
  const std::vector<Case> cases = {
      {"regular, red",
       {kSongTi, TWelcomeStyle::Regular, 9, 0x0000FF},
       "font:normal 9pt " + kSongTi + ";color:#ff0000"},
      {"bold, the colour's bytes swapped",
       {"Arial", TWelcomeStyle::Bold, 12, 0x123456},
       "font:bold 12pt Arial;color:#563412"},
      {"italic, blue",
       {kHei, TWelcomeStyle::Italic, 18, 0xFF0000},
       "font:italic 18pt " + kHei + ";color:#0000ff"},
      {"no shape chosen", {"Arial", -1, 8, 0}, "font:8pt Arial;color:#000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(WriteWelcomeStyle(c.style), c.expected);
  }
}

TEST(WelcomeStyle, WrittenStyleReadsBack) {
  // Shape and size of the first style equal the reader's defaults, so it is the other two that
  // prove these are really read.
  const std::vector<TWelcomeStyle> styles = {
      {kSongTi, TWelcomeStyle::Regular, 9, 0x0000FF},
      {"Courier New", TWelcomeStyle::Bold, 14, 0xA1B2C3},
      {kHei, TWelcomeStyle::Italic, 16, 0x00FF00},
  };
  for (const TWelcomeStyle& style : styles) {
    const QString text = WriteWelcomeStyle(style);
    SCOPED_TRACE(text.toStdString());
    const TWelcomeStyle read = ReadWelcomeStyle(text);
    // The name keeps the blank the writer put after "pt".
    EXPECT_EQ(read.FontName, " " + style.FontName);
    EXPECT_EQ(read.Shape, style.Shape);
    EXPECT_EQ(read.Size, style.Size);
    EXPECT_EQ(read.Color, style.Color);
    // The name must be trimmed before it is written again: the writer puts its own blank after
    // "pt", so an untrimmed name would leave two there and change the text.
    TWelcomeStyle picked = read;
    picked.FontName = read.FontName.trimmed();  // as the font picker finds it
    EXPECT_EQ(WriteWelcomeStyle(picked), text) << "a second save changed the style";
  }
}

TEST(WelcomeStyle, ReaderDefaultsForMissingPieces) {
  struct Case {
    const char* name;
    QString text;
    TWelcomeStyle expected;
  };
  // A part that is missing or unreadable mostly falls back alone: font kSongTi, shape Regular,
  // size 9, colour 0xFF0000, which is blue. An unknown shape word takes the size with it, though:
  // in "heavy 11pt" the 11 is lost and 9 stands, while the name after "pt" is still found.
  const std::vector<Case> cases = {
      // Without "color:" everything before it goes too.
      {"no colour", "font:bold 12pt Arial", {kSongTi, TWelcomeStyle::Regular, 9, 0xFF0000}},
      {"empty", "", {kSongTi, TWelcomeStyle::Regular, 9, 0xFF0000}},
      {"no pt", "font:bold 12;color:#00ff00", {kSongTi, TWelcomeStyle::Bold, 12, 0x00FF00}},
      {"no colon", "14pt Arial;color:#0000fe", {" Arial", TWelcomeStyle::Regular, 14, 0xFE0000}},
      {"unknown shape",
       "font:heavy 11pt Arial;color:#010203",
       {" Arial", TWelcomeStyle::Regular, 9, 0x030201}},
      {"size not a number",
       "font:italic xpt Arial;color:#ffffff",
       {" Arial", TWelcomeStyle::Italic, 9, 0xFFFFFF}},
      {"bad colour",
       "font:bold 10pt Arial;color:#12zz56",
       {" Arial", TWelcomeStyle::Bold, 10, 0xFF0000}},
      {"short colour",
       "font:bold 10pt Arial;color:#123",
       {" Arial", TWelcomeStyle::Bold, 10, 0xFF0000}},
      {"only the blank", "font:bold 10pt ;color:#000000", {" ", TWelcomeStyle::Bold, 10, 0}},
      {"blanks around",
       "  font:normal 8pt Arial;color:#00000a  ",
       {" Arial", TWelcomeStyle::Regular, 8, 0x0A0000}},
      {"colour first", "color:#112233", {kSongTi, TWelcomeStyle::Regular, 9, 0x332211}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TWelcomeStyle read = ReadWelcomeStyle(c.text);
    EXPECT_EQ(read.FontName, c.expected.FontName);
    EXPECT_EQ(read.Shape, c.expected.Shape);
    EXPECT_EQ(read.Size, c.expected.Size);
    EXPECT_EQ(read.Color, c.expected.Color);
  }
}

TEST(Welcome, EmptyAfterTrimmingIsStoredEmpty) {
  const QString style = WriteWelcomeStyle({kSongTi, 0, 9, 0});
  // Without visible text the style is dropped as well, so a marker is not stored alone. Qt
  // compares a null and an empty QString as equal, so either passes.
  for (const QString& text : {QString(), QString("   "), QString(" \t ")}) {
    EXPECT_EQ(ComposeWelcome(text, style), QString());
  }
}

TEST(Welcome, ComposedGreetingSplitsBackIntoTextAndStyle) {
  const QString style = WriteWelcomeStyle({kHei, TWelcomeStyle::Bold, 12, 0x0000FF});
  const QString greeting = QString::fromUtf16(u"\u6b22\u8fce ") + "<b>";
  const QString welcome = ComposeWelcome(greeting, style);
  EXPECT_EQ(welcome, greeting + "{style}" + style);

  const TWelcomeParts parts = SplitWelcome(welcome);
  EXPECT_EQ(parts.Text, greeting);
  EXPECT_TRUE(parts.HasStyle);
  EXPECT_EQ(parts.StyleText, style);
}

TEST(Welcome, WithoutMarkerTheWholeTextIsTheGreeting) {
  // The text looks like a style, but only the marker separates the two parts.
  const TWelcomeParts parts = SplitWelcome("hello font:bold 9pt x;color:#000000");
  EXPECT_FALSE(parts.HasStyle);
  EXPECT_EQ(parts.Text, "hello font:bold 9pt x;color:#000000");
  EXPECT_EQ(parts.StyleText, QString());
}

TEST(Welcome, StyleTextIsAtMostHundredBytes) {
  // The style has 14 + 200 + 14 = 228 characters. StyleText takes the first 100, while the
  // greeting goes on after 93, so the seven between them turn up in both parts.
  const QString style = "font:bold 9pt " + QString(200, 'F') + ";color:#000000";
  const TWelcomeParts parts = SplitWelcome("hi{style}" + style);
  EXPECT_EQ(parts.StyleText, style.left(100));
  // Opening removes 93 bytes after the marker; the rest is greeting again.
  EXPECT_EQ(parts.Text, "hi" + style.mid(93));
}

TEST(Welcome, WhatFollowsTheRemovedStyleGoesBackToTheGreeting) {
  struct Case {
    const char* name;
    QString afterMarker;
    QString text;
  };
  const QString han = QString::fromUtf16(u"\u4e2d");
  const QString style = WriteWelcomeStyle({kSongTi, TWelcomeStyle::Regular, 9, 0});
  // The written style is 34 bytes long and lies wholly within the 93 that are removed, which
  // leaves just "hi".
  const std::vector<Case> cases = {
      {"a written style", style, "hi"},
      {"93 bytes then more", QString(93, 'x') + "tail", "hitail"},
      // The 93rd byte is the first half of a character: the cut keeps
      // characters whole, so the character goes back with the rest.
      {"a character across the cut", QString(92, 'x') + han + "end", "hi" + han + "end"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TWelcomeParts parts = SplitWelcome("hi{style}" + c.afterMarker);
    EXPECT_TRUE(parts.HasStyle);
    EXPECT_EQ(parts.Text, c.text);
    // Half a character would decode to the replacement character.
    EXPECT_FALSE(parts.Text.contains(QChar::ReplacementCharacter));
  }
}

TEST(Welcome, OverLongGreetingKeepsItsStyleAndFitsTheField) {
  const QString style = WriteWelcomeStyle({kSongTi, TWelcomeStyle::Italic, 16, 0x00FF00});
  const QString han = QString::fromUtf16(u"\u4e2d");
  // The greeting is 1 + 800 bytes. Marker and style take 7 + 35, which leaves 458 of the 500; "a"
  // with 228 characters fills 457, so the result has 499 bytes and one stays unused.
  const QString welcome = ComposeWelcome("a" + han.repeated(400), style);
  EXPECT_LE(gbk::byteLength(welcome), 500);
  EXPECT_FALSE(welcome.contains(QChar::ReplacementCharacter));

  const TWelcomeParts parts = SplitWelcome(welcome);
  EXPECT_EQ(parts.StyleText, style);
  EXPECT_TRUE(parts.Text.startsWith("a" + han));
  // As much greeting as the field leaves room for, to the last whole character.
  EXPECT_GE(gbk::byteLength(welcome), 499);
}

}  // namespace

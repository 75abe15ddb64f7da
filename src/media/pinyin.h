#pragma once
// GetPinyin: GBK text as Latin letters, for finding users by the sound of
// their nicknames. Chinese characters give their Hanyu Pinyin syllable
// (without tones) or its first letter; the numbered symbols, the
// full-width ASCII and the Greek letters of GBK give their Latin forms.
// The syllable table covers every GBK code; it is made once, at first use,
// from ICU's Han-Latin transliteration.

#include <QByteArray>
#include <QString>

enum TPinyinFlag : int {
  pfWhole = 1,       // whole syllables, else initial letters only
  pfUnknown = 2,     // a Chinese character without a reading gives "?"
  pfKeepOthers = 4,  // characters other than letters and digits stay
};

// The result is cut to MaxLength characters. Negative flags: empty.
QString GetPinyin(const QByteArray& gbkText, int flags, int maxLength);
QString GetPinyin(const QString& text, int flags, int maxLength);

// Starts making the syllable table on a pool thread, so the first search
// does not wait for it; calling it again does nothing.
void PreparePinyinTable();

// The syllable of one GBK code (upper case, at most 6 letters); empty when
// it has no reading.
QByteArray PinyinSyllable(unsigned char lead, unsigned char trail);

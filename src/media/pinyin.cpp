/*
 * Turns GBK text into Latin letters in one walk over its bytes: single bytes are handled directly,
 * rows A2, A3 and A6 by fixed rules, and other two-byte codes through a syllable table. The table
 * is a function-local static that ICU fills on first use. PreparePinyinTable moves that work to a
 * pool thread, and a caller arriving meanwhile blocks until it is done. Afterwards the table is
 * only read, so lookups need no lock.
 */
#include "media/pinyin.h"

#include <unicode/translit.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/uscript.h>
#include <QThreadPool>
#include <array>
#include <atomic>
#include <memory>
#include <mutex>

#include "common/gbk.h"

namespace {

constexpr int kLeadFirst = 0x81;
constexpr int kTrailFirst = 0x40;
// 191 places per lead. The unused trail 0x7F keeps its place, so that an index is plain
// arithmetic; with 126 leads the table has 126 * 191 = 24066 entries.
constexpr int kCodesPerLead = 0xFF - kTrailFirst;  // trails 0x40..0xFE
constexpr int kLeads = 0xFF - kLeadFirst;          // leads 0x81..0xFE
constexpr int kMaxSyllable = 6;

using TSyllable = std::array<char, kMaxSyllable + 1>;  // zero-terminated; empty: no reading

// The syllables of every GBK code, filled once.
class TPinyinTable {
 public:
  static const TPinyinTable& Instance() {
    static const TPinyinTable table;
    return table;
  }
  // Codes outside the table give an empty string, not null, so callers can test the first
  // character. For 0xB0 0xA1 the index is 47 * 191 + 97 = 9074.
  const char* Of(unsigned char lead, unsigned char trail) const {
    if (lead < kLeadFirst || lead == 0xFF || trail < kTrailFirst || trail == 0xFF) return "";
    return FSyllables[static_cast<size_t>((lead - kLeadFirst) * kCodesPerLead +
                                          (trail - kTrailFirst))]
        .data();
  }

 private:
  TPinyinTable() : FSyllables(static_cast<size_t>(kLeads * kCodesPerLead)) { Fill(); }

  // All Han characters go through the transliterator in one text, one a
  // line: a call per character would cost a second at start.
  void Fill() {
    UErrorCode status = U_ZERO_ERROR;
    // The steps run in sequence: Han to pinyin with tone marks, accents removed, then capitals, so
    // 中 goes through zhōng and zhong to ZHONG.
    std::unique_ptr<icu::Transliterator> latin(icu::Transliterator::createInstance(
        "Han-Latin; Latin-ASCII; Upper", UTRANS_FORWARD, status));
    // The entries were zeroed on construction, so without a transliterator every code simply has
    // no reading.
    if (U_FAILURE(status) || !latin) return;
    std::vector<size_t> places;
    icu::UnicodeString text;
    for (int lead = kLeadFirst; lead < 0xFF; ++lead) {
      for (int trail = kTrailFirst; trail < 0xFF; ++trail) {
        if (trail == 0x7F) continue;
        const char bytes[2] = {static_cast<char>(lead), static_cast<char>(trail)};
        const QString character = gbk::decode(QByteArray(bytes, 2));
        if (character.size() != 1 && character.size() != 2) continue;
        const uint code = character.size() == 1
                              ? character[0].unicode()
                              : QChar::surrogateToUcs4(character[0], character[1]);
        UErrorCode scriptStatus = U_ZERO_ERROR;
        if (uscript_getScript(static_cast<UChar32>(code), &scriptStatus) != USCRIPT_HAN) continue;
        // The nth line of the text belongs to the nth entry of places; both must grow together, or
        // readings land on the wrong characters.
        places.push_back(
            static_cast<size_t>((lead - kLeadFirst) * kCodesPerLead + (trail - kTrailFirst)));
        text.append(static_cast<UChar32>(code)).append(static_cast<UChar>('\n'));
      }
    }
    latin->transliterate(text);
    size_t place = 0;
    int32_t start = 0;
    // Readings differ in length from the characters they replace, so the result is split at the
    // line feeds and not by offsets.
    for (int32_t i = 0; i < text.length() && place < places.size(); ++i) {
      if (text.charAt(i) != '\n') continue;
      Store(places[place++], text.tempSubStringBetween(start, i));
      start = i + 1;
    }
  }

  // Only a plain syllable of letters counts: a character the transliterator
  // left alone is no reading.
  void Store(size_t place, const icu::UnicodeString& reading) {
    TSyllable& syllable = FSyllables[place];
    syllable.fill('\0');
    int length = 0;
    for (int32_t i = 0; i < reading.length(); ++i) {
      const UChar c = reading.charAt(i);
      if (c == ' ') continue;
      // A seventh letter or anything outside A to Z clears the entry, so no half-copied syllable
      // stays. Six letters, as in ZHUANG, leave the last byte as terminator.
      if (c < 'A' || c > 'Z' || length == kMaxSyllable) {
        syllable.fill('\0');
        return;
      }
      syllable[static_cast<size_t>(length++)] = static_cast<char>(c);
    }
  }

  std::vector<TSyllable> FSyllables;
};

// Row A2: the short forms of the numbered symbols, by trail byte.
QByteArray NumberedSymbol(unsigned char trail) {
  static const char* const kSmallRoman[] = {"i",  "ii",  "iii",  "iv", "v",
                                            "vi", "vii", "viii", "ix", "x"};
  static const char* const kRoman[] = {"I",   "II",   "III", "IV", "V",  "VI",
                                       "VII", "VIII", "IX",  "X",  "XI", "XII"};
  if (trail >= 0xA1 && trail <= 0xAA) return kSmallRoman[trail - 0xA1];
  // 0xB1 gives "1." and 0xC4 gives "20."; the next range starts again with "(1)" at 0xC5.
  if (trail >= 0xB1 && trail <= 0xC4) return QByteArray::number(trail - 0xB0) + ".";
  if (trail >= 0xC5 && trail <= 0xD8) return "(" + QByteArray::number(trail - 0xC4) + ")";
  if (trail >= 0xD9 && trail <= 0xE2) return QByteArray::number(trail - 0xD8);
  if (trail >= 0xE5 && trail <= 0xEE) return "(" + QByteArray::number(trail - 0xE4) + ")";
  if (trail >= 0xF1 && trail <= 0xFC) return kRoman[trail - 0xF1];
  return {};
}

// Row A6: the Greek letters, capitals from 0xA1 and small ones from 0xC1.
QByteArray GreekName(unsigned char trail) {
  static const char* const kNames[] = {"ALPHA", "BETA",    "GAMMA",   "DELTA", "EPSILON", "ZETA",
                                       "ETA",   "THETA",   "IOTA",    "KAPPA", "LAMBDA",  "MU",
                                       "NU",    "XI",      "OMICRON", "PI",    "RHO",     "SIGMA",
                                       "TAU",   "UPSILON", "PHI",     "CHI",   "PSI",     "OMEGA"};
  if (trail >= 0xA1 && trail <= 0xB8) return kNames[trail - 0xA1];
  if (trail >= 0xC1 && trail <= 0xD8) return kNames[trail - 0xC1];
  return {};
}

bool IsAsciiAlnum(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

char Upper(unsigned char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : static_cast<char>(c);
}

}  // namespace

void PreparePinyinTable() {
  static std::atomic<bool> started{false};
  // exchange lets exactly one caller through, even when two threads arrive together.
  if (started.exchange(true)) return;
  // The pool is waited for when the application ends, so the table is
  // never left half made at exit; a search meanwhile waits for it.
  QThreadPool::globalInstance()->start([] { TPinyinTable::Instance(); });
}

QByteArray PinyinSyllable(unsigned char lead, unsigned char trail) {
  return TPinyinTable::Instance().Of(lead, trail);
}

QString GetPinyin(const QByteArray& text, int flags, int maxLength) {
  if (flags < 0 || maxLength <= 0) return {};
  const bool whole = flags & pfWhole;
  const bool unknown = flags & pfUnknown;
  const bool keepOthers = flags & pfKeepOthers;
  QByteArray out;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.constData());
  const qsizetype size = text.size();
  // The length test only ends the loop; one step can add several characters, so the exact cut is
  // made at the return. With pfWhole and maxLength 4, 中国 stops after ZHONG and returns ZHON.
  for (qsizetype i = 0; i < size && out.size() < maxLength;) {
    const unsigned char lead = bytes[i];
    // A lead byte at the very end, or before a byte under 0x40, counts as a single byte; the byte
    // after it is then read on its own.
    if (lead < kLeadFirst || i + 1 >= size || bytes[i + 1] < kTrailFirst) {
      if (IsAsciiAlnum(lead))
        out += Upper(lead);
      else if (keepOthers)
        out += static_cast<char>(lead);
      ++i;
      continue;
    }
    const unsigned char trail = bytes[i + 1];
    i += 2;
    if (lead == 0xA2) {
      const QByteArray symbol = trail > 0xA0 ? NumberedSymbol(trail) : QByteArray();
      if (!symbol.isEmpty())
        out += symbol;
      else if (unknown)
        out += '?';
    } else if (lead == 0xA3) {
      // Full-width ASCII lies 0x80 above plain ASCII: 0xA3 0xC1 gives 0x41, "A".
      const unsigned char half = static_cast<unsigned char>(trail - 0x80);
      if (IsAsciiAlnum(half) || keepOthers) out += static_cast<char>(half);
    } else if (lead == 0xA6 && !GreekName(trail).isEmpty()) {
      // The whole letter name is added, with or without pfWhole.
      out += GreekName(trail);
    } else {
      // Codes of row A6 that are not Greek letters come here too.
      const char* syllable = TPinyinTable::Instance().Of(lead, trail);
      if (*syllable)
        out += whole ? QByteArray(syllable) : QByteArray(1, syllable[0]);
      else if (unknown)
        out += '?';
    }
  }
  return QString::fromLatin1(out.left(maxLength));
}

QString GetPinyin(const QString& text, int flags, int maxLength) {
  return GetPinyin(gbk::encode(text), flags, maxLength);
}

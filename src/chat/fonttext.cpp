/*
 * Converts between the stored font text, TChatFont and Qt's font. Parsing refuses a faulty text as
 * a whole, while the two output functions fill in a default name and size for what was not chosen.
 */
#include "chat/fonttext.h"

#include <QStringList>

namespace {

constexpr int kFieldCount = 6;
constexpr int kMinSize = 1;
constexpr int kMaxSize = 72;

// Blanks around the number are allowed; base 10 means "0x10" is no number.
std::optional<int> ReadInt(const QString& field) {
  bool ok = false;
  const int value = field.trimmed().toInt(&ok, 10);
  if (!ok) return std::nullopt;
  return value;
}

// A colour may be written as the signed or the unsigned form of the
// 32-bit TColor.
std::optional<qint32> ReadColor(const QString& field) {
  bool ok = false;
  const qint64 value = field.trimmed().toLongLong(&ok, 10);
  if (!ok || value < INT32_MIN || value > UINT32_MAX) return std::nullopt;
  // Both spellings end as the same bits: 4294967295 and -1 each give -1.
  return static_cast<qint32>(static_cast<quint32>(value));
}

}  // namespace

std::optional<TChatFont> ParseFontText(const QString& fontText) {
  const QStringList fields = fontText.split(',');
  // Fields after the sixth are ignored.
  if (fields.size() < kFieldCount) return std::nullopt;
  const std::optional<int> size = ReadInt(fields[1]);
  const std::optional<qint32> color = ReadColor(fields[2]);
  const std::optional<int> bold = ReadInt(fields[3]);
  const std::optional<int> italic = ReadInt(fields[4]);
  const std::optional<int> underline = ReadInt(fields[5]);
  // Everything is checked before a font is built, so a caller gets no half-filled one.
  if (!size || !color || !bold || !italic || !underline) return std::nullopt;
  if (*size < kMinSize || *size > kMaxSize) return std::nullopt;
  TChatFont font;
  font.Name = fields[0];
  font.Size = *size;
  font.Color = *color;
  // A flag of 2 is a number and therefore accepted, but it means off.
  font.Bold = *bold == 1;
  font.Italic = *italic == 1;
  font.Underline = *underline == 1;
  return font;
}

QString FormatFontText(const TChatFont& font) {
  const auto flag = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };
  const QString name = font.Name.isEmpty() ? QStringLiteral("宋体") : font.Name;
  const int size = font.Size == 0 ? 9 : font.Size;
  // Joined, not formatted: a font name may itself contain "%1".
  return QStringList{name,
                     QString::number(size),
                     QString::number(font.Color),
                     flag(font.Bold),
                     flag(font.Italic),
                     flag(font.Underline)}
      .join(',');
}

// The flags are combined as bits: bold with underline gives 1 + 4 = 5.
TFontStyles TChatFont::Styles() const {
  TFontStyles styles;
  styles.setFlag(TFontStyle::Bold, Bold);
  styles.setFlag(TFontStyle::Italic, Italic);
  styles.setFlag(TFontStyle::Underline, Underline);
  return styles;
}

QFont ToQFont(const TChatFont& font) {
  QFont qfont(font.Name.isEmpty() ? QStringLiteral("宋体") : font.Name);
  // A point size must be above 0 in Qt, so a negative size falls back to 9 here as well.
  qfont.setPointSize(font.Size > 0 ? font.Size : 9);
  qfont.setBold(font.Bold);
  qfont.setItalic(font.Italic);
  qfont.setUnderline(font.Underline);
  return qfont;
}

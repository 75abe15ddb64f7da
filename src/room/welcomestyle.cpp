#include "room/welcomestyle.h"

#include <cctype>

#include "common/gbk.h"
#include "room/roomrecords.h"

namespace {

const char* const kShapeWords[] = {"normal ", "bold ", "italic "};
const QString kDefaultFont = QStringLiteral("宋体");
constexpr quint32 kDefaultColor = 0xFF0000;
constexpr int kDefaultSize = 9;
constexpr int kStyleTextBytes = 100;
// What opening removes after the marker: a style text the writer makes
// from a font name of ordinary length fits; whatever a longer text leaves
// beyond it goes back to the greeting.
constexpr int kStyleRemovedBytes = 93;

// "#rrggbb" to a TColor ($00BBGGRR); false when it is not that.
bool ParseHtmlColor(const QString& text, quint32* color) {
  if (text.size() != 7 || text[0] != '#') return false;
  for (int i = 1; i < 7; ++i) {
    if (!std::isxdigit(static_cast<unsigned char>(text[i].toLatin1()))) return false;
  }
  const quint32 rgb = text.mid(1).toUInt(nullptr, 16);
  *color = ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
  return true;
}

QString HtmlColor(quint32 color) {
  const quint32 rgb = ((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF);
  return QStringLiteral("#%1").arg(rgb, 6, 16, QLatin1Char('0'));
}

// Reads the shape word after "font:" and returns what follows it.
QString TakeShape(const QString& s, int* shape) {
  *shape = TWelcomeStyle::Regular;
  const int colon = s.indexOf(':');
  if (colon < 0) return s;
  const QString rest = s.mid(colon + 1);
  for (int i = 0; i < 3; ++i) {
    const QString word = QString::fromLatin1(kShapeWords[i]);
    if (rest.startsWith(word[0])) {
      *shape = i;
      return rest.mid(word.size());
    }
  }
  return rest;
}

int ReadSize(const QString& s) {
  qsizetype start = 0;
  while (start < s.size() && s[start].isSpace()) ++start;
  bool ok = false;
  const int size = s.mid(start).toInt(&ok, 10);
  return ok ? size : kDefaultSize;
}

}  // namespace

QString WriteWelcomeStyle(const TWelcomeStyle& style) {
  QString text = QStringLiteral("font:");
  if (style.Shape >= 0 && style.Shape < 3) text += QString::fromLatin1(kShapeWords[style.Shape]);
  text += QStringLiteral("%1pt ").arg(style.Size);
  text += style.FontName;
  text += QStringLiteral(";color:") + HtmlColor(style.Color);
  return text;
}

TWelcomeStyle ReadWelcomeStyle(const QString& styleText) {
  TWelcomeStyle style;
  QString s = styleText.trimmed();

  // The colour ends the text; everything from the ";" before it goes.
  const int colorAt = s.indexOf(QStringLiteral("color:"));
  if (colorAt < 0 || !ParseHtmlColor(s.mid(colorAt + 6, 7), &style.Color)) {
    style.Color = kDefaultColor;
  }
  s = colorAt < 0 ? QString() : s.left(qMax(0, colorAt - 1));

  // The font name is all that follows the size's "pt", the blank the
  // writer puts there included: the font picker looks the name up.
  const int ptAt = s.indexOf(QStringLiteral("pt"));
  if (ptAt >= 0) {
    style.FontName = s.mid(ptAt + 2);
    s = s.left(ptAt);
  } else {
    style.FontName = kDefaultFont;
  }

  style.Size = ReadSize(TakeShape(s, &style.Shape));
  return style;
}

TWelcomeParts SplitWelcome(const QString& welcome) {
  TWelcomeParts parts;
  const int markerAt = welcome.indexOf(QLatin1String(kWelcomeStyleMarker));
  if (markerAt < 0) {
    parts.Text = welcome;
    return parts;
  }
  const QString afterMarker = welcome.mid(markerAt + int(sizeof(kWelcomeStyleMarker)) - 1);
  parts.HasStyle = true;
  parts.StyleText = gbk::cut(afterMarker, kStyleTextBytes);
  parts.Text =
      welcome.left(markerAt) + afterMarker.mid(gbk::cut(afterMarker, kStyleRemovedBytes).size());
  return parts;
}

QString ComposeWelcome(const QString& text, const QString& styleText) {
  if (text.trimmed().isEmpty()) return {};
  const QString tail = QLatin1String(kWelcomeStyleMarker) + styleText;
  const int room = TRoomTexts::MaxTextBytes - gbk::byteLength(tail);
  if (room <= 0) return gbk::cut(text + tail, TRoomTexts::MaxTextBytes);
  const QString kept = gbk::cut(text, room);
  if (kept.trimmed().isEmpty()) return {};
  return kept + tail;
}

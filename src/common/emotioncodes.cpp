#include "common/emotioncodes.h"

#include <QStringView>
#include <QVector>
#include <optional>

#include "common/textutil.h"

namespace {

// A file path as the value of a double-quoted attribute.
QString AttributePath(const QString& path) { return path.toHtmlEscaped(); }

// A piece of a line under expansion: text still open to codes, or a
// picture already made (whose path must not be read as a code again).
struct TPiece {
  QString Html;
  bool Picture = false;
};

void AppendText(QVector<TPiece>& pieces, const QString& text) {
  if (text.isEmpty()) return;
  if (!pieces.isEmpty() && !pieces.last().Picture) {
    pieces.last().Html += text;
  } else {
    pieces.append({text, false});
  }
}

// One pass over the text pieces: every code "<marker><3 characters>" above
// 100 becomes a picture of folder.
QVector<TPiece> ExpandPass(const QVector<TPiece>& input, const QString& marker,
                           const QString& folder) {
  QVector<TPiece> output;
  for (const TPiece& piece : input) {
    if (piece.Picture) {
      output.append(piece);
      continue;
    }
    QStringView rest(piece.Html);
    while (true) {
      const qsizetype p = rest.indexOf(marker);
      if (p < 0) {
        AppendText(output, rest.toString());
        break;
      }
      const int n = ReadDecimal(rest.mid(p + 2, 3)).value_or(0);
      if (n > 100) {
        AppendText(output, rest.left(p).toString());
        output.append({QStringLiteral("<img src=\"%1%2.gif\">")
                           .arg(AttributePath(folder), QString::number(n - 100)),
                       true});
      } else {
        AppendText(output, rest.left(p + 5).toString());
      }
      rest = rest.mid(qMin(p + 5, rest.size()));
    }
  }
  return output;
}

}  // namespace

QString ExpandEmotionCodes(const QString& text, const QString& programFolder) {
  QVector<TPiece> pieces{{text, false}};
  pieces = ExpandPass(pieces, QStringLiteral("\\e"), programFolder + QStringLiteral("emotions/"));
  pieces =
      ExpandPass(pieces, QStringLiteral("\\E"), programFolder + QStringLiteral("VIPEmotions/"));
  QString result;
  for (const TPiece& piece : pieces) result += piece.Html;
  return result;
}

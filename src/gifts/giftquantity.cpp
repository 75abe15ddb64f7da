/*
 * Holds the choices offered by the quantity boxes and turns typed text into numbers. Text that
 * cannot be read becomes a fallback instead of an error, so callers get a usable int without
 * checking for failure.
 */
#include "gifts/giftquantity.h"

const QStringList kPanelQuantityEntries = {
    QStringLiteral("1"),
    QStringLiteral("11"),
    QStringLiteral("38"),
    QStringLiteral("99"),
    QStringLiteral("438"),
    QStringLiteral("520(我爱你)"),
    QStringLiteral("666(丘比特之箭)"),
    QStringLiteral("888(笑脸)"),
    QStringLiteral("920(就爱你)"),
    QStringLiteral("999(比翼双飞)"),
    QStringLiteral("1314(一生一世)"),
    QStringLiteral("3344"),
    QStringLiteral("5151"),
    QStringLiteral("6666"),
    QStringLiteral("8888"),
    QStringLiteral("9999"),
    QStringLiteral("99999"),
    QStringLiteral("999999"),
};

const QStringList kFormQuantityEntries = {
    QStringLiteral("1"),    QStringLiteral("11"),   QStringLiteral("38"),   QStringLiteral("99"),
    QStringLiteral("438"),  QStringLiteral("520"),  QStringLiteral("999"),  QStringLiteral("1314"),
    QStringLiteral("3344"), QStringLiteral("5151"), QStringLiteral("6666"), QStringLiteral("8888"),
    QStringLiteral("9999"),
};

int NumberOr(const QString& text, int fallback) {
  bool ok = false;
  // toInt reports failure through ok; its 0 alone would look the same as a typed "0".
  const int value = text.toInt(&ok, 10);
  return ok ? value : fallback;
}

// "520(我爱你)" has its bracket at index 3, so "520" is read and gives 520. With the bracket first,
// the part before it is empty and gives 1.
int PanelQuantity(const QString& text) {
  const qsizetype bracket = text.indexOf(QLatin1Char('('));
  return NumberOr(bracket < 0 ? text : text.left(bracket), 1);
}

#include "app/skin.h"

#include <QApplication>
#include <QFile>
#include <QStyle>
#include <QWidget>

#include "common/gbk.h"

namespace {
// A style sheet of real skins is a few tens of kilobytes; anything far
// larger is not a skin and is not worth parsing on every window.
constexpr qint64 kMaxSkinBytes = 4 * 1024 * 1024;
}  // namespace

bool TSkinData::LoadFromFile(const QString& fileName) {
  Clear();
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxSkinBytes) return false;
  const QByteArray bytes = file.read(kMaxSkinBytes);
  if (bytes.isEmpty()) return false;
  FStyleSheet = gbk::decode(bytes);
  return true;
}

void ApplySkinToApplication(const TSkinData& skin, QApplication& app) {
  app.setStyleSheet(skin.StyleSheet());
}

void SetSkinElement(QWidget* control, const QString& element) {
  if (!control) return;
  control->setProperty(kSkinProperty, element.isEmpty() ? QVariant() : QVariant(element));
  // Plain widgets draw a style sheet background only when asked to.
  if (!element.isEmpty()) control->setAttribute(Qt::WA_StyledBackground);
  // Property selectors are matched at polish time: polish again.
  control->style()->unpolish(control);
  control->style()->polish(control);
  control->update();
}

QString SkinElement(const QWidget* control) {
  return control ? control->property(kSkinProperty).toString() : QString();
}

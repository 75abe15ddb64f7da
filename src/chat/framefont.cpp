/*
 * Keeps a chat font in two forms, the TChatFont in FFont and its text in FFontText, and ties them
 * to the picker's controls. Loading goes from text to font to controls and raises no signal. A
 * user's change goes the other way: the handler writes one field of FFont, then FontChangedByUser
 * renews the text and emits OnFontChange with both.
 */
#include "chat/framefont.h"

#include <QColorDialog>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>

#include "app/gdorvane.h"
#include "ui_framefont.h"

namespace {

const QColor kBackground = ColorFromTColor(16642790);  // $FDF2E6
constexpr int kFallbackSize = 8;
constexpr int kMinSize = 1;
constexpr int kMaxSize = 72;

// Red takes the lowest byte, then green, then blue, and alpha is dropped. Red 255, green 128, blue
// 0 gives 255 + 128 * 256 = 33023.
qint32 ToTColor(const QColor& color) {
  return static_cast<qint32>(static_cast<quint32>(color.red()) |
                             (static_cast<quint32>(color.green()) << 8) |
                             (static_cast<quint32>(color.blue()) << 16));
}

// A cancelled dialog returns an invalid colour, which becomes nullopt here so that btnColorClick
// can tell it from a choice.
std::optional<QColor> AskColor(const QColor& current, QWidget* parent) {
  const QColor chosen = QColorDialog::getColor(current, parent);
  if (!chosen.isValid()) return std::nullopt;
  return chosen;
}

// The colour button's face: an "A" over a bar of the current colour.
QIcon ColorIcon(const QColor& color) {
  QPixmap pixmap(16, 16);
  // A new pixmap's content is undefined until it is filled.
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  QFont font = painter.font();
  font.setPixelSize(11);
  font.setBold(true);
  painter.setFont(font);
  painter.setPen(Qt::black);
  // The letter is centred in the rows 0 to 11 and the bar takes 12 to 15.
  painter.drawText(QRect(0, 0, 16, 12), Qt::AlignCenter, QStringLiteral("A"));
  painter.fillRect(QRect(1, 12, 14, 4), color);
  return QIcon(pixmap);
}

}  // namespace

TframeFont::TframeFont(QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::TframeFont>()), dlgColor(AskColor) {
  ui->setupUi(this);
  QPalette background = palette();
  background.setColor(QPalette::Window, kBackground);
  setPalette(background);
  QFont face = ui->btnBold->font();
  face.setBold(true);
  ui->btnBold->setFont(face);
  face = ui->btnItalic->font();
  face.setItalic(true);
  ui->btnItalic->setFont(face);
  face = ui->btnUnderline->font();
  face.setUnderline(true);
  ui->btnUnderline->setFont(face);
  ui->cmbFontName->setInsertPolicy(QComboBox::NoInsert);
  ShowColor();

  // These signals come from the user's actions only: setChecked, setCurrentIndex and setEditText
  // in ShowFont do not raise them. Signals such as toggled or currentIndexChanged would report a
  // loaded font as a user's change.
  connect(ui->btnBold, &QToolButton::clicked, this, &TframeFont::btnBoldClick);
  connect(ui->btnItalic, &QToolButton::clicked, this, &TframeFont::btnItalicClick);
  connect(ui->btnUnderline, &QToolButton::clicked, this, &TframeFont::btnUnderlineClick);
  connect(ui->btnColor, &QToolButton::clicked, this, &TframeFont::btnColorClick);
  connect(ui->cmbFontName, &QComboBox::activated, this, &TframeFont::cmbFontNameChange);
  connect(ui->cmbFontSize, &QComboBox::activated, this, &TframeFont::cmbFontSizeChange);
  // Needs cmbFontSize to be editable in the form, since lineEdit() is null otherwise. textEdited
  // comes with each keystroke, so typing 12 applies size 1 first and then 12.
  connect(ui->cmbFontSize->lineEdit(), &QLineEdit::textEdited, this,
          &TframeFont::cmbFontSizeChange);
}

TframeFont::~TframeFont() = default;

// Once filled, FFont is only assigned to and never emptied, so the returned reference stays usable
// across later loads.
TChatFont& TframeFont::EnsureFont() {
  if (!FFont) FFont.emplace();
  return *FFont;
}

void TframeFont::LoadFontText(const QString& fontText) {
  EnsureFont();
  if (TextToFont(fontText)) ShowFont();
}

// Parses before it writes, so FFont and FFontText change together or not at all. The text is kept
// as given, not formatted anew from the font.
bool TframeFont::TextToFont(const QString& fontText) {
  const std::optional<TChatFont> font = ParseFontText(fontText);
  if (!font) return false;
  FFont = *font;
  FFontText = fontText;
  return true;
}

void TframeFont::FontToText(const TChatFont& font) {
  FFontText = FormatFontText(font);
  FFont = font;
}

void TframeFont::ShowFont() {
  const TChatFont& font = EnsureFont();
  ui->btnBold->setChecked(font.Bold);
  ui->btnItalic->setChecked(font.Italic);
  ui->btnUnderline->setChecked(font.Underline);
  // MatchFixedString ignores case. A name missing from the list gives -1, which clears the
  // selection, and the name is then put into the edit field instead.
  const int nameIndex = ui->cmbFontName->findText(font.Name, Qt::MatchFixedString);
  ui->cmbFontName->setCurrentIndex(nameIndex);
  if (nameIndex < 0) ui->cmbFontName->setEditText(font.Name);
  ui->cmbFontSize->setCurrentIndex(
      ui->cmbFontSize->findText(QString::number(font.Size), Qt::MatchExactly));
  ShowColor();
}

void TframeFont::ShowColor() {
  // Before there is a font the bar is drawn in colour 0, black.
  ui->btnColor->setIcon(ColorIcon(ColorFromTColor(FFont ? FFont->Color : 0)));
}

// FFont must hold a value here; each handler sees to that by going through EnsureFont first. The
// text is renewed before the signal, so receivers get a matching pair.
void TframeFont::FontChangedByUser() {
  FontToText(*FFont);
  ShowColor();
  emit OnFontChange(*FFont, FFontText);
}

void TframeFont::btnBoldClick() {
  // clicked arrives after a checkable button has switched, so isChecked is already the new state.
  EnsureFont().Bold = ui->btnBold->isChecked();
  FontChangedByUser();
}

void TframeFont::btnItalicClick() {
  EnsureFont().Italic = ui->btnItalic->isChecked();
  FontChangedByUser();
}

void TframeFont::btnUnderlineClick() {
  EnsureFont().Underline = ui->btnUnderline->isChecked();
  FontChangedByUser();
}

void TframeFont::btnColorClick() {
  TChatFont& font = EnsureFont();
  // With no chooser set, or when it returns nothing, the colour stays and OnFontChange is not
  // raised.
  if (!dlgColor) return;
  const std::optional<QColor> chosen = dlgColor(ColorFromTColor(font.Color), this);
  if (!chosen) return;
  font.Color = ToTColor(*chosen);
  FontChangedByUser();
}

void TframeFont::cmbFontNameChange() {
  EnsureFont().Name = ui->cmbFontName->currentText();
  FontChangedByUser();
}

void TframeFont::cmbFontSizeChange() {
  bool ok = false;
  int size = ui->cmbFontSize->currentText().trimmed().toInt(&ok);
  // Text that is no number and sizes outside 1 to 72 fall back to 8: an emptied box gives 8, and
  // so does 720.
  if (!ok || size < kMinSize || size > kMaxSize) size = kFallbackSize;
  EnsureFont().Size = size;
  FontChangedByUser();
}

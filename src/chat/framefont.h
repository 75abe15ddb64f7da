#pragma once
// TframeFont: the small font picker (bold, italic, underline, colour, font
// name, size) under the private chat view and in the loudspeaker and
// notice forms. It keeps the choice as a font text (see fonttext.h) that
// the program stores in the user's settings, and tells its owner after
// every change the user makes (OnFontChange); loading a font text only
// shows it.

#include <QColor>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "chat/fonttext.h"

namespace Ui {
class TframeFont;
}

class TframeFont : public QWidget {
  Q_OBJECT

 public:
  // Asks the user for a colour, starting from the current one; nothing when
  // the user cancels. The default is the platform's colour dialog.
  using TColorChooser =
      std::function<std::optional<QColor>(const QColor& current, QWidget* parent)>;

  explicit TframeFont(QWidget* parent = nullptr);
  ~TframeFont() override;

  // Takes the font text and shows it. A text that is no font text (see
  // ParseFontText) changes nothing.
  void LoadFontText(const QString& fontText);
  // Takes the font text into the current font without showing it; false
  // when it is no font text (nothing changes then).
  bool TextToFont(const QString& fontText);
  // The font text of Font becomes the current one, and Font the current font.
  void FontToText(const TChatFont& font);
  // The buttons and boxes show the current font.
  void ShowFont();

  // The current font; nothing before the first font text or change.
  const std::optional<TChatFont>& GetFont() const { return FFont; }
  const QString& FontText() const { return FFontText; }

  void SetColorChooser(TColorChooser chooser) { dlgColor = std::move(chooser); }

  // The user's change handlers.
  void btnBoldClick();
  void btnItalicClick();
  void btnUnderlineClick();
  void btnColorClick();
  void cmbFontNameChange();
  void cmbFontSizeChange();

 signals:
  void OnFontChange(const TChatFont& font, const QString& fontText);

 private:
  TChatFont& EnsureFont();
  void FontChangedByUser();
  void ShowColor();

  std::unique_ptr<Ui::TframeFont> ui;
  TColorChooser dlgColor;
  std::optional<TChatFont> FFont;
  QString FFontText;
};

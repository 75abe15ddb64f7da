#pragma once
// TSkinPictureButton: a push button whose face is the picture of its skin
// element. The skin's rule for the element names the picture
// (qproperty-skinPicture: "button_mic_state_1.png"), a file of the skin
// folder or an absolute path; without a picture the button is drawn as any
// push button of the skin.

#include <QImage>
#include <QPushButton>
#include <QString>

// The picture a skin names: a file name of the skin folder (AppPath +
// "SkinRes/Default/") or an absolute path. A null image when empty or
// unreadable.
QImage LoadSkinPicture(const QString& file);

class TSkinPictureButton : public QPushButton {
  Q_OBJECT
  Q_PROPERTY(QString skinPicture READ SkinPicture WRITE SetSkinPicture DESIGNABLE true)

 public:
  explicit TSkinPictureButton(QWidget* parent = nullptr);

  const QString& SkinPicture() const { return FSkinPicture; }
  void SetSkinPicture(const QString& file);
  const QImage& Picture() const { return FPicture; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString FSkinPicture;
  QImage FPicture;
};

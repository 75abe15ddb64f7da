#pragma once
// TfrmAbout: the small borderless box of the room window's system menu,
// with the program's name and the owner's rights notice. Any click on it,
// or its losing the focus, closes it; it frees itself then.

#include <QWidget>
#include <memory>

namespace Ui {
class TfrmAbout;
}

class TfrmAbout : public QWidget {
  Q_OBJECT

 public:
  static constexpr quint32 BackColor = 16706762;  // TColor

  TfrmAbout();
  ~TfrmAbout() override;

  // Places the labels and shows the box centred on the screen.
  void ShowAbout();

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void PlaceLabels();

  std::unique_ptr<Ui::TfrmAbout> ui;
};

#pragma once
// A stand-in for the message boxes: keeps every box that would have been
// shown and answers with the choices it was given, so that a test can say
// what the user clicks and check caption, text, icon and buttons.

#include <QList>
#include <QQueue>
#include <QString>

#include "app/messageboxes.h"

class TMessageBoxRecorder : public IMessageBoxes {
 public:
  struct TShownBox {
    QWidget* Owner = nullptr;
    QString Text;
    QString Caption;
    TMsgIcon Icon = TMsgIcon::None;
    TMsgButtons Buttons = TMsgButtons::Ok;
  };

  TMsgResult Show(QWidget* owner, const QString& text, const QString& caption, TMsgIcon icon,
                  TMsgButtons buttons) override;

  // The next boxes are answered with these choices in order; once they are
  // used up, every box is answered with DefaultAnswer.
  void QueueAnswer(TMsgResult answer) { FAnswers.enqueue(answer); }
  TMsgResult DefaultAnswer = TMsgResult::Ok;

  const QList<TShownBox>& Shown() const { return FShown; }
  void Clear() { FShown.clear(); }

 private:
  QList<TShownBox> FShown;
  QQueue<TMsgResult> FAnswers;
};

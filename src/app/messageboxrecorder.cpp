/*
 * Records each request before answering it, so boxes answered by default are kept as well.
 */
#include "app/messageboxrecorder.h"

TMsgResult TMessageBoxRecorder::Show(QWidget* owner, const QString& text, const QString& caption,
                                     TMsgIcon icon, TMsgButtons buttons) {
  FShown.append({owner, text, caption, icon, buttons});
  return FAnswers.isEmpty() ? DefaultAnswer : FAnswers.dequeue();
}

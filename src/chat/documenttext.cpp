/*
 * Reads the text of a document or a selection and drops the object characters that stand for
 * pictures.
 */
#include "chat/documenttext.h"

#include <QTextCursor>
#include <QTextDocument>

namespace {

QString WithoutPictures(QString text) {
  text.remove(QChar::ObjectReplacementCharacter);
  return text;
}

}  // namespace

QString DocumentText(const QTextDocument& document) {
  return WithoutPictures(document.toPlainText());
}

bool DocumentHasText(const QTextDocument& document) {
  return !DocumentText(document).trimmed().isEmpty();
}

QString SelectionText(const QTextCursor& cursor) { return WithoutPictures(cursor.selectedText()); }

bool SelectionIsPictureOnly(const QTextCursor& cursor) {
  const QString selected = cursor.selectedText();
  // Without the first test an empty selection would count as pictures only.
  return !selected.isEmpty() && WithoutPictures(selected).isEmpty();
}

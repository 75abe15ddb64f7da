#pragma once
// The text of a rich-text page as a user reads it. A picture stands in the
// document as one object character; it is no text, so it is left out here.

#include <QString>

class QTextCursor;
class QTextDocument;

// The document's plain text without its pictures.
QString DocumentText(const QTextDocument& document);
// Whether the document holds any text besides pictures and blanks.
bool DocumentHasText(const QTextDocument& document);
// The selection's text without its pictures.
QString SelectionText(const QTextCursor& cursor);
// A selection of pictures and nothing else: it is no text selection.
bool SelectionIsPictureOnly(const QTextCursor& cursor);

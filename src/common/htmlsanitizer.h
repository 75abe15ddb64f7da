#pragma once
// The HTML of chat lines, tickers and notes comes from other users: every
// fragment is cleaned against an allow-list before a surface shows it. The
// cleaner keeps allowed markup byte for byte, so the lines the program
// composes itself pass unchanged; it drops scripts, style blocks, event
// attributes, links of other kinds than the chat's own and the web's, and
// pictures that are not local files under the program folder. Its output is
// self-contained: unclosed elements are closed at its end, stray end tags
// and unfinished tags or comments are dropped.

#include <QList>
#include <QString>
#include <QStringList>

class THtmlSanitizer {
 public:
  // Pictures are allowed only from files below this folder.
  explicit THtmlSanitizer(QString pictureFolder);

  QString Clean(const QString& html) const;

  // The local files the pictures of a cleaned fragment show.
  QStringList PictureFiles(const QString& cleanHtml) const;

  // The local file a picture source names when it lies below the picture
  // folder ("/..." paths, "file:" addresses, "\" read as "/"); empty
  // otherwise.
  QString LocalPictureFile(const QString& src) const;

  // Whether a link target may stay: the chat's own kinds (id, rm, zb, mic,
  // mic1), web addresses (http, https) and mail addresses.
  static bool IsAllowedLink(const QString& href);

 private:
  QString FFolder;  // cleaned absolute path with a trailing "/"
};

// What happens to the content of an element that is released.
enum class TElementContent {
  PlainText,  // replaced by its own plain text (its links and pictures go)
  Empty,      // emptied
};

// Finds the first element of the fragment whose id attribute is id; it
// loses that attribute and its content is changed as asked. Returns false
// (and leaves the fragment alone) when there is no such element.
bool ReleaseHtmlElement(QString& html, const QString& id, TElementContent content);

// The plain text of a fragment: entities decoded, tags left out, "<BR>"
// as a line feed.
QString HtmlPlainText(const QString& html);

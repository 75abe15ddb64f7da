#pragma once
// Reading what a web page of the service shows, by element name: the text
// of an element whose id or name is given (a form field's value, any other
// element's inner text). Reading runs the page's engine, so the answer
// arrives later, on the GUI thread.

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QWebEnginePage;

// The texts of the named elements, in the order asked; nothing for a name
// the page does not hold. Done is called exactly once, also when the page
// cannot be read (every text then missing).
using TElementTexts = QList<std::optional<QString>>;
void ReadElementTexts(QWebEnginePage* page, const QStringList& names,
                      std::function<void(const TElementTexts&)> done);

// Whether the page holds an element of that id or name; Done is called once.
void HasElement(QWebEnginePage* page, const QString& name, std::function<void(bool)> done);

// The account and password a registration or guest page shows: "Label1"
// then "Account" (the later one found wins), "Label2" then "LogonPassword".
struct TPageLogin {
  QString Account;
  QString Password;
};
TPageLogin PageLoginFromTexts(const TElementTexts& texts);
void ReadPageLogin(QWebEnginePage* page, std::function<void(const TPageLogin&)> done);

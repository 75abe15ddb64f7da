/*
 * Asks a web page for element texts through one generated script and turns the reply into a list
 * of optionals. ReadElementTexts is the base: HasElement checks whether its one text exists, and
 * ReadPageLogin maps four texts to an account and a password. Position ties the steps together,
 * since reply i belongs to name i.
 */
#include "lobby/webpageelements.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QVariant>
#include <QWebEnginePage>

namespace {
// The names go into the script as a JSON array, so no name can break out of
// it. Each answer is null (no such element) or the element's text.
QString ElementTextsScript(const QStringList& names) {
  const QString list = QString::fromUtf8(
      QJsonDocument(QJsonArray::fromStringList(names)).toJson(QJsonDocument::Compact));
  // An id match wins over a name match, and among elements sharing the name the first counts. Form
  // fields give their value, as their inner text does not hold what was typed.
  return QStringLiteral(
             "(function(names){"
             "return names.map(function(n){"
             "var e=document.getElementById(n)||document.getElementsByName(n)[0];"
             "if(!e)return null;"
             "var t=e.tagName?e.tagName.toUpperCase():'';"
             "if(t==='INPUT'||t==='TEXTAREA'||t==='SELECT')return String(e.value);"
             "return String(e.innerText);"
             "});})(%1)")
      .arg(list);
}

TElementTexts TextsFromResult(const QVariant& result, qsizetype count) {
  // Starts with count missing texts, so a result that holds no list still yields an answer of full
  // length.
  TElementTexts texts(count);
  const QVariantList values = result.toList();
  for (qsizetype i = 0; i < count && i < values.size(); ++i) {
    const QVariant& value = values.at(i);
    // An empty string passes and counts as found; the script's null does not.
    if (value.isValid() && !value.isNull() && value.typeId() == QMetaType::QString)
      texts[i] = value.toString();
  }
  return texts;
}
}  // namespace

void ReadElementTexts(QWebEnginePage* page, const QStringList& names,
                      std::function<void(const TElementTexts&)> done) {
  if (!page) {
    // Without a page, done runs before this function returns, not later as with the engine's
    // answer.
    done(TElementTexts(names.size()));
    return;
  }
  // Taken by value for the callback, since names may be gone when the script answers.
  const qsizetype count = names.size();
  page->runJavaScript(ElementTextsScript(names), [count, done](const QVariant& result) {
    done(TextsFromResult(result, count));
  });
}

void HasElement(QWebEnginePage* page, const QString& name, std::function<void(bool)> done) {
  ReadElementTexts(page, {name},
                   [done](const TElementTexts& texts) { done(texts.value(0).has_value()); });
}

TPageLogin PageLoginFromTexts(const TElementTexts& texts) {
  // Positions follow the name list in ReadPageLogin: 0 and 1 for the account, 2 and 3 for the
  // password. A field that is found but empty still replaces its label's text.
  TPageLogin login;
  // Later names win: a page may show both the label and the form field.
  for (int i : {0, 1})
    if (texts.value(i)) login.Account = texts.value(i)->trimmed();
  for (int i : {2, 3})
    if (texts.value(i)) login.Password = texts.value(i)->trimmed();
  return login;
}

void ReadPageLogin(QWebEnginePage* page, std::function<void(const TPageLogin&)> done) {
  ReadElementTexts(page,
                   {QStringLiteral("Label1"), QStringLiteral("Account"), QStringLiteral("Label2"),
                    QStringLiteral("LogonPassword")},
                   [done](const TElementTexts& texts) { done(PageLoginFromTexts(texts)); });
}

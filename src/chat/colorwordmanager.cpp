/*
 * Reads the colour words from word.xml into one list and serves that list to a menu and to lookups
 * by index text. Loading has to come first; until then the menu stays empty and Find returns
 * nullptr.
 */
#include "chat/colorwordmanager.h"

#include <QActionGroup>
#include <QMenu>
#include <QRegularExpression>

#include "chat/xmltagreader.h"
#include "common/gbk.h"

void TColorWordManager::LoadColorWords(const QString& folder) {
  if (FLoaded) return;
  // Set before the file is read, so a failed read is not repeated and no word is appended twice.
  FLoaded = true;
  const std::unique_ptr<TXMLTag> root =
      ParseXmlText(gbk::decode(LoadTextFile(folder + "word.xml")));
  if (!root) return;
  static const QRegularExpression kImages(QStringLiteral("images/"),
                                          QRegularExpression::CaseInsensitiveOption);
  for (const TXMLTag* item : root->ChildTagsNamed(QStringLiteral("item"))) {
    TColorWordItem word;
    word.index = gbk::cut(item->ChildText(QStringLiteral("index")), TColorWordItem::kIndexBytes);
    word.Name = gbk::cut(item->ChildText(QStringLiteral("Name")), TColorWordItem::kNameBytes);
    QString html = item->ChildText(QStringLiteral("html"));
    // "images/a.gif" becomes folder + "a.gif". The size is tested afterwards because the folder's
    // path can lengthen the snippet.
    html.replace(kImages, folder);
    // A longer snippet would end in the middle of its markup: it is left out.
    if (gbk::byteLength(html) > TColorWordItem::kHtmlBytes) continue;
    word.html = html;
    FItems.append(word);
  }
}

void TColorWordManager::FillColorWordMenu(QMenu* menu) const {
  menu->clear();
  auto* group = new QActionGroup(menu);
  for (const TColorWordItem& word : FItems) {
    QAction* item = menu->addAction(word.Name);
    item->setCheckable(true);
    group->addAction(item);
  }
}

const TColorWordItem* TColorWordManager::Find(const QString& index) const {
  for (const TColorWordItem& word : FItems) {
    // Compared as text: "01" does not find "1".
    if (word.index == index) return &word;
  }
  return nullptr;
}

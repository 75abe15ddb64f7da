/*
 * Fills the lists of tabs and faces from faceconfig.xml in file order and turns a face's tab text
 * into a number.
 */
#include "chat/emotionmanager.h"

#include "chat/xmltagreader.h"
#include "common/gbk.h"

// "3" gives 3, an empty text gives 1. The number is not checked against the count of tabs.
int TFaceItem::TabNumber() const {
  bool ok = false;
  const int number = nType.trimmed().toInt(&ok);
  return ok ? number : 1;
}

void TEmotionManager::LoadFaces(const QString& folder) {
  // Each call starts over: both lists are emptied first, so a repeated call does not double the
  // entries.
  FLoaded = true;
  FTabs.clear();
  FFaces.clear();
  const std::unique_ptr<TXMLTag> root =
      ParseXmlText(gbk::decode(LoadTextFile(folder + "faceconfig.xml")));
  if (!root) return;
  for (const TXMLTag* tag : root->ChildTagsNamed(QStringLiteral("FaceTab"))) {
    FTabs.append({gbk::cut(tag->ChildText(QStringLiteral("nType")), TFaceTab::kTypeBytes),
                  gbk::cut(tag->ChildText(QStringLiteral("TabName")), TFaceTab::kNameBytes)});
  }
  for (const TXMLTag* tag : root->ChildTagsNamed(QStringLiteral("FC"))) {
    FFaces.append({gbk::cut(tag->ChildText(QStringLiteral("FP")), TFaceItem::kFileBytes),
                   gbk::cut(tag->ChildText(QStringLiteral("nType")), TFaceItem::kTypeBytes),
                   gbk::cut(tag->ChildText(QStringLiteral("FN")), TFaceItem::kNameBytes)});
  }
}

/*
 * Keeps a list of texts in memory, fills it from one section of an INI file and hands it to a menu
 * or a list widget. An edited list comes back through TakeReplyList, which replaces the texts and
 * writes the section at once.
 */
#include "chat/reply.h"

#include <QActionGroup>
#include <QFileInfo>
#include <QListWidget>
#include <QMenu>

#include "common/inifile.h"
#include "common/textutil.h"

TReply::TReply(Kind kind, QString file) : FKind(kind), FFile(std::move(file)) {
  // The default phrases go in first; LoadReplies replaces them only when the file has the section.
  if (FKind == Kind::ShortCut) FTexts = DefaultShortCuts();
  LoadReplies();
}

const QStringList& TReply::DefaultShortCuts() {
  static const QStringList phrases = {
      QStringLiteral("大家好！"),
      QStringLiteral("欢迎新朋友！"),
      QStringLiteral("你好，很高兴认识你！"),
      QStringLiteral("谢谢！"),
      QStringLiteral("稍等一下，马上回来。"),
      QStringLiteral("哈哈，太有意思了！"),
      QStringLiteral("请问有人在吗？"),
      QStringLiteral("祝大家开心每一天！"),
      QStringLiteral("再见，下次再聊！"),
      QStringLiteral("晚安，做个好梦！"),
  };
  return phrases;
}

QString TReply::Section() const {
  return FKind == Kind::ShortCut ? QStringLiteral("ShortCut") : QStringLiteral("Auto");
}

void TReply::LoadReplies() {
  if (!QFileInfo::exists(FFile)) return;
  const IniFile ini(FFile);
  // A missing file or section leaves the current texts as they are, while a section without keys
  // empties the list.
  if (!ini.SectionExists(Section())) return;
  FTexts.clear();
  for (const QString& key : ini.Keys(Section())) FTexts << ini.ReadString(Section(), key);
}

bool TReply::SaveReplies() {
  std::vector<IniFile::KeyValue> values;
  for (int i = 0; i < FTexts.size(); ++i) values.emplace_back(QString::number(i + 1), FTexts[i]);
  IniFile ini(FFile);
  return ini.ReplaceSection(Section(), values);
}

QString TReply::ReplyText(int position) const {
  return position >= 0 && position < FTexts.size() ? FTexts[position] : QString();
}

void TReply::FillReplyMenu(QMenu* menu) const {
  menu->clear();
  // The items form one group: at most one automatic reply is on.
  auto* group = new QActionGroup(menu);
  group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
  for (const QString& text : FTexts) {
    QString caption = ShortenText(text, kCaptionBytes);
    // An ampersand in a menu caption marks a shortcut letter, so it is doubled to be shown. This
    // comes after the shortening, which thus counts the text as the user sees it and cannot split
    // a pair.
    QAction* item = menu->addAction(caption.replace(QLatin1Char('&'), QStringLiteral("&&")));
    item->setData(text);
    group->addAction(item);
  }
  menu->addSeparator();
  menu->addAction(QStringLiteral("编辑回复..."));
}

void TReply::FillReplyList(QListWidget* list) const {
  list->clear();
  list->addItems(FTexts);
}

// The new texts stay in memory even when saving fails and false is returned.
bool TReply::TakeReplyList(const QListWidget* list) {
  FTexts.clear();
  for (int i = 0; i < list->count(); ++i) FTexts << list->item(i)->text();
  return SaveReplies();
}

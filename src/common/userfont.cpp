/*
 * Holds four font texts in memory and mirrors them in one section of an ini file. Key and Text
 * turn the same Field value into an ini key and a member, so Load and Save reach the file and the
 * memory by one route. Load or SetFileName has to come before Save, which otherwise has no file to
 * write to.
 */
#include "common/userfont.h"

#include "common/inifile.h"

namespace {
const QString kSection = QStringLiteral("Font");
// Load walks this list, so a new Field value that is not added here keeps its default and is never
// read.
constexpr TUserFont::Field kFields[] = {TUserFont::Field::Chat, TUserFont::Field::Laba,
                                        TUserFont::Field::RoomNotice,
                                        TUserFont::Field::SystemNotice};
}  // namespace

const QString& TUserFont::DefaultText() {
  static const QString text = QString::fromUtf8("宋体,9,0,0,0,0");
  return text;
}

QString TUserFont::Key(Field field) {
  switch (field) {
    case Field::Chat:
      return QStringLiteral("Chat");
    case Field::Laba:
      return QStringLiteral("Laba");
    case Field::RoomNotice:
      return QStringLiteral("RoomNotice");
    case Field::SystemNotice:
      return QStringLiteral("SystemNotice");
  }
  return {};
}

QString& TUserFont::Text(Field field) {
  switch (field) {
    case Field::Chat:
      return Chat;
    case Field::Laba:
      return Laba;
    case Field::RoomNotice:
      return RoomNotice;
    case Field::SystemNotice:
      break;
  }
  return SystemNotice;
}

const QString& TUserFont::Text(Field field) const {
  // The cast is harmless because the other overload only picks a member, and the result is const
  // again on return.
  return const_cast<TUserFont*>(this)->Text(field);
}

void TUserFont::Load(const QString& configFile) {
  FFileName = configFile;
  const IniFile ini(configFile);
  for (Field field : kFields) {
    const QString text = ini.ReadString(kSection, Key(field));
    Text(field) = text.isEmpty() ? DefaultText() : text;
  }
}

void TUserFont::SetFileName(const QString& configFile) { FFileName = configFile; }

QString TUserFont::FileName() const { return FFileName; }

bool TUserFont::Save(Field field, const QString& text) {
  // The memory is changed first, so the new text stays in effect even when false is returned.
  Text(field) = text;
  if (FFileName.isEmpty()) return false;
  IniFile ini(FFileName);
  return ini.WriteString(kSection, Key(field), text);
}

TUserFont& UserFont() {
  static TUserFont fonts;
  return fonts;
}

#pragma once
// The four font texts of the logged-in account, kept in section [Font] of
// its Config.dat: the room chat input, the loudspeaker, the temporary room
// notice and the system notice. The text form is the font picker's.

#include <QString>

class TUserFont {
 public:
  enum class Field { Chat, Laba, RoomNotice, SystemNotice };
  static const QString& DefaultText();
  static QString Key(Field field);

  QString Chat = DefaultText();
  QString Laba = DefaultText();
  QString RoomNotice = DefaultText();
  QString SystemNotice = DefaultText();

  QString& Text(Field field);
  const QString& Text(Field field) const;

  // Fills all four from the file (missing or empty keys give the default)
  // and keeps the file for Save.
  void Load(const QString& configFile);
  // Points at the file without reading it.
  void SetFileName(const QString& configFile);
  QString FileName() const;

  // Sets one text and writes it into the file; false when there is no file
  // or it could not be written.
  bool Save(Field field, const QString& text);

 private:
  QString FFileName;
};

// The font texts of the logged-in account.
TUserFont& UserFont();

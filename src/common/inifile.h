#pragma once
// An INI file as the settings files of the program folder are written:
// GBK text, "[section]" and "key=value" lines, sections and keys kept in
// file order, looked up without regard to case. Reading a missing or
// unreadable file gives an empty store; writing creates the file (and its
// folder) and replaces it atomically, so a crash never leaves half a file.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

class IniFile {
 public:
  // Reads the file now; later reads see this content plus own writes.
  explicit IniFile(const QString& fileName);

  // Parses GBK text (used by the constructor and by fuzzing).
  static IniFile FromBytes(const QByteArray& bytes);

  QString FileName() const;

  QString ReadString(const QString& section, const QString& key, const QString& def = {}) const;
  int ReadInteger(const QString& section, const QString& key, int def = 0) const;
  bool ReadBool(const QString& section, const QString& key, bool def = false) const;

  // Each write changes the store and saves the whole file at once.
  // Returns false when the file could not be written.
  bool WriteString(const QString& section, const QString& key, const QString& value);
  bool WriteInteger(const QString& section, const QString& key, int value);
  bool WriteBool(const QString& section, const QString& key, bool value);  // 1 or 0

  bool SectionExists(const QString& section) const;
  bool ValueExists(const QString& section, const QString& key) const;
  QStringList Sections() const;
  QStringList Keys(const QString& section) const;

  // The file's text as it would be saved.
  QByteArray ToBytes() const;

 private:
  struct Entry {
    QString key;
    QString value;
  };
  struct Section {
    QString name;
    std::vector<Entry> entries;
  };
  IniFile() = default;
  void Parse(const QByteArray& bytes);
  bool Save() const;
  const Section* FindSection(const QString& name) const;
  Section& EnsureSection(const QString& name);

  QString FFileName;
  std::vector<Section> FSections;
};

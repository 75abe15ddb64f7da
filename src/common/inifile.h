#pragma once
// An INI file as the settings files of the program folder are written:
// GBK text, "[section]" and "key=value" lines, sections and keys kept in
// file order, looked up without regard to case. Reading a missing file
// gives an empty store; writing creates the file (and its folder) and
// replaces it atomically, so a crash never leaves half a file.
//
// Lines that are not "[section]" or "key=value" (comments starting with
// ";", blank lines, junk) are kept and written back byte for byte, and so
// is every line whose value was not changed. Lookups follow the platform's
// INI reader: the first section and the first key of a name win, keys and
// values are trimmed.
//
// A file that exists but cannot be read whole (no read right, not a plain
// file, or larger than kMaxFileBytes, which no settings file of ours is)
// reads as empty and is never overwritten: its writes return false, so it
// costs no memory and loses no data. A line longer than kMaxLineBytes is
// kept verbatim but never parsed.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

class IniFile {
 public:
  static constexpr qsizetype kMaxFileBytes = 4 * 1024 * 1024;
  static constexpr qsizetype kMaxLineBytes = 64 * 1024;

  // Reads the file now; later reads see this content plus own writes.
  explicit IniFile(const QString& fileName);

  // Parses GBK text (used by the constructor and by fuzzing). Such a store
  // has no file: its writes change the store only.
  static IniFile FromBytes(const QByteArray& bytes);

  QString FileName() const;
  // True when the file existed and was read whole (false for a missing,
  // unreadable or oversized file).
  bool Loaded() const;

  QString ReadString(const QString& section, const QString& key, const QString& def = {}) const;
  int ReadInteger(const QString& section, const QString& key, int def = 0) const;
  bool ReadBool(const QString& section, const QString& key, bool def = false) const;

  // Each write changes the store and saves the whole file at once.
  // Returns false when the file could not be written, or when the section or
  // key cannot be a name of an INI line (empty, line breaks, a key with "="
  // or starting with ";" or "[", a section with "]"): then nothing changes.
  // Line breaks inside a value become spaces and the value is trimmed, so
  // the store holds what a later read of the file gives.
  bool WriteString(const QString& section, const QString& key, const QString& value);
  bool WriteInteger(const QString& section, const QString& key, int value);
  bool WriteBool(const QString& section, const QString& key, bool value);  // 1 or 0
  // Several values of one section with a single save: all or none.
  using KeyValue = std::pair<QString, QString>;
  bool WriteStrings(const QString& section, const std::vector<KeyValue>& values);
  // The section's lines become exactly these values, in this order (other
  // sections stay as they are), with a single save: all or none.
  bool ReplaceSection(const QString& section, const std::vector<KeyValue>& values);

  bool SectionExists(const QString& section) const;
  bool ValueExists(const QString& section, const QString& key) const;
  QStringList Sections() const;
  QStringList Keys(const QString& section) const;

  // The file's text as it would be saved.
  QByteArray ToBytes() const;

 private:
  // One line of a section. key is empty for a line that holds no value.
  struct Entry {
    QString key;
    QString value;
    QByteArray line;  // what is written back, without the line end
  };
  struct Section {
    QString name;
    QByteArray header;  // the "[name]" line; empty for lines before any section
    std::vector<Entry> entries;
  };
  IniFile() = default;
  void Parse(const QByteArray& bytes);
  bool Save() const;
  const Section* FindSection(const QString& name) const;
  Section& EnsureSection(const QString& name);
  bool SetValue(const QString& section, const QString& key, const QString& value);
  const Entry* FindEntry(const QString& section, const QString& key) const;

  QString FFileName;
  std::vector<Section> FSections;
  bool FLoaded = false;
  bool FProtected = false;  // the file exists but was not read whole: never replace it
};

/*
 * Keeps a settings file in memory as a list of sections whose entries hold both the raw line and,
 * for value lines, the decoded key and value. Parse fills that list; reads go through FindSection
 * and FindEntry and use the decoded side, while ToBytes joins only the raw side. An edit therefore
 * has to change both, which SetValue does for the public writers before Save puts the whole store
 * on disk. FProtected, set by the constructor, makes the writers refuse before they touch the
 * store.
 */
#include "common/inifile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <climits>

#include "common/gbk.h"

namespace {

// Parse strips the line ends, so ToBytes adds this one after each line, including a last line that
// had none.
const QByteArray kLineEnd = "\r\n";

bool IsAsciiSpace(QChar c) {
  const char16_t u = c.unicode();
  return u == ' ' || u == '\t' || u == '\r' || u == '\n' || u == '\v' || u == '\f';
}

// Only ASCII blanks: an ideographic space belongs to the value.
QString TrimAscii(const QString& text) {
  qsizetype begin = 0;
  qsizetype end = text.size();
  while (begin < end && IsAsciiSpace(text[begin])) ++begin;
  while (end > begin && IsAsciiSpace(text[end - 1])) --end;
  return text.mid(begin, end - begin);
}

bool SameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

bool HasLineBreak(const QString& text) {
  return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
}

// What a text becomes once it has been through the file.
QString AsStored(const QString& text) { return gbk::decode(gbk::encode(text)); }

// A "]" would end the header early: "[a]b]" reads back as section "a".
bool IsValidSectionName(const QString& name) {
  return !name.isEmpty() && !HasLineBreak(name) && !name.contains(QLatin1Char(']'));
}

// Each refused form would read back as something else: key "a=b" with value 1 gives key "a" with
// value "b=1", and key "[a]" gives a section header.
bool IsValidKey(const QString& key) {
  return !key.isEmpty() && !HasLineBreak(key) && !key.contains(QLatin1Char('=')) &&
         !key.startsWith(QLatin1Char(';')) && !key.startsWith(QLatin1Char('['));
}

QString StoredValue(QString value) {
  // Each break character becomes its own space, so "a\r\nb" is stored with two spaces between the
  // letters.
  value.replace(QLatin1Char('\r'), QLatin1Char(' '));
  value.replace(QLatin1Char('\n'), QLatin1Char(' '));
  // Trimmed after the GBK round trip too: a character GBK drops (a soft
  // hyphen) can leave a blank at the edge that the next read would trim.
  return TrimAscii(AsStored(TrimAscii(value)));
}

// Decimal, or hexadecimal after "0x" or "$", with an optional sign; anything
// else (or a number beyond int) gives the default.
int ParseInteger(const QString& raw, int def) {
  QString text = TrimAscii(raw);
  bool negative = false;
  if (text.startsWith(QLatin1Char('-')) || text.startsWith(QLatin1Char('+'))) {
    negative = text.startsWith(QLatin1Char('-'));
    text.remove(0, 1);
  }
  int base = 10;
  if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
    base = 16;
    text.remove(0, 2);
  } else if (text.startsWith(QLatin1Char('$'))) {
    base = 16;
    text.remove(0, 1);
  }
  // A sign is accepted only before the base prefix: "-0x10" is -16, while "--5" and "0x-5" give
  // def. A bare "0x" or "$" has no digits left and ends here too.
  if (text.isEmpty() || text.startsWith(QLatin1Char('-')) || text.startsWith(QLatin1Char('+')))
    return def;
  bool ok = false;
  const qulonglong magnitude = text.toULongLong(&ok, base);
  if (!ok) return def;
  // The negative side reaches one further: "-2147483648" is accepted, "2147483648" gives def.
  // Hexadecimal does not wrap either, so "0xFFFFFFFF" gives def and not -1.
  const qulonglong limit = negative ? qulonglong(INT_MAX) + 1 : qulonglong(INT_MAX);
  if (magnitude > limit) return def;
  return negative ? int(-qlonglong(magnitude)) : int(magnitude);
}

}  // namespace

IniFile::IniFile(const QString& fileName) : FFileName(fileName) {
  const QFileInfo info(fileName);
  // A missing file leaves FProtected false, so a later write may create it.
  if (!info.exists()) return;
  QFile file(fileName);
  // Not a plain file (a folder, a device, a pipe) or not readable: keep
  // away from it entirely.
  if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
    FProtected = true;
    return;
  }
  // Asking for one byte more than the limit tells a file of exactly kMaxFileBytes, which is
  // accepted, from a larger one without reading the rest.
  const QByteArray bytes = file.read(kMaxFileBytes + 1);
  if (bytes.size() > kMaxFileBytes || file.error() != QFileDevice::NoError) {
    FProtected = true;
    return;
  }
  Parse(bytes);
  FLoaded = true;
}

// FFileName stays empty, which Save takes as nothing to write. Oversized input gives an empty
// store with Loaded() false.
IniFile IniFile::FromBytes(const QByteArray& bytes) {
  IniFile ini;
  if (bytes.size() <= kMaxFileBytes) {
    ini.Parse(bytes);
    ini.FLoaded = true;
  }
  return ini;
}

QString IniFile::FileName() const { return FFileName; }

bool IniFile::Loaded() const { return FLoaded; }

void IniFile::Parse(const QByteArray& bytes) {
  FSections.clear();
  // Points into FSections, which may move its elements when it grows, so it is set again from
  // back() after each push_back.
  Section* current = nullptr;
  qsizetype pos = 0;
  while (pos < bytes.size()) {
    qsizetype end = bytes.indexOf('\n', pos);
    if (end < 0) end = bytes.size();
    QByteArray line = bytes.mid(pos, end - pos);
    pos = end + 1;
    if (line.endsWith('\r')) line.chop(1);

    // Starts with the raw line only. An entry whose key stays empty is kept for ToBytes but
    // skipped by lookups.
    Entry entry{{}, {}, line};
    if (line.size() <= kMaxLineBytes) {
      // Parse the decoded text: GBK trail bytes can look like "[" or "]".
      const QString text = TrimAscii(gbk::decode(line));
      // Text after the "]" does not count for the name but stays in the header: "[net] x" is
      // section "net" and is written back whole.
      const qsizetype close = text.indexOf(QLatin1Char(']'));
      if (text.startsWith(QLatin1Char('[')) && close > 0) {
        FSections.push_back(Section{TrimAscii(text.mid(1, close - 1)), line, {}});
        current = &FSections.back();
        continue;
      }
      // Splits at the first "=", so "a=b=c" has the value "b=c". A line such as "=5" has no key
      // and stays a plain line.
      const qsizetype eq = text.indexOf(QLatin1Char('='));
      if (!text.startsWith(QLatin1Char(';')) && eq > 0) {
        entry.key = TrimAscii(text.left(eq));
        entry.value = TrimAscii(text.mid(eq + 1));
      }
    }
    if (!current) {
      FSections.push_back(Section{});  // lines before the first section
      current = &FSections.back();
    }
    current->entries.push_back(std::move(entry));
  }
}

QByteArray IniFile::ToBytes() const {
  QByteArray out;
  for (const Section& section : FSections) {
    if (!section.header.isEmpty()) out += section.header + kLineEnd;
    for (const Entry& entry : section.entries) out += entry.line + kLineEnd;
  }
  return out;
}

bool IniFile::Save() const {
  if (FFileName.isEmpty()) return true;  // a store made from bytes has no file
  const QFileInfo info(FFileName);
  if (!QDir().mkpath(info.absolutePath())) return false;
  QSaveFile file(FFileName);
  if (!file.open(QIODevice::WriteOnly)) return false;
  const QByteArray bytes = ToBytes();
  // After a short write the new content is discarded, so the existing file stays as it was; only
  // commit() puts the new one in its place.
  if (file.write(bytes) != bytes.size()) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

const IniFile::Section* IniFile::FindSection(const QString& name) const {
  // Sections without a header hold the lines before the first "[section]"; skipping them means a
  // value up there cannot be looked up, though it is still saved.
  for (const Section& section : FSections)
    if (!section.header.isEmpty() && SameName(section.name, name)) return &section;
  return nullptr;
}

IniFile::Section& IniFile::EnsureSection(const QString& name) {
  for (Section& section : FSections)
    if (!section.header.isEmpty() && SameName(section.name, name)) return section;
  // Name and header are both built from the GBK round trip, so they agree with what the next Parse
  // would give.
  const QString stored = AsStored(name);
  FSections.push_back(Section{stored, "[" + gbk::encode(stored) + "]", {}});
  return FSections.back();
}

const IniFile::Entry* IniFile::FindEntry(const QString& section, const QString& key) const {
  const Section* found = FindSection(section);
  if (!found || key.isEmpty()) return nullptr;
  for (const Entry& entry : found->entries)
    if (!entry.key.isEmpty() && SameName(entry.key, key)) return &entry;
  return nullptr;
}

QString IniFile::ReadString(const QString& section, const QString& key, const QString& def) const {
  // A key that is present with nothing after "=" gives an empty string, not def.
  const Entry* entry = FindEntry(section, key);
  return entry ? entry->value : def;
}

int IniFile::ReadInteger(const QString& section, const QString& key, int def) const {
  const Entry* entry = FindEntry(section, key);
  return entry ? ParseInteger(entry->value, def) : def;
}

bool IniFile::ReadBool(const QString& section, const QString& key, bool def) const {
  // Any nonzero number counts as true. Text that is not a number, such as "yes", falls back to
  // def.
  return ReadInteger(section, key, def ? 1 : 0) != 0;
}

// Changes the store only; callers save afterwards, so that several values can share one save. An
// existing key keeps its place and spelling, while its line is rebuilt: "Port = 1" set to 2
// becomes "Port=2".
bool IniFile::SetValue(const QString& sectionName, const QString& keyName, const QString& value) {
  const QString name = TrimAscii(sectionName);
  const QString key = TrimAscii(keyName);
  if (FProtected || !IsValidSectionName(name) || !IsValidKey(key)) return false;

  Section& section = EnsureSection(name);
  const QString stored = StoredValue(value);
  // end() stands for no value line seen; a new key then goes to the top of the section.
  auto lastValue = section.entries.end();
  for (auto it = section.entries.begin(); it != section.entries.end(); ++it) {
    if (it->key.isEmpty()) continue;
    if (SameName(it->key, key)) {
      it->key = AsStored(it->key);  // bytes GBK cannot decode are written as "?"
      it->value = stored;
      it->line = gbk::encode(it->key) + "=" + gbk::encode(stored);
      return true;
    }
    lastValue = it;
  }
  // A new key goes after the section's last value, ahead of any blank or
  // comment lines that separate it from the next section.
  const auto at = lastValue == section.entries.end() ? section.entries.begin() : lastValue + 1;
  const QString storedKey = AsStored(key);
  section.entries.insert(
      at, Entry{storedKey, stored, gbk::encode(storedKey) + "=" + gbk::encode(stored)});
  return true;
}

bool IniFile::WriteString(const QString& section, const QString& key, const QString& value) {
  return SetValue(section, key, value) && Save();
}

bool IniFile::WriteStrings(const QString& section, const std::vector<KeyValue>& values) {
  const QString name = TrimAscii(section);
  if (FProtected || !IsValidSectionName(name)) return false;
  for (const KeyValue& kv : values)
    if (!IsValidKey(TrimAscii(kv.first))) return false;
  // All keys were checked above, so no call can refuse halfway through the list. If a key occurs
  // twice, the later value wins.
  for (const KeyValue& kv : values) SetValue(name, kv.first, kv.second);
  return Save();
}

bool IniFile::ReplaceSection(const QString& section, const std::vector<KeyValue>& values) {
  const QString name = TrimAscii(section);
  if (FProtected || !IsValidSectionName(name)) return false;
  for (const KeyValue& kv : values)
    if (!IsValidKey(TrimAscii(kv.first))) return false;
  // The whole list is copied because sections may be erased below; a failed save puts it back.
  const std::vector<Section> before = FSections;
  bool kept = false;
  for (auto it = FSections.begin(); it != FSections.end();) {
    if (it->header.isEmpty() || !SameName(it->name, name)) {
      ++it;
    } else if (!kept) {
      it->entries.clear();  // the first keeps the section's place
      kept = true;
      ++it;
    } else {
      it = FSections.erase(it);
    }
  }
  // Each new key lands after the previous one, which keeps the given order. Repeated keys merge:
  // a=1, b=2, A=3 leaves a=3, b=2. With no values, an existing section keeps just its header.
  for (const KeyValue& kv : values) SetValue(name, kv.first, kv.second);
  if (Save()) return true;
  FSections = before;
  return false;
}

bool IniFile::WriteInteger(const QString& section, const QString& key, int value) {
  return WriteString(section, key, QString::number(value));
}

bool IniFile::WriteBool(const QString& section, const QString& key, bool value) {
  return WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool IniFile::SectionExists(const QString& section) const { return FindSection(section); }

bool IniFile::ValueExists(const QString& section, const QString& key) const {
  return FindEntry(section, key);
}

QStringList IniFile::Sections() const {
  QStringList names;
  for (const Section& section : FSections) {
    if (section.header.isEmpty()) continue;
    // A repeated section is listed once, in its first spelling, matching the one FindSection
    // returns.
    if (!names.contains(section.name, Qt::CaseInsensitive)) names << section.name;
  }
  return names;
}

QStringList IniFile::Keys(const QString& section) const {
  QStringList keys;
  // Only the first section of that name is listed, as in lookups; keys under a later duplicate
  // header do not appear.
  const Section* found = FindSection(section);
  if (!found) return keys;
  for (const Entry& entry : found->entries)
    if (!entry.key.isEmpty() && !keys.contains(entry.key, Qt::CaseInsensitive)) keys << entry.key;
  return keys;
}

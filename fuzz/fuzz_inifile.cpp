// Any bytes parse; the text written back parses to the same store, and a
// value written into it reads back the same after another round trip.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "common/inifile.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

void CheckSameStore(const IniFile& a, const IniFile& b) {
  Check(a.Sections() == b.Sections());
  for (const QString& section : a.Sections()) {
    Check(a.Keys(section) == b.Keys(section));
    for (const QString& key : a.Keys(section))
      Check(a.ReadString(section, key) == b.ReadString(section, key));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  IniFile first = IniFile::FromBytes(bytes);
  const QByteArray written = first.ToBytes();
  const IniFile second = IniFile::FromBytes(written);
  CheckSameStore(first, second);
  Check(second.ToBytes() == written);

  // Write into the first key found (or a new one), with a value made of the
  // input's tail, and read it back through the bytes.
  const QStringList sections = first.Sections();
  const QString section = sections.isEmpty() ? QStringLiteral("s") : sections.first();
  const QStringList keys = first.Keys(section);
  const QString key = keys.isEmpty() ? QStringLiteral("k") : keys.first();
  const QString value = QString::fromUtf8(bytes.right(32));
  if (first.WriteString(section, key, value)) {
    const IniFile third = IniFile::FromBytes(first.ToBytes());
    Check(third.ReadString(section, key) == first.ReadString(section, key));
    CheckSameStore(first, third);
  }
  (void)first.ReadInteger(section, key, 0);
  return 0;
}

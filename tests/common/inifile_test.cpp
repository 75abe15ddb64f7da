/*
 * Pins down how IniFile parses, answers and rewrites GBK ini data, both from bytes in memory and
 * from files on disk. In memory a test goes from FromBytes through reads or writes to ToBytes; on
 * disk it opens a path in a temporary folder, writes through the store and looks at the file
 * again. Many expectations compare whole byte sequences, because parsed values alone would not
 * show a change in spacing, key order or line ends. Chinese text is UTF-8 in this source, so
 * expected file content passes through Gbk first.
 */
#include "common/inifile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "common/gbk.h"

namespace {

// A file that cannot be opened gives the same empty array as an empty file, so tests that care
// about existence ask QFile::exists as well.
QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A failed ASSERT_TRUE leaves only this helper, not the calling test. The file is closed when f
// goes out of scope, so an IniFile opened afterwards sees all the bytes.
void WriteAll(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

QByteArray Gbk(const char* utf8) { return gbk::encode(QString::fromUtf8(utf8)); }

}  // namespace

TEST(IniFile, ReadsGbkValuesTrimmedAndWithoutRegardToCase) {
  // Mixes both line ends, an indented key and spaces around the value. The space after 张三 is part
  // of the encoded bytes and still has to be trimmed.
  const QByteArray text = "; settings\r\n[User]\r\n  Name =  " + Gbk("张三 ") +
                          "\r\nEmpty=\r\n[Font]\nChat=" + Gbk("宋体,9,0,0,0,0") + "\n";
  const IniFile ini = IniFile::FromBytes(text);
  EXPECT_EQ(ini.ReadString("user", "NAME"), QString::fromUtf8("张三"));
  EXPECT_EQ(ini.ReadString("FONT", "chat"), QString::fromUtf8("宋体,9,0,0,0,0"));
  // A key that is there but empty gives the empty text, not the default.
  EXPECT_EQ(ini.ReadString("User", "Empty", "d"), QString());
  EXPECT_EQ(ini.ReadString("User", "Missing", "d"), QStringLiteral("d"));
  EXPECT_EQ(ini.ReadString("Nowhere", "Name", "d"), QStringLiteral("d"));
  EXPECT_TRUE(ini.ValueExists("USER", "empty"));
  EXPECT_FALSE(ini.ValueExists("User", "Missing"));
  EXPECT_TRUE(ini.SectionExists("font"));
}

TEST(IniFile, KeepsSectionsAndKeysInFileOrderAndFirstNameWins) {
  // "B=3" repeats "b" in another case, so 1 stays the value and Keys lists "b" once. Nothing from
  // the second [ZETA] shows up, neither "c" nor "A=7".
  const IniFile ini = IniFile::FromBytes(
      "[zeta]\r\nb=1\r\na=2\r\nB=3\r\n[alpha]\r\nx=1\r\n[ZETA]\r\nc=9\r\nA=7\r\n");
  EXPECT_EQ(ini.Sections(), QStringList({"zeta", "alpha"}));
  EXPECT_EQ(ini.Keys("Zeta"), QStringList({"b", "a"}));
  EXPECT_EQ(ini.ReadString("zeta", "b"), QStringLiteral("1"));
  // Like the platform's reader, only the first of two same-named sections counts.
  EXPECT_EQ(ini.ReadString("zeta", "c", "none"), QStringLiteral("none"));
}

TEST(IniFile, SectionHeadersAreFoundInDecodedTextNotInRawBytes) {
  // "穄" is 0xB7 0x5D in GBK: its trail byte is "]".
  const QString name = QString::fromUtf8("房间穄名");
  // A search for "]" in the raw bytes would stop inside 穄 and cut the name there, leaving half a
  // character.
  const IniFile ini = IniFile::FromBytes("[" + gbk::encode(name) + "]\r\nk=v\r\n");
  EXPECT_EQ(ini.Sections(), QStringList({name}));
  EXPECT_EQ(ini.ReadString(name, "k"), QStringLiteral("v"));
}

TEST(IniFile, IntegersAndBooleans) {
  const IniFile ini = IniFile::FromBytes(
      "[n]\r\ndec= 42 \r\nneg=-7\r\nhex=0x1F\r\ndollar=$10\r\nword=abc\r\nbig=99999999999\r\n"
      "min=-2147483648\r\none=1\r\nzero=0\r\ntwo=2\r\ntext=true\r\nhalf=12ab\r\n");
  // The default passed is -1, so an expected -1 means refused or absent: no digits, beyond 32
  // bits, trailing letters, no such key. Both 0x1F and $10 are hexadecimal, giving 31 and 16. The
  // smallest int is written as a subtraction because 2147483648 does not fit an int literal.
  struct Case {
    const char* key;
    int expected;
  } cases[] = {{"dec", 42}, {"neg", -7},  {"hex", 31},  {"dollar", 16},          {"word", -1},
               {"big", -1}, {"half", -1}, {"none", -1}, {"min", -2147483647 - 1}};
  for (const Case& c : cases) EXPECT_EQ(ini.ReadInteger("n", c.key, -1), c.expected) << c.key;
  EXPECT_TRUE(ini.ReadBool("n", "one"));
  EXPECT_TRUE(ini.ReadBool("n", "two"));
  // The default is the opposite of the expected answer, so a false here can only come from the
  // stored 0.
  EXPECT_FALSE(ini.ReadBool("n", "zero", true));
  EXPECT_TRUE(ini.ReadBool("n", "text", true));  // not a number: the default
  EXPECT_FALSE(ini.ReadBool("n", "text", false));
  EXPECT_TRUE(ini.ReadBool("n", "missing", true));
}

TEST(IniFile, MissingFileReadsEmptyAndFirstWriteCreatesFolderAndFile) {
  QTemporaryDir dir;
  const QString path = dir.path() + "/Users/abc/Config.dat";
  // Opening and reading must not create anything; the folders Users/abc do not exist until the
  // first write.
  IniFile ini(path);
  EXPECT_FALSE(ini.Loaded());
  EXPECT_TRUE(ini.Sections().isEmpty());
  EXPECT_EQ(ini.ReadString("user", "path", "d"), QStringLiteral("d"));
  EXPECT_FALSE(QFile::exists(path));

  ASSERT_TRUE(ini.WriteString("user", "path", ""));
  ASSERT_TRUE(ini.WriteString("font", "roomfont", QString::fromUtf8("宋体,9,0,0,0,0")));
  ASSERT_TRUE(ini.WriteBool("MaskOff", "Gift", true));
  ASSERT_TRUE(ini.WriteInteger("user", "count", -3));
  // "count" was written last but joins [user] right after "path", while new sections line up in
  // the order of their first write. The empty value keeps its line, and true is stored as 1.
  EXPECT_EQ(ReadAll(path), "[user]\r\npath=\r\ncount=-3\r\n[font]\r\nroomfont=" +
                               Gbk("宋体,9,0,0,0,0") + "\r\n[MaskOff]\r\nGift=1\r\n");
  const IniFile again(path);
  EXPECT_TRUE(again.Loaded());
  EXPECT_EQ(again.ReadInteger("USER", "Count"), -3);
}

TEST(IniFile, RewriteKeepsOtherLinesByteForByteAndChangesOnlyTheValue) {
  QTemporaryDir dir;
  const QString path = dir.path() + "/a.ini";
  // The junk line, the blank line and the bytes that are not valid GBK must come back unchanged.
  // Decoding and encoding whole lines again could not promise that, so untouched lines have to be
  // kept as raw bytes.
  const QByteArray original = "; comment " + Gbk("注释") + "\r\n" +
                              "junk line without equals\r\n"
                              "\r\n"
                              "[Room]\r\n"
                              "IP = 10.0.0.1 \r\n"
                              "\xFF\xFE\x01binary\r\n"
                              "RoomID=1002\r\n"
                              "\r\n"
                              "[Other]\r\n"
                              "x=1\r\n";
  WriteAll(path, original);
  IniFile ini(path);
  ASSERT_TRUE(ini.WriteString("room", "roomid", QString::fromUtf8("二零")));
  ASSERT_TRUE(ini.WriteString("Room", "Added", "v"));
  QByteArray expected = original;
  // The value changes in place under the file's own spelling, RoomID, although the write said
  // "roomid". The new key goes straight after the last key of its section, before the blank line
  // that sets off [Other].
  expected.replace("RoomID=1002\r\n", "RoomID=" + Gbk("二零") + "\r\nAdded=v\r\n");
  EXPECT_EQ(ReadAll(path), expected);
  // The value line that was not written is kept with its own spacing.
  EXPECT_TRUE(ReadAll(path).contains("IP = 10.0.0.1 \r\n"));
}

TEST(IniFile, LineEndsOfAnyKindReadAndAreWrittenAsCrLf) {
  // The last line has no line end at all; it is still read, and gets one when written.
  const IniFile ini = IniFile::FromBytes("[a]\nk=1\r\nj=2");
  EXPECT_EQ(ini.ReadString("a", "j"), QStringLiteral("2"));
  EXPECT_EQ(ini.ToBytes(), QByteArray("[a]\r\nk=1\r\nj=2\r\n"));
}

TEST(IniFile, RefusesNamesThatCannotBeAnIniLineAndFlattensLineBreaksInValues) {
  IniFile ini = IniFile::FromBytes("[s]\r\nk=1\r\n");
  // Each name would read back as something else: "a=b" would split at the first "=", ";k" would be
  // a comment, "[k" would look like a header, "a]b" would close its header early, and a line break
  // would make two lines.
  struct Case {
    const char* section;
    const char* key;
  } bad[] = {{"s", ""},     {"s", "a=b"}, {"s", ";k"},  {"s", "[k"},
             {"s", "a\nb"}, {"", "k"},    {"a]b", "k"}, {"a\r\nb", "k"}};
  for (const Case& c : bad) EXPECT_FALSE(ini.WriteString(c.section, c.key, "x")) << c.key;
  // A refused write leaves no trace, not even an empty section for the bad section names.
  EXPECT_EQ(ini.ToBytes(), QByteArray("[s]\r\nk=1\r\n"));

  // A value cannot inject a key or a section into the file.
  ASSERT_TRUE(ini.WriteString("s", "k", " a\r\n[evil]\r\nisp=1 "));
  // Each CR and each LF becomes one space, so "\r\n" turns into two, and the outer spaces are
  // trimmed. The store already answers with that form before the file is read again.
  EXPECT_EQ(ini.ReadString("s", "k"), QStringLiteral("a  [evil]  isp=1"));
  const IniFile reread = IniFile::FromBytes(ini.ToBytes());
  EXPECT_EQ(reread.Sections(), QStringList({"s"}));
  EXPECT_EQ(reread.ReadString("s", "k"), ini.ReadString("s", "k"));
}

TEST(IniFile, TextGbkCannotHoldIsStoredAsTheFileHoldsIt) {
  IniFile ini = IniFile::FromBytes({});
  // U+1F600 has no GBK code and is encoded as "?". Keeping the original text in memory would make
  // the answer change after a reload.
  ASSERT_TRUE(ini.WriteString("s", "k", QString::fromUcs4(U"a\U0001F600b")));
  EXPECT_EQ(ini.ReadString("s", "k"), QStringLiteral("a?b"));
  EXPECT_EQ(IniFile::FromBytes(ini.ToBytes()).ReadString("s", "k"), QStringLiteral("a?b"));
}

TEST(IniFile, WriteReplacesTheFileWholeAndLeavesNoTemporaryFiles) {
  QTemporaryDir dir;
  const QString path = dir.path() + "/c.ini";
  WriteAll(path, "[a]\r\nk=old\r\n");
  IniFile ini(path);
  // Another writer changes the file after it was read: a write saves this
  // store's whole content, it does not patch the file in place.
  WriteAll(path, "[b]\r\nz=1\r\n");
  ASSERT_TRUE(ini.WriteString("a", "k", "new"));
  EXPECT_EQ(ReadAll(path), QByteArray("[a]\r\nk=new\r\n"));
  // Hidden files are listed too, so a leftover temporary file with a leading dot would also show.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"c.ini"}));
}

TEST(IniFile, OversizedOrUnreadableFileIsNeverOverwritten) {
  QTemporaryDir dir;
  const QString big = dir.path() + "/big.ini";
  // One byte over the limit. Loaded() is false here just as for a missing file, yet a missing file
  // may be created by a write while this one must be left alone, so the store has to tell the two
  // cases apart.
  QByteArray huge(IniFile::kMaxFileBytes + 1, 'x');
  WriteAll(big, huge);
  IniFile ini(big);
  EXPECT_FALSE(ini.Loaded());
  EXPECT_FALSE(ini.WriteString("a", "k", "v"));
  EXPECT_EQ(QFileInfo(big).size(), huge.size());

  // A folder in place of the file.
  const QString folder = dir.path() + "/folder.ini";
  ASSERT_TRUE(QDir().mkpath(folder));
  IniFile onFolder(folder);
  EXPECT_FALSE(onFolder.WriteString("a", "k", "v"));
  EXPECT_TRUE(QFileInfo(folder).isDir());
}

TEST(IniFile, LongLinesAreKeptButNotParsed) {
  // With "k=" in front the line is two bytes over the limit. Only this line is skipped; the key
  // after it is still found.
  QByteArray longLine = "k=" + QByteArray(IniFile::kMaxLineBytes, 'v');
  const IniFile ini = IniFile::FromBytes("[a]\r\n" + longLine + "\r\nshort=1\r\n");
  EXPECT_FALSE(ini.ValueExists("a", "k"));
  EXPECT_EQ(ini.ReadString("a", "short"), QStringLiteral("1"));
  EXPECT_EQ(ini.ToBytes(), "[a]\r\n" + longLine + "\r\nshort=1\r\n");
}

TEST(IniFile, LinesBeforeTheFirstSectionAreKeptButHoldNoValues) {
  IniFile ini = IniFile::FromBytes("loose=1\r\n[a]\r\nk=2\r\n");
  EXPECT_EQ(ini.Sections(), QStringList({"a"}));
  EXPECT_FALSE(ini.ValueExists("", "loose"));
  // A new section is added at the end, and the loose first line stays where it was.
  ASSERT_TRUE(ini.WriteString("b", "n", "3"));
  EXPECT_EQ(ini.ToBytes(), QByteArray("loose=1\r\n[a]\r\nk=2\r\n[b]\r\nn=3\r\n"));
}

TEST(IniFile, SeveralValuesAreWrittenTogetherOrNotAtAll) {
  QTemporaryDir dir;
  const QString path = dir.path() + "/d.ini";
  IniFile ini(path);
  // The first pair is valid, but the "=" in the second name fails the whole call before anything
  // is stored or the file is created.
  EXPECT_FALSE(ini.WriteStrings("user", {{"path", "x"}, {"bad=key", "y"}}));
  EXPECT_FALSE(QFile::exists(path));
  EXPECT_FALSE(ini.ValueExists("user", "path"));
  // "PATH" names the same key as "path", so the later pair wins with z while the first spelling
  // and place stay.
  ASSERT_TRUE(ini.WriteStrings("user", {{"path", ""}, {"isp", "0"}, {"PATH", "z"}}));
  EXPECT_EQ(ReadAll(path), QByteArray("[user]\r\npath=z\r\nisp=0\r\n"));
}

// Found by the fuzz target: a value ending in a tab and a NUL.
TEST(IniFile, AValueWithControlCharactersReadsBackAsTheFileHoldsIt) {
  // The explicit length of 4 keeps the closing NUL, which a plain C string would lose. The test
  // compares the value before and after a reload instead of a fixed text, since trimming and
  // encoding may change it but must do so only once.
  IniFile ini = IniFile::FromBytes(QByteArray("\xc2\xad\t\0", 4));
  const QString value = QString::fromUtf8(QByteArray("\xc2\xad\t\0", 4));
  ASSERT_TRUE(ini.WriteString("s", "k", value));
  const IniFile reread = IniFile::FromBytes(ini.ToBytes());
  EXPECT_EQ(reread.ReadString("s", "k"), ini.ReadString("s", "k"));
  EXPECT_EQ(reread.Sections(), ini.Sections());
}

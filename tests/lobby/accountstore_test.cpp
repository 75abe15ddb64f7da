#include "lobby/accountstore.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "common/apppath.h"
#include "common/cipher.h"
#include "common/gbk.h"
#include "common/inifile.h"
#include "common/maskoffset.h"
#include "common/userfont.h"

namespace {

// The login window's account box, password box and two check boxes.
class FakeLoginView : public ILoginAccountView {
 public:
  void ClearAccounts() override {
    accounts.clear();
    selected = -1;
    accountText.clear();
  }
  void AddAccount(const QString& account) override { accounts << account; }
  void SelectAccount(int index) override {
    // A fatal check leaves only this method, not the test, but it keeps the list access below
    // within range.
    ASSERT_GE(index, 0);
    ASSERT_LT(index, accounts.size());
    selected = index;
    accountText = accounts[index];
  }
  QString Password() const override { return password; }
  void SetPassword(const QString& text) override { password = text; }
  bool RememberChecked() const override { return remember; }
  void SetRememberChecked(bool checked) override { remember = checked; }
  void SetAutoLoginChecked(bool checked) override { autoLogin = checked; }

  // The starting values differ from what the store would set, so a field that still holds "stale"
  // or true was not written.
  QStringList accounts{"stale"};
  int selected = 0;
  QString accountText = "stale";
  QString password = "stale";
  bool remember = true;
  bool autoLogin = true;
};

// A missing file and an empty one both give an empty result.
QByteArray ReadBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class AccountStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { SetAppPath(dir.path()); }
  // The path is reset before the temporary folder is removed, so later tests do not inherit a path
  // to a folder that is gone.
  void TearDown() override { SetAppPath({}); }

  // Paths are built by joining strings, so the slash at the end is needed.
  QString App() const { return dir.path() + "/"; }
  QString Config(const QString& account) const {
    return App() + "Users/" + account + "/Config.dat";
  }

  // Writes the bytes as they are; callers supply the CRLF line ends and the GBK encoding
  // themselves.
  void WriteConfig(const QString& account, const QByteArray& bytes) {
    ASSERT_TRUE(QDir().mkpath(App() + "Users/" + account));
    QFile f(Config(account));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }

  // Uses a view of its own, so nothing but the files, the fonts and the switches carries over from
  // a login to a later check.
  void Login(const QString& account, const QString& password, bool remember, bool guest = false) {
    FakeLoginView view;
    view.password = password;
    view.remember = remember;
    store.SaveLogin(view, account, guest);
  }

  // Starts from an untouched view, as the login window would at the next program start.
  FakeLoginView Listed() {
    FakeLoginView view;
    store.ListAccounts(view);
    return view;
  }

  QString LogText() const {
    QString text;
    const QDir logs(App() + "Log");
    for (const QString& name : logs.entryList({"*.log"}, QDir::Files))
      text += gbk::decode(ReadBytes(logs.filePath(name)));
    return text;
  }

  // Members are built in the order they are declared: the folder must come first because the
  // store's initializer calls App(), and the fonts and switches before the store that is given
  // them.
  QTemporaryDir dir;
  TUserFont fonts;
  TMaskOffSet switches;
  TAccountStore store{App(), "k3y", fonts, switches};
};

QByteArray Gbk(const QString& text) { return gbk::encode(text); }

}  // namespace

TEST_F(AccountStoreTest, FirstLoginCreatesTheAccountFilesInOrder) {
  Login("alice01", "secret", true);

  EXPECT_EQ(ReadBytes(App() + "lastlogin.dat"), QByteArray("[lastuser]\r\nuserid=alice01\r\n"));
  const IniFile config(Config("alice01"));
  const QString cipher = config.ReadString("user", "path");
  // The cipher text is checked only for its form, at least 16 uppercase hex digits, and then put
  // into the expected file as it was read.
  EXPECT_TRUE(QRegularExpression("^[0-9A-F]{16,}$").match(cipher).hasMatch())
      << cipher.toStdString();
  const QByteArray font = Gbk(TUserFont::DefaultText());
  QByteArray expected = "[user]\r\npath=" + cipher.toLatin1() + "\r\nisp=1\r\n" +
                        "[font]\r\nroomfont=" + font + "\r\nlabafont=" + font +
                        "\r\nnotifyfont=" + font + "\r\n[MaskOff]\r\n";
  // A new account gets a line for each switch, in table order and all off.
  for (int i = 0; i < TMaskOffSet::kCount; ++i)
    expected += QByteArray(TMaskOffSet::SwitchAt(i).key) + "=0\r\n";
  EXPECT_EQ(ReadBytes(Config("alice01")), expected);
  // The login also points the switches at this account's file.
  EXPECT_EQ(switches.FileName(), Config("alice01"));
  // Only the finished files are left: every write replaced its file whole.
  EXPECT_EQ(QDir(App() + "Users/alice01").entryList(QDir::Files | QDir::Hidden),
            QStringList({"Config.dat"}));
}

TEST_F(AccountStoreTest, RememberedChinesePasswordComesBackAtTheNextStart) {
  const QString password = QString::fromUtf8("密码abc");
  // The spaces around the password are cut off before it is saved, so the listing below returns it
  // without them.
  Login("bob", QString::fromUtf8("  密码abc "), true);
  EXPECT_FALSE(ReadBytes(Config("bob")).contains(Gbk(password)));

  const FakeLoginView view = Listed();
  EXPECT_EQ(view.accounts, QStringList({"bob"}));
  EXPECT_EQ(view.accountText, QStringLiteral("bob"));
  EXPECT_EQ(view.password, password);
  EXPECT_TRUE(view.remember);
  // The listing clears this box, which the fake view starts with checked.
  EXPECT_FALSE(view.autoLogin);
}

TEST_F(AccountStoreTest, AnEmptyPasswordIsRememberedAsAnEmptyCipher) {
  Login("dan", "", true);
  const IniFile config(Config("dan"));
  EXPECT_EQ(config.ReadString("user", "isp"), QStringLiteral("1"));
  const QString cipher = config.ReadString("user", "path");
  // An empty password still gives a cipher text, which tells it apart from a forgotten one, whose
  // path value is empty.
  EXPECT_FALSE(cipher.isEmpty());
  EXPECT_TRUE(DecryptText(cipher, "k3y").isEmpty());

  const FakeLoginView view = Listed();
  EXPECT_EQ(view.accountText, QStringLiteral("dan"));
  EXPECT_TRUE(view.remember);
  EXPECT_EQ(view.password, QString());
}

TEST_F(AccountStoreTest, UncheckingRememberPasswordForgetsIt) {
  Login("carol", "pw1", true);
  Login("carol", "pw1", false);
  const IniFile config(Config("carol"));
  // The default "none" would show if the key were missing, so this proves the line is still there
  // with an empty value.
  EXPECT_EQ(config.ReadString("user", "path", "none"), QString());
  EXPECT_EQ(config.ReadString("user", "isp"), QStringLiteral("0"));
  EXPECT_EQ(config.Keys("user"), QStringList({"path", "isp"}));

  const FakeLoginView view = Listed();
  EXPECT_EQ(view.accountText, QStringLiteral("carol"));
  EXPECT_EQ(view.password, QString());
  EXPECT_FALSE(view.remember);
}

TEST_F(AccountStoreTest, GuestAccountsAreSavedButNeverListed) {
  // The guest flag is stored as type=guest in the account's file, and that mark is what keeps it
  // out of the list.
  Login("guest123", "gpw", true, /*guest=*/true);
  Login("dave", "pw", false);
  Login("guest123", "gpw", true);  // a later login does not clear the mark
  const IniFile guest(Config("guest123"));
  EXPECT_EQ(guest.ReadString("user", "type"), QStringLiteral("guest"));
  EXPECT_EQ(guest.ReadString("user", "isp"), QStringLiteral("1"));
  EXPECT_FALSE(guest.ReadString("user", "path").isEmpty());

  // lastlogin.dat names the guest; the first listed account is selected instead.
  const FakeLoginView view = Listed();
  EXPECT_EQ(view.accounts, QStringList({"dave"}));
  EXPECT_EQ(view.selected, 0);
  EXPECT_EQ(view.accountText, QStringLiteral("dave"));
}

TEST_F(AccountStoreTest, ListingSelectsTheLastAccountUsedOrElseTheFirst) {
  // The names are written out of order and in mixed case: the list must come out as amy, Mia, Zed,
  // where a case-sensitive sort would put amy last.
  WriteConfig("Zed", "[user]\r\nisp=0\r\n");
  WriteConfig("amy", "[user]\r\nisp=0\r\n");
  WriteConfig("Mia", "[user]\r\nisp=0\r\n");
  ASSERT_TRUE(QDir().mkpath(App() + "Users/nofile"));  // no Config.dat: not an account

  // "zed" selects the folder Zed at index 2, so case does not matter; a name that is not listed
  // and an empty one both fall back to index 0.
  struct Case {
    const char* lastUser;
    int selected;
  } cases[] = {{"Mia", 1}, {"zed", 2}, {"gone", 0}, {"", 0}};
  for (const Case& c : cases) {
    IniFile(App() + "lastlogin.dat").WriteString("lastuser", "userid", c.lastUser);
    const FakeLoginView view = Listed();
    EXPECT_EQ(view.accounts, QStringList({"amy", "Mia", "Zed"})) << c.lastUser;
    EXPECT_EQ(view.selected, c.selected) << c.lastUser;
  }
}

TEST_F(AccountStoreTest, NoUsersFolderGivesAnEmptyClearedViewAndCreatesTheFolder) {
  const FakeLoginView view = Listed();
  EXPECT_TRUE(view.accounts.isEmpty());
  // This is the value ClearAccounts sets; selecting anything in an empty list would fail the
  // view's own range check.
  EXPECT_EQ(view.selected, -1);
  EXPECT_EQ(view.password, QString());
  EXPECT_FALSE(view.remember);
  EXPECT_FALSE(view.autoLogin);
  EXPECT_TRUE(QFileInfo(App() + "Users").isDir());
}

TEST_F(AccountStoreTest, APasswordThatCannotBeDecipheredIsLoggedAndLeftEmpty) {
  // One text is not hex, one is hex but only two bytes long, and one is ten bytes that do not
  // decipher.
  const char* corrupt[] = {"NOT-HEX", "0011", "0100000000000000ABCD"};
  for (const char* cipher : corrupt) {
    WriteConfig("eve", QByteArray("[user]\r\nisp=1\r\npath=") + cipher + "\r\n[Font]\r\nChat=" +
                           Gbk(QString::fromUtf8("黑体,12,0,1,0,0")) + "\r\n");
    const FakeLoginView view = Listed();
    EXPECT_EQ(view.accountText, QStringLiteral("eve")) << cipher;
    EXPECT_EQ(view.password, QString()) << cipher;
    // The account's other settings still load.
    EXPECT_EQ(fonts.Chat, QString::fromUtf8("黑体,12,0,1,0,0")) << cipher;
  }
  const QString log = LogText();
  // One entry for each of the three listings, naming the account; the cipher text itself must stay
  // out of the log.
  EXPECT_EQ(log.count(QStringLiteral("eve")), 3) << log.toStdString();
  EXPECT_FALSE(log.contains(QStringLiteral("0100000000000000ABCD")));
}

TEST_F(AccountStoreTest, SelectingAnAccountLoadsItsFontsWithDefaultsForMissingOnes) {
  // Laba has a value, RoomNotice is there but empty, and Chat and SystemNotice are missing. Empty
  // and missing both lead to the default font.
  WriteConfig("fay", "[user]\r\nisp=0\r\n[Font]\r\nLaba=" +
                         Gbk(QString::fromUtf8("楷体,10,255,0,0,0")) + "\r\nRoomNotice=\r\n");
  fonts.Chat = "old";
  FakeLoginView view;
  store.LoadAccount(view, "fay");
  EXPECT_EQ(fonts.Chat, TUserFont::DefaultText());
  EXPECT_EQ(fonts.Laba, QString::fromUtf8("楷体,10,255,0,0,0"));
  EXPECT_EQ(fonts.RoomNotice, TUserFont::DefaultText());
  EXPECT_EQ(fonts.SystemNotice, TUserFont::DefaultText());
  EXPECT_EQ(TUserFont::DefaultText(), QString::fromUtf8("宋体,9,0,0,0,0"));

  // A font saved by its form lands in this account's file, other lines kept.
  ASSERT_TRUE(fonts.Save(TUserFont::Field::SystemNotice, QString::fromUtf8("宋体,14,0,0,0,0")));
  const IniFile config(Config("fay"));
  EXPECT_EQ(config.ReadString("Font", "SystemNotice"), QString::fromUtf8("宋体,14,0,0,0,0"));
  // Only the saved font was added: Chat got its default in memory, but loading wrote nothing to
  // the file.
  EXPECT_EQ(config.Keys("Font"), QStringList({"Laba", "RoomNotice", "SystemNotice"}));

  // An account without a Config.dat changes nothing in the view.
  view.password = "typed";
  view.remember = true;
  // Without a file the method leaves the view alone, so what the user has typed for a new account
  // is not lost.
  store.LoadAccount(view, "nobody");
  EXPECT_EQ(view.password, QStringLiteral("typed"));
  EXPECT_TRUE(view.remember);
}

TEST_F(AccountStoreTest, LoginPointsFontsAndSwitchesAtTheNewAccount) {
  WriteConfig("gus", "[user]\r\nisp=0\r\n[Font]\r\nChat=gus-font\r\n[MaskOff]\r\nGift=1\r\n");
  FakeLoginView view;
  store.LoadAccount(view, "gus");
  ASSERT_EQ(fonts.Chat, QStringLiteral("gus-font"));

  // hal has no file yet, so the fonts loaded for gus must give way to defaults and not be carried
  // over.
  Login("hal", "pw", false);
  EXPECT_EQ(fonts.Chat, TUserFont::DefaultText());
  EXPECT_EQ(fonts.FileName(), Config("hal"));
  EXPECT_FALSE(switches.IsMasked(3));

  // Switch 3 is the one saved under the key Gift, set to 1 in the file above; the login must read
  // it and not write zeros over it.
  Login("gus", "pw", false);
  EXPECT_EQ(fonts.Chat, QStringLiteral("gus-font"));
  EXPECT_TRUE(switches.IsMasked(3));  // the saved switch survives the login
}

TEST_F(AccountStoreTest, AnAccountFolderWithoutConfigGetsOneAtLogin) {
  // The folder exists but holds no settings file, so the login has to write the full set of
  // defaults as for a new account.
  ASSERT_TRUE(QDir().mkpath(App() + "Users/ivy/capture"));
  Login("ivy", "pw", true);
  const IniFile config(Config("ivy"));
  EXPECT_EQ(config.ReadString("user", "isp"), QStringLiteral("1"));
  EXPECT_EQ(config.ReadString("font", "roomfont"), TUserFont::DefaultText());
}

TEST_F(AccountStoreTest, LoginKeepsLinesItDoesNotOwn) {
  // Holds a comment line, a key the store does not know with spaces around its equals sign, a GBK
  // value and a blank line, all of which must survive byte for byte.
  WriteConfig("jo", "; kept\r\n[user]\r\ntype=0\r\nisp=1\r\npath=\r\nextra = " +
                        Gbk(QString::fromUtf8("值")) + "\r\n\r\n[Font]\r\nChat=c\r\n");
  Login("jo", "pw", false);
  const QByteArray bytes = ReadBytes(Config("jo"));
  // Only isp changes, from 1 to 0, and [MaskOff] is added at the end. The check covers just the
  // start of the file because the switch lines follow.
  EXPECT_TRUE(bytes.startsWith(
      "; kept\r\n[user]\r\ntype=0\r\nisp=0\r\npath=\r\nextra = " + Gbk(QString::fromUtf8("值")) +
      "\r\n\r\n[Font]\r\nChat=c\r\n[MaskOff]\r\n"))
      << bytes.toStdString();
}

TEST_F(AccountStoreTest, AccountTextsThatAreNoPlainFolderNameTouchNoFile) {
  // Empty and blank texts, the two dot names, path separators, a drive colon and a control
  // character: each would name something other than a plain folder below Users.
  const char* names[] = {"", "   ", ".", "..", "../escape", "a/b", "a\\b", "c:", "x\ty"};
  for (const char* name : names) {
    Login(name, "pw", true);
    FakeLoginView view;
    store.LoadAccount(view, name);
    // The value the view started with shows that loading stopped before it touched the view.
    EXPECT_EQ(view.password, QStringLiteral("stale")) << name;
  }
  EXPECT_FALSE(QFile::exists(App() + "lastlogin.dat"));
  EXPECT_FALSE(QFile::exists(App() + "Config.dat"));
  EXPECT_FALSE(QFile::exists(App() + "Users/Config.dat"));
  EXPECT_EQ(QDir(App() + "Users").entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
            QStringList());
  // Dots, hyphens, underscores and Chinese characters are allowed inside a name; only a name made
  // of one or two dots is refused above.
  EXPECT_TRUE(TAccountStore::IsAccountName(QString::fromUtf8("张三_01.x-y")));
}

/*
 * Tests the login window with the lobby replaced by a recording host and the message boxes by a
 * recorder. A press of the login button or Enter leads to BeginLogin on the host, where it stops;
 * the test then plays the lobby's part by calling ShowLoginError or CompleteLogin on the window. A
 * successful completion asks the host for the user lock before it ends the window with Accepted.
 * Windows built in one test share its temporary program folder, so the accounts one of them saves
 * are offered by the next.
 */
#include "lobby/frmlogin.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

#include "app/messageboxrecorder.h"
#include "app/resdll.h"
#include "app/shell.h"
#include "app/skin.h"
#include "common/apppath.h"
#include "common/inifile.h"
#include "lobby/userlock.h"
#include "support/testpaths.h"

namespace {

const QString kTelecomPoint = QStringLiteral("Velora-电信登录点");
const QString kNetcomPoint = QStringLiteral("Velora-网通登录点");
const QString kLoginFailed = QStringLiteral("登录失败");
const QString kAlreadyLoggedIn = QStringLiteral("该用户号已经在本机上登录了！");
const QString kNotice = QStringLiteral("提示");
const QString kEmptyFields = QStringLiteral("帐号和密码不能为空！");
const QString kLoginError = QStringLiteral("登录错误");
const QString kEnterAccount = QStringLiteral("请输入帐号或用户号！");
const QString kEnterPassword = QStringLiteral("请输入用户密码！");

// The lobby as the login window sees it: it records the logins asked for
// and answers the per-user lock as told.
class FakeLoginHost : public ILoginHost {
 public:
  // Nothing proceeds from here by itself: the window stays in its waiting state until the test
  // completes or refuses the login.
  void BeginLogin(int16_t loginWanted) override { begun.append(loginWanted); }
  bool TakeUserLock(const QString& account) override {
    lockAsked.append(account);
    return lockGranted;
  }
  void ReleaseUserLock() override { ++released; }

  QList<int16_t> begun;
  QStringList lockAsked;
  // Set to false to play an account that is already in use; the window then has to refuse a
  // completed login.
  bool lockGranted = true;
  // A counter rather than a flag, so a test can require exactly one release.
  int released = 0;
};

// A lobby whose lock is the real one, as two copies on one machine have it.
class LockingLoginHost : public FakeLoginHost {
 public:
  explicit LockingLoginHost(const QString& folder) : lock(folder) {}
  // Replaces the recording version, so lockAsked stays empty for this host. The service address is
  // fixed, which leaves the folder and the account to decide whether two hosts compete.
  bool TakeUserLock(const QString& account) override {
    return lock.Take(QStringLiteral("http://service.test/"), account);
  }
  void ReleaseUserLock() override { lock.Release(); }
  // Belongs to the host, so a lock that was taken stays with it after CompleteLogin returns and
  // can block a second host in the same test.
  TUserLock lock;
};

// Puts the page number into the address, so a test can tell from the opened address which page the
// window asked for.
QString TestWebAddress(int index) {
  return QStringLiteral("http://service.test/page%1").arg(index);
}

class LoginWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp makes googletest skip the test body, so no window is built over a
    // folder that could not be created.
    ASSERT_TRUE(app.isValid());
    ASSERT_TRUE(locks.isValid());
  }

  TfrmLogin::TSetup Setup(int netType = 0) {
    TfrmLogin::TSetup setup;
    // AppPath carries its trailing slash; the tests look for lastlogin.dat directly under it.
    setup.AppPath = app.path() + "/";
    setup.PasswordKey = "key";
    setup.WebAddress = TestWebAddress;
    // Written before the window is built, since the remembered network decides which login point
    // it preselects. Each call overwrites the value, so a plain Setup() puts 0 back.
    netStore.setValue("NetType", netType);
    // The window gets a pointer to the fixture's own store, which outlives the windows created in
    // a test body.
    setup.NetTypeStore = &netStore;
    setup.WebBanner = false;
    return setup;
  }

  // Uses show() instead of exec(), so the test keeps control and reads the outcome from result()
  // and isVisible(). The host is passed by reference and must outlive the window, which calls back
  // into it.
  std::unique_ptr<TfrmLogin> Window(ILoginHost& host, int netType = 0) {
    auto window = std::make_unique<TfrmLogin>(host, Setup(netType));
    window->show();
    return window;
  }

  template <typename T>
  static T* Control(QWidget& window, const char* name) {
    T* control = window.findChild<T*>(QString::fromLatin1(name));
    // The ASSERT macros need a function returning void, so a missing control is recorded with
    // EXPECT and null is returned; a caller that wants to stop there has to check the pointer
    // itself.
    EXPECT_NE(control, nullptr) << name;
    return control;
  }
  static QLineEdit* AccountEdit(QWidget& w) {
    return Control<QComboBox>(w, "cbbUserID")->lineEdit();
  }
  static QLineEdit* PasswordEdit(QWidget& w) { return Control<QLineEdit>(w, "edtPassword"); }
  static QCheckBox* Remember(QWidget& w) { return Control<QCheckBox>(w, "ckNotepwd"); }

  static void Type(QWidget& window, const QString& account, const QString& password) {
    // setText() sends no key events, so the forgetting of the password that goes with typed keys
    // is not set off. The account goes first, so nothing reacting to it can wipe the password set
    // after it.
    AccountEdit(window)->setText(account);
    PasswordEdit(window)->setText(password);
  }

  // The account box, password box and login button: enabled together.
  static bool LoginInputsEnabled(QWidget& w) {
    // False means that at least one of the three is off, not that all of them are.
    return Control<QComboBox>(w, "cbbUserID")->isEnabled() && PasswordEdit(w)->isEnabled() &&
           Control<QPushButton>(w, "btnLogin")->isEnabled();
  }

  QTemporaryDir app;
  QTemporaryDir locks;
  // Its initializer reads app.path(), so app has to be declared above it: members are built in
  // declaration order. In the same way boxes stands before scopedBoxes, which refers to it and is
  // destroyed first.
  QSettings netStore{app.path() + "/registry.ini", QSettings::IniFormat};
  TMessageBoxRecorder boxes;
  TScopedMessageBoxes scopedBoxes{boxes};
  FakeLoginHost host;
};

TEST_F(LoginWindowTest, ShowsItsControlsWithTheirCaptionsAtItsFixedSize) {
  auto window = Window(host);
  EXPECT_EQ(window->size(), QSize(412, 283));
  EXPECT_EQ(window->windowTitle(), QStringLiteral("用户登录"));
  const QList<std::pair<const char*, QString>> captions = {
      {"lbServers", QStringLiteral("：选择区域")},  {"lbUserID", QStringLiteral("：用户名")},
      {"lbPassword", QStringLiteral("：登录密码")}, {"ckAutoLogin", QStringLiteral("自动登录")},
      {"ckNotepwd", QStringLiteral("记住密码")},    {"btnVisitorLogin", QStringLiteral("游客登录")},
      {"btnRegist", QStringLiteral("注册新帐号")},  {"btnLogin", QStringLiteral("登      录")},
  };
  for (const auto& [name, caption] : captions) {
    QWidget* control = Control<QWidget>(*window, name);
    ASSERT_NE(control, nullptr);
    // Labels, check boxes and buttons all expose their caption as the Qt property "text", so one
    // lookup serves the mixed list without casts.
    const QString text = control->property("text").toString();
    EXPECT_EQ(text, caption) << name;
  }
  auto* banner = Control<QLabel>(*window, "imgLoginbar");
  EXPECT_EQ(banner->geometry(), QRect(0, 0, 412, 65));
  EXPECT_FALSE(banner->pixmap().isNull()) << "a banner is drawn even without the picture";
  EXPECT_EQ(Control<QLineEdit>(*window, "edtPassword")->echoMode(), QLineEdit::Password);
  EXPECT_EQ(Control<QComboBox>(*window, "cbbUserID")->maxVisibleItems(), 5);
  // Setup() turns WebBanner off, so there is no login bar object, only the drawn banner label.
  EXPECT_EQ(window->LoginBar(), nullptr);
}

TEST_F(LoginWindowTest, TheRememberedNetworkPreselectsTheLoginPoint) {
  // Each pass stores another NetType and builds a fresh window: 0 must select the first entry, 1
  // the second.
  for (const auto& [netType, index] : {std::pair{0, 0}, {1, 1}}) {
    auto window = Window(host, netType);
    auto* servers = Control<QComboBox>(*window, "cbbServers");
    ASSERT_EQ(servers->count(), 2);
    EXPECT_EQ(servers->itemText(0), kTelecomPoint);
    EXPECT_EQ(servers->itemText(1), kNetcomPoint);
    EXPECT_EQ(servers->currentIndex(), index) << "NetType " << netType;
  }
}

TEST_F(LoginWindowTest, TheFindPasswordLinkOpensItsPageInTheBrowser) {
  // The recorder takes the shell's place while scopedShell lives, so the address lands in Opened.
  TShellRecorder shell;
  TScopedShell scopedShell(shell);
  auto window = Window(host);
  auto* link = Control<QLabel>(*window, "lbFindPwd");
  EXPECT_TRUE(link->text().contains(QStringLiteral("密码找回")));
  QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(8, link->height() / 2));
  // Comparing the whole list also proves that one click opens one page, number 13.
  EXPECT_EQ(shell.Opened, QStringList{TestWebAddress(13)});
}

TEST_F(LoginWindowTest, TheAccountBoxTakesOnlyTheCharactersOfAnAccount) {
  auto window = Window(host);
  QLineEdit* account = AccountEdit(*window);
  account->setFocus();
  // Covers both letter cases, a digit, a space and the three marks minus, dot and underscore, all
  // of which must arrive unchanged.
  QTest::keyClicks(account, QStringLiteral("Ab9 -._"));
  EXPECT_EQ(account->text(), QStringLiteral("Ab9 -._"));

  // An at sign, a Chinese character typed as a key or committed by an input
  // method: nothing reaches the box, and the password stays.
  PasswordEdit(*window)->setText("secret");
  // Password and tick are set only after the typing above, because accepted keys would have
  // cleared them; the rejected input below has to leave both alone.
  Remember(*window)->setChecked(true);
  QTest::keyClicks(account, QStringLiteral("@!"));
  // Built by hand because the character has no key code of its own: only the event's text carries
  // it, so a filter looking at key codes alone would miss it.
  QKeyEvent chinese(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("\u4e2d"));
  QCoreApplication::sendEvent(account, &chinese);
  // An input method delivers its text in this event and not as key presses, so it reaches the box
  // by another path and needs its own check.
  QInputMethodEvent commit;
  commit.setCommitString(QStringLiteral("\u4e2d\u6587"));
  QCoreApplication::sendEvent(account, &commit);
  EXPECT_EQ(account->text(), QStringLiteral("Ab9 -._"));
  EXPECT_EQ(PasswordEdit(*window)->text(), QStringLiteral("secret"));
  EXPECT_TRUE(Remember(*window)->isChecked());

  // An accepted key (here a backspace) forgets the password shown.
  QTest::keyClick(account, Qt::Key_Backspace);
  EXPECT_EQ(account->text(), QStringLiteral("Ab9 -."));
  EXPECT_TRUE(PasswordEdit(*window)->text().isEmpty());
  EXPECT_FALSE(Remember(*window)->isChecked());
  EXPECT_TRUE(boxes.Shown().isEmpty());
}

TEST_F(LoginWindowTest, PastedTextIsDroppedWhenItHoldsCharactersTheKeysWouldDrop) {
  auto window = Window(host);
  QLineEdit* account = AccountEdit(*window);
  account->setFocus();
  QTest::keyClicks(account, QStringLiteral("abc"));
  QGuiApplication::clipboard()->setText(QStringLiteral("\u5f20\u4e09@x"));
  account->paste();
  // The x at the end would be allowed on its own, yet the result is not "abcx": one forbidden
  // character drops the whole paste instead of being filtered out.
  EXPECT_EQ(account->text(), QStringLiteral("abc"));
  QGuiApplication::clipboard()->setText(QStringLiteral("_10005"));
  account->paste();
  // All six pasted characters are allowed, so they are added at the cursor behind "abc".
  EXPECT_EQ(account->text(), QStringLiteral("abc_10005"));
}

TEST_F(LoginWindowTest, EnterInTheAccountBox) {
  struct Case {
    QString account, password;
    QString boxText, boxCaption;  // empty: no box
    bool focusOnPassword;
  };
  const QList<Case> cases = {
      {"", "secret", kEnterAccount, "LoginError", false},
      // A remembered password: the focus moves on and the password is forgotten.
      {"alice", "secret", "", "", true},
      // No password: the login button is pressed, which refuses.
      {"alice", "", kEmptyFields, kLoginError, true},
  };
  for (const Case& c : cases) {
    // The recorder belongs to the fixture and collects across passes; without clearing it, the
    // size check of the third row would also count the first row's box.
    boxes.Clear();
    auto window = Window(host);
    Type(*window, c.account, c.password);
    Remember(*window)->setChecked(true);
    AccountEdit(*window)->setFocus();
    // In the third row Enter leads on to the login button, so the box carries the button's text
    // and caption and the focus ends on the password.
    QTest::keyClick(AccountEdit(*window), Qt::Key_Return);
    if (c.boxText.isEmpty()) {
      EXPECT_TRUE(boxes.Shown().isEmpty()) << c.account.toStdString();
    } else {
      ASSERT_EQ(boxes.Shown().size(), 1) << c.account.toStdString();
      EXPECT_EQ(boxes.Shown()[0].Text, c.boxText);
      EXPECT_EQ(boxes.Shown()[0].Caption, c.boxCaption);
      EXPECT_EQ(boxes.Shown()[0].Icon, TMsgIcon::Error);
    }
    EXPECT_EQ(window->focusWidget() == PasswordEdit(*window), c.focusOnPassword)
        << c.account.toStdString();
    // Holds for all three rows: even in the first, where the account is missing and the focus
    // stays, "secret" and the tick are gone after Enter.
    EXPECT_TRUE(PasswordEdit(*window)->text().isEmpty());
    EXPECT_FALSE(Remember(*window)->isChecked());
    EXPECT_EQ(AccountEdit(*window)->text(), c.account);
  }
  // The host's list is not cleared between the rows, so this one check covers them all.
  EXPECT_TRUE(host.begun.isEmpty());
}

TEST_F(LoginWindowTest, EnterInThePasswordBox) {
  struct Case {
    QString account, password, boxText;  // boxText empty: the login starts
  };
  const QList<Case> cases = {
      {"", "secret", kEnterAccount},
      {"   ", "secret", kEnterAccount},
      {"alice", "", kEnterPassword},
      {"alice", "secret", ""},
  };
  for (const Case& c : cases) {
    boxes.Clear();
    // The host is shared by the passes, so its list is emptied to make the checks below speak for
    // the current row only.
    host.begun.clear();
    auto window = Window(host);
    Type(*window, c.account, c.password);
    // Key_Enter is the key of the number pad; the account box is tested with Key_Return, the main
    // one.
    QTest::keyClick(PasswordEdit(*window), Qt::Key_Enter);
    if (c.boxText.isEmpty()) {
      EXPECT_TRUE(boxes.Shown().isEmpty());
      // The login must be asked for exactly once, with the argument 1.
      EXPECT_EQ(host.begun, QList<int16_t>{1});
      EXPECT_FALSE(LoginInputsEnabled(*window)) << "inputs stay off while the login runs";
    } else {
      ASSERT_EQ(boxes.Shown().size(), 1) << c.account.toStdString();
      EXPECT_EQ(boxes.Shown()[0].Text, c.boxText);
      EXPECT_EQ(boxes.Shown()[0].Caption, QStringLiteral("LoginError"));
      EXPECT_EQ(boxes.Shown()[0].Icon, TMsgIcon::Error);
      EXPECT_TRUE(host.begun.isEmpty());
      EXPECT_TRUE(LoginInputsEnabled(*window));
    }
  }
}

TEST_F(LoginWindowTest, TheLoginButtonRefusesEmptyFieldsAndOtherwiseAsksTheLobby) {
  auto window = Window(host);
  auto* button = Control<QPushButton>(*window, "btnLogin");
  for (const auto& [account, password] :
       {std::pair<QString, QString>{"", "secret"}, {"alice", ""}}) {
    boxes.Clear();
    Type(*window, account, password);
    button->click();
    ASSERT_EQ(boxes.Shown().size(), 1);
    // The button has one text for both gaps, unlike Enter in the password box, which names the
    // field that is missing.
    EXPECT_EQ(boxes.Shown()[0].Text, kEmptyFields);
    EXPECT_EQ(boxes.Shown()[0].Caption, kLoginError);
    EXPECT_EQ(boxes.Shown()[0].Owner, window.get());
    // The focus goes to the password box in both passes, even when the account is the empty field.
    EXPECT_EQ(window->focusWidget(), PasswordEdit(*window));
  }
  EXPECT_TRUE(host.begun.isEmpty());

  // Any key on the button acts as a click.
  Type(*window, "alice", "secret");
  button->setFocus();
  // A plain QPushButton ignores a letter key, so the login recorded below comes from the window's
  // own key handling.
  QTest::keyClick(button, Qt::Key_A);
  EXPECT_EQ(host.begun, QList<int16_t>{1});
  EXPECT_EQ(window->AccountText(), QStringLiteral("alice"));
  EXPECT_EQ(window->PasswordText(), QStringLiteral("secret"));
}

TEST_F(LoginWindowTest, ARefusedLoginShowsTheReasonAndGivesTheInputsBack) {
  auto window = Window(host);
  Type(*window, "alice", "secret");
  window->btnLoginClick();
  // Makes the later check meaningful: the inputs have to be off first for ShowLoginError to be
  // seen giving them back.
  ASSERT_FALSE(LoginInputsEnabled(*window));

  const QString reason = QStringLiteral("account frozen (7)");
  window->ShowLoginError(reason);
  ASSERT_EQ(boxes.Shown().size(), 1);
  // The reason must appear word for word, number included, and not be replaced by a fixed text.
  EXPECT_EQ(boxes.Shown()[0].Text, reason);
  EXPECT_EQ(boxes.Shown()[0].Caption, kLoginFailed);
  EXPECT_EQ(boxes.Shown()[0].Icon, TMsgIcon::Error);
  EXPECT_EQ(boxes.Shown()[0].Owner, window.get());
  // Only the password is dropped; the account stays and the focus moves to the password box, ready
  // for another try.
  EXPECT_TRUE(PasswordEdit(*window)->text().isEmpty());
  EXPECT_EQ(AccountEdit(*window)->text(), QStringLiteral("alice"));
  EXPECT_TRUE(LoginInputsEnabled(*window));
  EXPECT_EQ(window->focusWidget(), PasswordEdit(*window));
  EXPECT_EQ(window->LoginKind(), TfrmLogin::kKindRefused);
}

TEST_F(LoginWindowTest, ACompletedLoginEndsTheWindowWithOkAndRemembersTheAccount) {
  auto window = Window(host);
  // The blanks around the name are there to be trimmed: the lock, LoginAccount() and lastlogin.dat
  // must all receive "alice".
  Type(*window, "  alice  ", "secret");
  Remember(*window)->setChecked(true);
  window->btnLoginClick();
  // Plays the lobby reporting success. The lock is asked for at this point, not when the button is
  // pressed.
  window->CompleteLogin(ILoginView::kCompleteOk);

  EXPECT_EQ(host.lockAsked, QStringList{"alice"});
  EXPECT_EQ(window->result(), QDialog::Accepted);
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(LoginAccount(), QStringLiteral("alice"));
  EXPECT_TRUE(boxes.Shown().isEmpty());
  EXPECT_EQ(IniFile(app.path() + "/lastlogin.dat").ReadString("lastuser", "userid"),
            QStringLiteral("alice"));

  // The next start offers the account with its password.
  auto next = Window(host);
  // The first window is still alive here, so the account and password were saved when the login
  // completed, not when the window was destroyed.
  EXPECT_EQ(next->AccountText(), QStringLiteral("alice"));
  EXPECT_EQ(next->PasswordText(), QStringLiteral("secret"));
  EXPECT_TRUE(Remember(*next)->isChecked());
}

TEST_F(LoginWindowTest, ALockedAccountIsRefusedAndTheWindowStaysUsable) {
  host.lockGranted = false;
  auto window = Window(host);
  Type(*window, "alice", "secret");
  window->btnLoginClick();
  window->CompleteLogin(ILoginView::kCompleteOk);

  ASSERT_EQ(boxes.Shown().size(), 1);
  EXPECT_EQ(boxes.Shown()[0].Text, kAlreadyLoggedIn);
  EXPECT_EQ(boxes.Shown()[0].Caption, kNotice);
  EXPECT_EQ(boxes.Shown()[0].Icon, TMsgIcon::Error);
  // The window calls ReleaseUserLock once even though the lock was refused, so a host has to
  // accept a release without a lock held.
  EXPECT_EQ(host.released, 1);
  EXPECT_TRUE(window->isVisible());
  EXPECT_NE(window->result(), QDialog::Accepted);
  EXPECT_TRUE(LoginInputsEnabled(*window));
  // The account is remembered only after the lock is granted, so a refused login leaves no file
  // behind.
  EXPECT_FALSE(QFile::exists(app.path() + "/lastlogin.dat"));
}

TEST_F(LoginWindowTest, TwoCopiesOnOneMachineCannotShareAnAccount) {
  // Two hosts over one lock folder play two running copies. They are declared before their
  // windows, so the windows are destroyed first.
  LockingLoginHost first(locks.path()), second(locks.path());
  auto firstWindow = Window(first);
  Type(*firstWindow, "alice", "secret");
  // Completion works without a press of the login button: the window takes the account from its
  // box at this moment.
  firstWindow->CompleteLogin(ILoginView::kCompleteOk);
  ASSERT_EQ(firstWindow->result(), QDialog::Accepted);

  auto secondWindow = Window(second);
  Type(*secondWindow, "alice", "secret");
  secondWindow->CompleteLogin(ILoginView::kCompleteOk);
  ASSERT_EQ(boxes.Shown().size(), 1);
  EXPECT_EQ(boxes.Shown()[0].Text, kAlreadyLoggedIn);
  EXPECT_TRUE(secondWindow->isVisible());

  // Another account proceeds in the same copy.
  Type(*secondWindow, "bob", "secret");
  // The same window is completed a second time, which must work after a refusal; "bob" has a lock
  // of its own, so the first copy does not stand in the way.
  secondWindow->CompleteLogin(ILoginView::kCompleteOk);
  EXPECT_EQ(secondWindow->result(), QDialog::Accepted);
  // Still the one box from the refusal of "alice": the second completion adds none.
  EXPECT_EQ(boxes.Shown().size(), 1);
}

TEST_F(LoginWindowTest, ACancelledLoginEndsTheWindowWithoutOk) {
  auto window = Window(host);
  Type(*window, "alice", "secret");
  window->CompleteLogin(ILoginView::kCompleteCancel);
  // The result is set at once while the hiding waits for the event loop, so a caller can read the
  // outcome and still use the window as an owner.
  EXPECT_EQ(window->result(), QDialog::Rejected);
  EXPECT_TRUE(window->isVisible()) << "the caller's question comes before the window goes";
  QCoreApplication::processEvents();
  EXPECT_FALSE(window->isVisible());
  // A cancelled login must leave the user lock alone, since no account gets logged in.
  EXPECT_TRUE(host.lockAsked.isEmpty());
}

TEST_F(LoginWindowTest, ACancelledLoginKeepsTheWindowUpUnderTheQuestionItOwns) {
  auto window = Window(host);
  window->CompleteLogin(ILoginView::kCompleteCancel);
  // The update question: a modal box owned by the login window.
  QDialog question(window.get());
  bool shownUnderIt = false;
  // Visibility is sampled from inside the modal run, because accept() hides the question again
  // before exec() returns.
  QTimer::singleShot(0, &question, [&] {
    shownUnderIt = question.isVisible() && window->isVisible();
    question.accept();
  });
  // exec() runs a nested event loop, in which a simply queued close would be carried out. The
  // window has to outlast that loop and go only with the processEvents() call further down.
  question.exec();
  EXPECT_TRUE(shownUnderIt);
  EXPECT_TRUE(window->isVisible());
  QCoreApplication::processEvents();
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(window->result(), QDialog::Rejected);
}

TEST_F(LoginWindowTest, EscapeDoesNotCloseTheWindow) {
  // Closing the login window ends the program: a stray key must not do it.
  auto window = Window(host);
  // QDialog turns Escape into reject() by default, and a key that an edit box ignores travels up
  // to its window, so both boxes are tried.
  QTest::keyClick(PasswordEdit(*window), Qt::Key_Escape);
  QTest::keyClick(AccountEdit(*window), Qt::Key_Escape);
  EXPECT_TRUE(window->isVisible());
}

TEST_F(LoginWindowTest, TheUpdateRunsOnlyWhereAnUpdateWindowExists) {
  // Setup() leaves UpdateWindow unset, and RunUpdate() must then report false instead of calling
  // an empty function.
  auto without = std::make_unique<TfrmLogin>(host, Setup());
  EXPECT_FALSE(without->RunUpdate());

  for (bool answer : {true, false}) {
    TfrmLogin::TSetup setup = Setup();
    QWidget* owner = nullptr;
    // Stands for the update window: it notes the owner it is given and returns the prepared
    // answer, which RunUpdate() must pass on unchanged, both true and false.
    setup.UpdateWindow = [&](QWidget* o) {
      owner = o;
      return answer;
    };
    TfrmLogin window(host, setup);
    EXPECT_EQ(window.RunUpdate(), answer);
    EXPECT_EQ(owner, &window);
  }
}

TEST_F(LoginWindowTest, ChoosingAnotherAccountShowsItsRememberedPassword) {
  for (const auto& [account, remember] : {std::pair{"alice", true}, {"bob", false}}) {
    auto window = Window(host);
    // The passwords differ by account, "pw-alice" and "pw-bob", so offering one account's password
    // for the other would be noticed.
    Type(*window, account, "pw-" + QString::fromLatin1(account));
    Remember(*window)->setChecked(remember);
    window->CompleteLogin(ILoginView::kCompleteOk);
  }
  // bob was the last; alice is chosen from the list.
  auto window = Window(host);
  auto* accounts = Control<QComboBox>(*window, "cbbUserID");
  ASSERT_EQ(accounts->count(), 2);
  EXPECT_EQ(window->AccountText(), QStringLiteral("bob"));
  // "bob" logged in without the tick, so his name is offered but his password is not.
  EXPECT_TRUE(window->PasswordText().isEmpty());

  const int alice = accounts->findText("alice");
  ASSERT_GE(alice, 0);
  accounts->setCurrentIndex(alice);
  // setCurrentIndex() does not emit activated(), which Qt keeps for a choice made by the user, so
  // the signal is sent by hand to play that choice.
  emit accounts->activated(alice);
  EXPECT_EQ(window->PasswordText(), QStringLiteral("pw-alice"));
  EXPECT_TRUE(Remember(*window)->isChecked());
}

TEST_F(LoginWindowTest, DraggingTheBannerMovesTheWindow) {
  auto window = Window(host);
  window->move(100, 100);
  // Read back instead of assuming (100, 100), since a window system may place the window
  // elsewhere; the final check needs only the difference.
  const QPoint before = window->pos();
  auto* banner = Control<QLabel>(*window, "imgLoginbar");
  const QPoint start = banner->mapToGlobal(QPoint(50, 30));
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(50, 30), QPointF(start), Qt::LeftButton,
                    Qt::LeftButton, {});
  QCoreApplication::sendEvent(banner, &press);
  // A move changes no button, hence NoButton, while the left one is listed as held. Local and
  // global positions both advance by (30, 20), so a window at (100, 100) would end at (130, 120).
  QMouseEvent drag(QEvent::MouseMove, QPointF(80, 50), QPointF(start + QPoint(30, 20)),
                   Qt::NoButton, Qt::LeftButton, {});
  QCoreApplication::sendEvent(banner, &drag);
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(80, 50), QPointF(start + QPoint(30, 20)),
                      Qt::LeftButton, Qt::NoButton, {});
  QCoreApplication::sendEvent(banner, &release);
  EXPECT_EQ(window->pos(), before + QPoint(30, 20));
}

TEST_F(LoginWindowTest, DrawsTheBannerPictureAndTheSkin) {
  TResDLL resources(testpaths::ProgramDir() + LibraryFileName("Dorvane"));
  ASSERT_TRUE(resources.IsLoaded());
  TGifImage gif;
  ASSERT_TRUE(resources.LoadGif(gif, "imageLoginBar", "GIF"));
  TSkinData skin;
  ASSERT_TRUE(skin.LoadFromFile(testpaths::SourceDir() + "data/SkinRes/Default/skin1.skn"));
  // Applied to the whole application before the window is built, so that the window is drawn with
  // the skin from the start.
  ApplySkinToApplication(skin, *qApp);

  TfrmLogin::TSetup setup = Setup();
  // The window receives a pointer, so resources is declared before it and outlives it.
  setup.Resources = &resources;
  auto window = std::make_unique<TfrmLogin>(host, setup);
  Type(*window, "alice", "secret");
  Remember(*window)->setChecked(true);
  window->show();
  const QImage picture = window->grab().toImage();
  EXPECT_TRUE(testpaths::KeepPicture(picture, "frmlogin.png"));
  // The application object outlives this test, so an empty skin is put in place for the tests that
  // follow. The checks below use the picture already taken.
  ApplySkinToApplication(TSkinData(), *qApp);

  // The banner is the resource's picture, the login button the skin's blue.
  const QImage banner = gif.Frame().convertToFormat(picture.format());
  // Three points spread over the 412 by 65 banner, near its left end, its middle and its right
  // end. The frame was converted to the picture's format so that the raw pixel values can be
  // compared.
  for (const QPoint at : {QPoint(5, 5), QPoint(200, 30), QPoint(400, 60)})
    EXPECT_EQ(picture.pixel(at), banner.pixel(at)) << at.x() << "," << at.y();
  // The button's geometry is relative to its parent, so the position of pnlButtons is added to
  // reach window coordinates; the sample lies 8 pixels below the button's centre.
  const QColor button =
      picture.pixelColor(Control<QPushButton>(*window, "btnLogin")->geometry().center() +
                         Control<QWidget>(*window, "pnlButtons")->pos() + QPoint(0, 8));
  // A grey has equal red and blue and fails here; with red at 100, blue has to be at least 161.
  EXPECT_GT(button.blue(), button.red() + 60) << button.name().toStdString();

  // The two check boxes, one checked and one not, look different at their marks.
  auto mark = [&](const char* name) {
    QWidget* box = Control<QWidget>(*window, name);
    // Cuts the leftmost 16 pixels at full height, leaving out most of the caption, which differs
    // between the boxes anyway. mapTo() gives window coordinates however deep the box is nested.
    return picture.copy(QRect(box->mapTo(window.get(), QPoint(0, 0)), QSize(16, box->height())));
  };
  EXPECT_NE(mark("ckNotepwd"), mark("ckAutoLogin"));
}

}  // namespace

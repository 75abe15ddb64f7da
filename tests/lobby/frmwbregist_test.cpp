// The registration and guest pages and the login banner, in the browser
// engine, over pages written to a temporary folder.
#include "lobby/frmwbregist.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <optional>

#include "app/messageboxrecorder.h"
#include "common/inifile.h"
#include "lobby/browserpages.h"
#include "lobby/frmlogin.h"
#include "lobby/lobbylogin.h"
#include "lobby/webpageelements.h"

namespace {

using browserpages::kPageTimeoutMs;
using browserpages::WaitUntil;
using FakeLoginHost = browserpages::TRecordingLoginHost;

// What the page window's callback handed over. The tests hold it in an optional, so a callback
// that came with empty texts differs from one that did not come.
struct PageLogin {
  QString account, password;
};

// Each test writes its own pages into one temporary folder and gives the login dialogue a second
// one as its program folder. Pages are loaded from file addresses, so no web server is needed.
class BrowserPagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(browserpages::kProcessPrepared);
    ASSERT_TRUE(pages.isValid());
  }

  // The page a pattern of this folder leads to for that kind and number.
  void WritePage(const QString& name, const QString& body) {
    // A failed ASSERT leaves this helper but not the test that called it. The file is closed, and
    // so written out, when the function returns, which is before the page is loaded.
    QFile file(pages.path() + "/" + name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(("<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body>" + body +
                "</body></html>")
                   .toUtf8());
  }
  // The two %d stay in the address for the window to fill with the page kind and the promotion
  // number: kind 2 and number 7 lead to regist-2-7.html.
  QString Pattern() const {
    return QUrl::fromLocalFile(pages.path()).toString() + "/regist-%d-%d.html";
  }

  // The web banner is off here, so that the tests about registration and guests load one page
  // only. The banner test switches it on in its copy.
  TfrmLogin::TSetup LoginSetup() {
    TfrmLogin::TSetup setup;
    setup.AppPath = app.path() + "/";
    setup.PasswordKey = "key";
    const QString pattern = Pattern();
    const QString banner = QUrl::fromLocalFile(pages.path() + "/banner.html").toString();
    // Index 6 is asked for the registration pattern and 8 for the banner. Both texts are captured
    // by value because the function is called after LoginSetup has returned.
    setup.WebAddress = [pattern, banner](int index) {
      if (index == 6) return pattern;
      if (index == 8) return banner;
      return QStringLiteral("http://service.test/page%1").arg(index);
    };
    // Only the address is handed over. The fixture keeps the settings, and windows made in a test
    // body are gone before the fixture is.
    setup.NetTypeStore = &netStore;
    setup.WebBanner = false;
    return setup;
  }

  template <typename T>
  static T* Control(QWidget& window, const char* name) {
    // Looks through all descendants by object name, so a control is found however deep the layout
    // puts it.
    T* control = window.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(control, nullptr) << name;
    return control;
  }

  // A finished load does not mean that scripts started by the window have answered. A further
  // script with a valid result gives the earlier ones their turn first, so a check afterwards sees
  // their outcome.
  static void WaitForScriptsToRun(QWebEnginePage* page) {
    ASSERT_TRUE(browserpages::RunScript(page, QStringLiteral("1")).isValid());
  }

  QTemporaryDir pages;
  QTemporaryDir app;
  // The folder it lies in is declared above it and so exists first and is removed last.
  QSettings netStore{app.path() + "/registry.ini", QSettings::IniFormat};
  TMessageBoxRecorder boxes;
  // Declared after the recorder it refers to, so it is destroyed before the recorder is.
  TScopedMessageBoxes scopedBoxes{boxes};
};

TEST(RegistrationAddress, FillsThePageKindThenThePromotionNumber) {
  EXPECT_EQ(RegistrationAddress("http://s/reg?kind=%d&p=%d", 2, 315),
            QStringLiteral("http://s/reg?kind=2&p=315"));
  // One %d takes the page kind, and the promotion number 7 is left out.
  EXPECT_EQ(RegistrationAddress("http://s/reg?kind=%d", 0, 7),
            QStringLiteral("http://s/reg?kind=0"));
  // %% becomes a single %, and a negative number is written with its sign. The third %d has no
  // number left and becomes nothing, so the address ends in "x=".
  EXPECT_EQ(RegistrationAddress("http://s/reg?a=100%%&k=%d&p=%d&x=%d", 0, -1),
            QStringLiteral("http://s/reg?a=100%&k=0&p=-1&x="));
}

TEST(PageLogin, TheLaterElementWinsAndAMissingOneLeavesTheEarlier) {
  struct Case {
    // Two texts for the account, then two for the password. Within each pair the second wins when
    // it is there: "label" and "field" give "field", "label" alone gives "label".
    TElementTexts texts;
    QString account, password;
  };
  // The fourth row has blanks, a tab and a line end around the texts, and they are trimmed. With
  // no element found at all both results are empty strings.
  const QList<Case> cases = {
      {{"label", "field", "pw-label", "pw-field"}, "field", "pw-field"},
      {{"label", std::nullopt, "pw-label", std::nullopt}, "label", "pw-label"},
      {{std::nullopt, "field", std::nullopt, "pw-field"}, "field", "pw-field"},
      {{"  g1 \n", std::nullopt, "\tpw ", std::nullopt}, "g1", "pw"},
      {{std::nullopt, std::nullopt, std::nullopt, std::nullopt}, "", ""},
      {{}, "", ""},
  };
  for (const Case& c : cases) {
    const TPageLogin login = PageLoginFromTexts(c.texts);
    EXPECT_EQ(login.Account, c.account);
    EXPECT_EQ(login.Password, c.password);
  }
}

TEST_F(BrowserPagesTest, TheGuestPageIsReadUnseenAndTheWindowFreesItself) {
  // The page holds both pairs of elements. The visible Label1 and Label2 must lose to Account and
  // LogonPassword, which are found by their name attribute and although they are not displayed.
  WritePage("regist-2-7.html",
            "<p>Number: <b id=\"Label1\">10077</b> password: <b id=\"Label2\">pw-shown</b></p>"
            "<div style=\"display:none\"><span name=\"Account\">guest88</span>"
            "<span name=\"LogonPassword\">pw77</span></div>");
  std::optional<PageLogin> answer;
  // The QPointer turns null when the window deletes itself, which is what the test waits for. The
  // callback writes into answer, so answer is declared first and outlives the window.
  QPointer<TfrmWbRegist> window = new TfrmWbRegist(TfrmWbRegist::kPageGuest, 7, Pattern(),
                                                   [&](const QString& a, const QString& p) {
                                                     answer = PageLogin{a, p};
                                                   });
  EXPECT_TRUE(window->PageAddress().endsWith("/regist-2-7.html"));
  // Set before Navigate so that the end of the load finds it. The window is not shown at any time
  // in this test.
  window->CloseWhenLoaded();
  window->Navigate();
  // Waiting for the window to go instead of for the answer checks both: once it is gone, the
  // callback must have been called.
  ASSERT_TRUE(WaitUntil([&] { return window.isNull(); }));
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(answer->account, QStringLiteral("guest88"));
  EXPECT_EQ(answer->password, QStringLiteral("pw77"));
}

TEST_F(BrowserPagesTest, ClosingTheRegistrationPageHandsOverWhatItShows) {
  // Label1 is an input, read by its value, and Label2 a div, read by its text.
  WritePage("regist-0-0.html",
            "<h1 style=\"background:#2E8BE6;color:#fff;margin:0;padding:12px\">Welcome</h1>"
            "<form><input id=\"Label1\" value=\"newbie\"><div id=\"Label2\">s3cret</div></form>");
  std::optional<PageLogin> answer;
  QPointer<TfrmWbRegist> window = new TfrmWbRegist(TfrmWbRegist::kPageRegistration, 0, Pattern(),
                                                   [&](const QString& a, const QString& p) {
                                                     answer = PageLogin{a, p};
                                                   });
  EXPECT_EQ(window->size(), QSize(562, 449));
  // Set up before Navigate, so that even a very quick load is counted.
  QSignalSpy loaded(window->Browser(), &QWebEngineView::loadFinished);
  window->show();
  window->Navigate();
  ASSERT_TRUE(loaded.wait(kPageTimeoutMs));
  // The signal also comes after a failed load; its argument tells which it was.
  ASSERT_TRUE(loaded.first().first().toBool());
  if (const QString folder = qEnvironmentVariable("VELORA_SHOT_DIR"); !folder.isEmpty()) {
    QImage picture;
    // The engine paints some time after the load has finished. The heading is coloured, so the
    // grab is repeated until the pixel at 20,20 is no longer white. The result is not checked:
    // running out of the 3 seconds only costs a good picture.
    WaitUntil(
        [&] {
          picture = window->grab().toImage();
          return picture.pixelColor(20, 20) != QColor(Qt::white);
        },
        3000);
    picture.save(folder + "/frmwbregist.png");
  }
  // CloseWhenLoaded was not called, so here it is the close that makes the window read the page.
  // It frees itself later, while WaitUntil runs events.
  window->close();
  ASSERT_TRUE(WaitUntil([&] { return window.isNull(); }));
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(answer->account, QStringLiteral("newbie"));
  EXPECT_EQ(answer->password, QStringLiteral("s3cret"));
}

TEST_F(BrowserPagesTest, AGuestLoginFromThePageIsSavedAsGuestAndNeverListed) {
  WritePage("regist-2-0.html",
            "<span id=\"Account\">guest501</span><span id=\"LogonPassword\">gpw</span>");
  FakeLoginHost host;
  // The host records the logins begun instead of making them, so the test itself says below how
  // the login ended.
  auto window = std::make_unique<TfrmLogin>(host, LoginSetup());
  window->show();
  Control<QPushButton>(*window, "btnVisitorLogin")->click();
  // While the guest page is being read, none of these can be used, so nothing typed or clicked can
  // mix with the account to come.
  for (const char* name : {"cbbUserID", "edtPassword", "lbFindPwd", "ckNotepwd", "btnVisitorLogin",
                           "btnLogin", "btnRegist"})
    EXPECT_FALSE(Control<QWidget>(*window, name)->isEnabled()) << name;
  EXPECT_TRUE(Control<QCheckBox>(*window, "ckNotepwd")->isChecked());

  // A login begun by the host means the page was read and its account and password were put into
  // the window.
  ASSERT_TRUE(WaitUntil([&] { return !host.Begun.isEmpty(); }));
  EXPECT_EQ(window->AccountText(), QStringLiteral("guest501"));
  EXPECT_EQ(window->PasswordText(), QStringLiteral("gpw"));
  EXPECT_EQ(window->LoginKind(), TfrmLogin::kKindGuest);
  EXPECT_TRUE(Control<QWidget>(*window, "btnRegist")->isEnabled());
  EXPECT_FALSE(Control<QWidget>(*window, "btnLogin")->isEnabled()) << "the login is under way";
  // Plays the server's success. The dialogue then closes as accepted and has written the account's
  // Config.dat.
  window->CompleteLogin(ILoginView::kCompleteOk);
  ASSERT_EQ(window->result(), QDialog::Accepted);

  const IniFile config(app.path() + "/Users/guest501/Config.dat");
  EXPECT_EQ(config.ReadString("user", "type"), QStringLiteral("guest"));
  EXPECT_EQ(config.ReadString("user", "isp"), QStringLiteral("1"));
  // A second dialogue over the same program folder would list remembered accounts. Its list is
  // empty although guest501 has a folder under Users.
  auto next = std::make_unique<TfrmLogin>(host, LoginSetup());
  EXPECT_EQ(Control<QComboBox>(*next, "cbbUserID")->count(), 0);
}

TEST_F(BrowserPagesTest, TheRegistrationPageIsModalAndLogsInWithTheNewAccount) {
  // The promotion number comes from this file, so the page opened is the one for kind 0 and number
  // 42.
  ASSERT_TRUE(IniFile(app.path() + "/loginsl.dat").WriteInteger("Other", "PromotionID", 42));
  WritePage("regist-0-42.html", "<b id=\"Label1\">20001</b><b id=\"Label2\">newpw</b>");
  FakeLoginHost host;
  auto window = std::make_unique<TfrmLogin>(host, LoginSetup());
  window->show();

  // The user waits for the page and closes the window; a time limit closes
  // it in any case so that a page that never loads cannot hang the test.
  bool pageLoaded = false;
  bool wasModal = false;
  // The click below does not return while the modal page window is open. This is queued before it
  // and runs inside the modal window's event loop, where the page window can be found.
  QTimer::singleShot(0, window.get(), [&] {
    auto* page = window->findChild<TfrmWbRegist*>();
    ASSERT_NE(page, nullptr);
    wasModal = page->isVisible() && QApplication::activeModalWidget() == page;
    EXPECT_EQ(page->PageKind(), TfrmWbRegist::kPageRegistration);
    // The page is the context object, so the connection ends with it. The variables captured by
    // reference are still there, because the click returns after the page has closed.
    QObject::connect(page->Browser(), &QWebEngineView::loadFinished, page, [&, page](bool ok) {
      pageLoaded = ok;
      page->close();
    });
    // Bound to the page as well, so the timer is dropped if the page window is freed earlier.
    QTimer::singleShot(kPageTimeoutMs, page, &QWidget::close);
  });
  // Returns after the page window has closed, so the checks below need no further wait.
  Control<QPushButton>(*window, "btnRegist")->click();

  EXPECT_TRUE(wasModal);
  ASSERT_TRUE(pageLoaded);
  EXPECT_EQ(window->findChild<TfrmWbRegist*>(), nullptr) << "the page window freed itself";
  // One login was begun, with the new account taken from the page and without another click.
  EXPECT_EQ(host.Begun, QList<int16_t>{1});
  EXPECT_EQ(window->AccountText(), QStringLiteral("20001"));
  EXPECT_EQ(window->PasswordText(), QStringLiteral("newpw"));
  EXPECT_EQ(window->LoginKind(), TfrmLogin::kKindNormal);
}

TEST_F(BrowserPagesTest, AGuestPageWithoutAnAccountGivesTheWindowBack) {
  WritePage("regist-2-0.html", "<p>The service is busy.</p>");
  FakeLoginHost host;
  auto window = std::make_unique<TfrmLogin>(host, LoginSetup());
  window->show();
  Control<QPushButton>(*window, "btnVisitorLogin")->click();
  // Checked first because the wait below ends as soon as the button is enabled, and would prove
  // nothing if it had not been disabled.
  ASSERT_FALSE(Control<QWidget>(*window, "btnLogin")->isEnabled());
  ASSERT_TRUE(WaitUntil([&] { return Control<QWidget>(*window, "btnLogin")->isEnabled(); },
                        kPageTimeoutMs));
  for (const char* name :
       {"cbbUserID", "edtPassword", "lbFindPwd", "ckNotepwd", "btnVisitorLogin", "btnRegist"})
    EXPECT_TRUE(Control<QWidget>(*window, name)->isEnabled()) << name;
  // A page with neither pair of elements begins no login and raises no message box.
  EXPECT_TRUE(host.Begun.isEmpty());
  EXPECT_TRUE(boxes.Shown().isEmpty());
  // What is typed next is an account of its own, not a guest account.
  EXPECT_EQ(window->LoginKind(), TfrmLogin::kKindNormal);
}

TEST_F(BrowserPagesTest, TheWebBannerTakesThePicturesPlaceOnlyWhenThePageIsTheBanner) {
  // The two pages differ in the element with the id "successed", spelt that way. The error page
  // loads just as well, so a finished load alone is not enough to show the banner.
  for (const bool isBanner : {false, true}) {
    WritePage("banner.html", isBanner ? "<div id=\"successed\" style=\"margin:-8px;height:65px;"
                                        "background:#1F6FC6;color:#fff\">news</div>"
                                      : "<p>error</p>");
    FakeLoginHost host;
    TfrmLogin::TSetup setup = LoginSetup();
    setup.WebBanner = true;
    auto window = std::make_unique<TfrmLogin>(host, setup);
    window->show();
    QWebEngineView* banner = window->LoginBar();
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->objectName(), QStringLiteral("wbLoginBar"));
    // Hidden at first in both cases; the picture keeps the place until the page has proved to be
    // the banner.
    EXPECT_FALSE(banner->isVisible());
    auto* picture = Control<QLabel>(*window, "imgLoginbar");
    if (isBanner) {
      ASSERT_TRUE(WaitUntil([&] { return banner->isVisible(); }));
      EXPECT_EQ(banner->geometry(), QRect(0, 0, 412, 65));
      EXPECT_FALSE(picture->isVisible());
      // As with the registration page, the load ends before the paint, so the grab is repeated
      // until the corner shows the banner's colour, for 3 seconds at most.
      if (const QString folder = qEnvironmentVariable("VELORA_SHOT_DIR"); !folder.isEmpty()) {
        QImage drawn;
        WaitUntil(
            [&] {
              drawn = window->grab().toImage();
              return drawn.pixelColor(5, 5) != QColor(Qt::white);
            },
            3000);
        drawn.save(folder + "/frmlogin-webbanner.png");
      }
    } else {
      QSignalSpy loaded(banner, &QWebEngineView::loadFinished);
      ASSERT_TRUE(loaded.wait(kPageTimeoutMs));
      // Without this the banner could be hidden merely because its check has not answered yet.
      WaitForScriptsToRun(banner->page());
      EXPECT_FALSE(banner->isVisible());
      EXPECT_TRUE(picture->isVisible());
      // The refused banner stays at one pixel, so it takes no room from the picture.
      EXPECT_EQ(banner->size(), QSize(1, 1));
    }
  }
}

}  // namespace

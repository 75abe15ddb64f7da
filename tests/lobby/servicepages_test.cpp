// The service's own registration and guest pages, served on a port the
// kernel picks over a store of the test's own, in the browser engine: read
// unseen by the login window's guest login, and filled in by a user in the
// registration window.
#include <gtest/gtest.h>

#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWebEngineView>
#include <memory>
#include <optional>

#include "app/messageboxrecorder.h"
#include "common/digest.h"
#include "common/programsettings.h"
#include "common/webaddress.h"
#include "lobby/browserpages.h"
#include "lobby/frmlogin.h"
#include "lobby/frmwbregist.h"
#include "lobby/webpageelements.h"
#include "service/store/store.h"
#include "service/web/webservice.h"
#include "support/testpaths.h"

namespace {

using browserpages::kPageTimeoutMs;
using browserpages::WaitUntil;

constexpr int kRegistrationAddress = 6;
// The pages' heading and the new account number.
const QColor kHeadingBlue(0x1d, 0x5f, 0xa8);
const QColor kNumberRed(0xc0, 0x00, 0x00);

struct TAnswer {
  QString Account, Password;
};

class ServicePagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(browserpages::kProcessPrepared);
    ASSERT_TRUE(FDir.isValid());
    FStore = std::make_unique<Store>(FDir.filePath("web.db").toStdString());
    FWeb = std::make_unique<web::WebService>(*FStore);
    // One request a connection: the browser keeps its connections open,
    // and the service would wait for their next request before it stops.
    FWeb->Routes().set_keep_alive_max_count(1);
    ASSERT_TRUE(FWeb->Start("127.0.0.1", 0));
  }

  // The program's web address Index with its mini site on this service.
  QString Address(int index) const {
    ProgramSettings settings = ProgramSettings::Defaults();
    settings.miniSiteBase = QStringLiteral("http://127.0.0.1:%1/mini/").arg(FWeb->Port());
    return WebAddress(index, settings);
  }

  TfrmLogin::TSetup LoginSetup() {
    TfrmLogin::TSetup setup;
    setup.AppPath = FDir.path() + "/app/";
    setup.PasswordKey = "key";
    setup.WebAddress = [this](int index) { return Address(index); };
    setup.NetTypeStore = &FNetTypes;
    setup.WebBanner = false;
    return setup;
  }

  // The account the store holds under the number Account, when Password
  // is its password.
  std::optional<Account> StoredAccount(const QString& account, const QString& password) {
    bool isNumber = false;
    const qint64 number = account.toLongLong(&isNumber);
    if (!isNumber || !FStore->CheckPassword(number, PasswordDigest(password).toStdString()))
      return {};
    return FStore->FindAccount(number);
  }

  // The four elements the registration window reads ("Label1", "Account",
  // "Label2", "LogonPassword"), as the page shows them.
  static QStringList ShownElements(QWebEnginePage* page) {
    auto texts = std::make_shared<std::optional<TElementTexts>>();
    ReadElementTexts(page, {"Label1", "Account", "Label2", "LogonPassword"},
                     [texts](const TElementTexts& read) { *texts = read; });
    if (!WaitUntil([&] { return texts->has_value(); })) return {"(no answer)"};
    QStringList shown;
    for (const std::optional<QString>& text : **texts)
      shown << (text ? text->trimmed() : QStringLiteral("(none)"));
    return shown;
  }

  // A registration window on this service's page, answering into Answer.
  // One a test closes frees itself; the fixture frees one left open.
  QPointer<TfrmWbRegist> RegistrationWindow(int pageKind, std::optional<TAnswer>& answer) {
    FWindow = new TfrmWbRegist(pageKind, 0, Address(kRegistrationAddress),
                               [&answer](const QString& account, const QString& password) {
                                 answer = TAnswer{account, password};
                               });
    return FWindow;
  }
  void TearDown() override { delete FWindow.data(); }

  QTemporaryDir FDir;
  QSettings FNetTypes{FDir.filePath("nettype.ini"), QSettings::IniFormat};
  TMessageBoxRecorder FBoxes;
  TScopedMessageBoxes FScopedBoxes{FBoxes};
  std::unique_ptr<Store> FStore;
  std::unique_ptr<web::WebService> FWeb;  // stops before the store goes
  QPointer<TfrmWbRegist> FWindow;
};

TEST_F(ServicePagesTest, TheGuestButtonLogsInWithANewGuestAccountOfTheService) {
  browserpages::TRecordingLoginHost host;
  TfrmLogin window(host, LoginSetup());
  window.show();
  window.findChild<QPushButton*>("btnVisitorLogin")->click();
  ASSERT_TRUE(WaitUntil([&] { return !host.Begun.isEmpty(); }));

  EXPECT_EQ(host.Begun, QList<int16_t>{1});
  EXPECT_EQ(window.LoginKind(), TfrmLogin::kKindGuest);
  EXPECT_TRUE(WaitUntil([&] { return !window.findChild<TfrmWbRegist*>(); }))
      << "the page window frees itself";
  const std::optional<Account> guest = StoredAccount(window.AccountText(), window.PasswordText());
  ASSERT_TRUE(guest.has_value()) << window.AccountText().toStdString();
  EXPECT_TRUE(guest->guest);
  EXPECT_TRUE(FBoxes.Shown().isEmpty());
}

TEST_F(ServicePagesTest, TheGuestPageShowsItsAccountInBothPairsOfElements) {
  std::optional<TAnswer> answer;
  QPointer<TfrmWbRegist> window = RegistrationWindow(TfrmWbRegist::kPageGuest, answer);
  QSignalSpy loaded(window->Browser(), &QWebEngineView::loadFinished);
  window->Navigate();
  ASSERT_TRUE(loaded.wait(kPageTimeoutMs));
  ASSERT_TRUE(loaded.first().first().toBool());

  const QStringList shown = ShownElements(window->Browser()->page());

  // The end of a guest page, as when the window closes itself once loaded.
  window->accept();
  ASSERT_TRUE(WaitUntil([&] { return answer.has_value(); }));
  EXPECT_EQ(shown,
            (QStringList{answer->Account, answer->Account, answer->Password, answer->Password}));
  EXPECT_TRUE(StoredAccount(answer->Account, answer->Password).has_value())
      << answer->Account.toStdString();
}

// What a user types into the registration form, then the press on its
// button. The values go into the script as JSON, so none can break out.
QString FillInAndRegister(const QJsonObject& typed) {
  return QStringLiteral(
             "(function(typed){"
             "for(var id in typed)document.getElementById(id).value=typed[id];"
             "document.querySelector('input[type=submit]').click();"
             "return true;})(%1)")
      .arg(QString::fromUtf8(QJsonDocument(typed).toJson(QJsonDocument::Compact)));
}

// The picture of the window once the page drawn into it shows Colour (the
// browser engine draws a new page a few frames after it has loaded).
QImage DrawnPage(QWidget& window, const QColor& colour) {
  QImage picture;
  WaitUntil([&] {
    picture = window.grab().toImage();
    int shown = 0;
    for (int y = 0; y < picture.height(); ++y)
      for (int x = 0; x < picture.width(); ++x) {
        const QColor pixel = picture.pixelColor(x, y);
        shown += qAbs(pixel.red() - colour.red()) + qAbs(pixel.green() - colour.green()) +
                     qAbs(pixel.blue() - colour.blue()) <
                 30;
      }
    return shown >= 20;
  });
  return picture;
}

TEST_F(ServicePagesTest, TheRegistrationFormFilledInGivesTheNewAccountToTheLogin) {
  std::optional<TAnswer> answer;
  QPointer<TfrmWbRegist> window = RegistrationWindow(TfrmWbRegist::kPageRegistration, answer);
  QSignalSpy loaded(window->Browser(), &QWebEngineView::loadFinished);
  window->show();
  window->Navigate();
  ASSERT_TRUE(loaded.wait(kPageTimeoutMs));
  ASSERT_TRUE(loaded.takeFirst().first().toBool());
  if (!testpaths::ShotDir().isEmpty()) {
    EXPECT_TRUE(
        testpaths::KeepPicture(DrawnPage(*window, kHeadingBlue), "frmwbregist-service.png"));
  }

  QWebEnginePage* page = window->Browser()->page();
  const QJsonObject typed{{"name", "newbie7"},
                          {"nickname", QString::fromUtf8("新来的")},
                          {"password", "pass-777"},
                          {"confirmation", "pass-777"}};
  ASSERT_EQ(browserpages::RunScript(page, FillInAndRegister(typed)), QVariant(true));
  ASSERT_TRUE(loaded.wait(kPageTimeoutMs));
  ASSERT_TRUE(loaded.takeFirst().first().toBool());

  const std::optional<Account> made = FStore->FindAccountByName("newbie7");
  ASSERT_TRUE(made.has_value()) << "the service made no account";
  EXPECT_EQ(made->nickname, "新来的");
  const QString number = QString::number(made->number);
  EXPECT_EQ(ShownElements(page), (QStringList{number, number, "pass-777", "pass-777"}));
  if (!testpaths::ShotDir().isEmpty()) {
    EXPECT_TRUE(
        testpaths::KeepPicture(DrawnPage(*window, kNumberRed), "frmwbregist-service-done.png"));
  }

  // The user closes the window: the login gets the new account.
  window->close();
  ASSERT_TRUE(WaitUntil([&] { return window.isNull(); }));
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(answer->Account, number);
  EXPECT_EQ(answer->Password, QStringLiteral("pass-777"));
  EXPECT_TRUE(StoredAccount(answer->Account, answer->Password).has_value());
}

}  // namespace

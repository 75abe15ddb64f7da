// The directory document and the area pages, and the update file with its
// signed statement, as the client fetches them.
#include <QDir>
#include <QFile>
#include <map>
#include <nlohmann/json.hpp>

#include "common/updatesignature.h"
#include "service/web/updatesigner.h"
#include "tests/service/web_fixture.h"

namespace {

// Runs the web service over the fixture's temporary folder, with room counts taken from Online.
// The callback looks a room up on each call, so a test fills the map with the counts it wants; a
// room missing from it counts as 0.
class WebDirectory : public WebFixture {
 protected:
  void StartWithCounts() {
    web::WebOptions options;
    options.onlineCount = [this](int64_t room) {
      const auto it = Online.find(room);
      return it == Online.end() ? 0 : it->second;
    };
    // The store's web.db lies in this same folder, and the tests look here for update/update.exe
    // and the two key files.
    options.dataFolder = FDir.path().toStdString();
    StartWeb(std::move(options));
  }
  std::map<int64_t, int> Online;
};

TEST_F(WebDirectory, TheDocumentIsTheCallWithEachAreasOnlineSum) {
  Online = {{1001, 3}, {1003, 2}, {1002, 4}};
  StartWithCounts();
  const auto answer = Get("/mini/directory.json");
  ASSERT_TRUE(answer);
  ASSERT_EQ(answer->status, 200);
  const std::string& body = answer->body;
  ASSERT_EQ(body.rfind("response(", 0), 0u);
  ASSERT_EQ(body.back(), ')');
  // The prefix "response(" is 9 characters and the closing parenthesis one more, so "response({})"
  // with 12 characters gives substr(9, 2), which is "{}".
  const auto document = nlohmann::json::parse(body.substr(9, body.size() - 10));
  EXPECT_EQ(document["total"], 9);
  ASSERT_EQ(document["area"].size(), 2u);
  EXPECT_EQ(document["area"][0]["%name%"], "公开房间");
  EXPECT_EQ(document["area"][0]["%count%"], 5);  // 1001 and 1003
  EXPECT_EQ(document["area"][1]["%count%"], 4);  // 1002 has a password
  const std::string url = document["area"][1]["%url%"];
  EXPECT_EQ(url, "http://127.0.0.1:" + std::to_string(FWeb->Port()) + "/mini/area.html?id=2");
}

TEST_F(WebDirectory, AnAreaPageListsItsRoomsAsRoomLinks) {
  Online = {{1002, 4}};
  StartWithCounts();
  const auto page = Get("/mini/area.html?id=2&UserID=10005&UserPass=x");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  // The comma ends the number, so a link to a room such as 10020 could not pass for 1002.
  EXPECT_NE(page->body.find("href=\"room:1002,"), std::string::npos);
  EXPECT_EQ(page->body.find("room:1001,"), std::string::npos);
  EXPECT_NE(page->body.find("<span class=\"online\">4</span>"), std::string::npos);
  for (const char* bad : {"/mini/area.html?id=9", "/mini/area.html?id=x", "/mini/area.html"}) {
    const auto refused = Get(bad);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 404) << bad;
  }
}

TEST_F(WebDirectory, TheUpdateStatementVerifiesWithThePublishedKeyOnly) {
  ASSERT_TRUE(QDir(FDir.path()).mkpath("update"));
  QFile file(FDir.filePath("update/update.exe"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(QByteArray(300000, 'u'));
  // Closing writes out what is buffered, so the service reads all 300000 bytes.
  file.close();
  StartWithCounts();
  const auto statement = Get("/mini/download/update.exe.sig");
  const auto body = Get("/mini/download/update.exe");
  ASSERT_TRUE(statement && body);
  ASSERT_EQ(body->status, 200);
  EXPECT_EQ(body->body.size(), 300000u);
  QFile published(FDir.filePath(web::UpdateSigner::kPublicKeyFile));
  ASSERT_TRUE(published.open(QIODevice::ReadOnly));
  const QString publicKey = QString::fromLatin1(published.readAll()).trimmed();
  EXPECT_FALSE(QFile(FDir.filePath(web::UpdateSigner::kPrivateKeyFile)).permissions() &
               QFileDevice::ReadOther);

  const QString path = FDir.filePath("update/update.exe");
  const QByteArray signature = QByteArray::fromStdString(statement->body);
  EXPECT_EQ(CheckUpdateFile(path, signature, publicKey), TUpdateCheck::Verified);
  // Another key, a changed statement, a changed file.
  const QString otherKey = QString(64, QLatin1Char('a'));
  // Only a result other than Verified is asked for; which refusal a wrong key gets is left open.
  EXPECT_NE(CheckUpdateFile(path, signature, otherKey), TUpdateCheck::Verified);
  QByteArray forged = signature;
  // The file still has 300000 bytes, so the altered statement itself must be refused. Were the
  // text not found, nothing would be replaced and the check below would fail on Verified.
  forged.replace("size=300000", "size=300001");
  EXPECT_EQ(CheckUpdateFile(path, forged, publicKey), TUpdateCheck::BadStatement);
  // The file stays changed from here on, so the checks that need it whole come first. The
  // statement is still genuine, hence FileMismatch.
  ASSERT_TRUE(file.open(QIODevice::Append));
  file.write("x");
  file.close();
  EXPECT_EQ(CheckUpdateFile(path, signature, publicKey), TUpdateCheck::FileMismatch);
  // The file no longer matches either, so a missing key must be reported ahead of the mismatch.
  EXPECT_EQ(CheckUpdateFile(path, signature, QString()), TUpdateCheck::NoKey);
}

// The data folder is set but holds no update folder, and the statement must be missing along with
// the file it would describe.
TEST_F(WebDirectory, NoUpdateFileIsNotFound) {
  StartWithCounts();
  for (const char* path : {"/mini/download/update.exe", "/mini/download/update.exe.sig"}) {
    const auto answer = Get(path);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 404) << path;
  }
}

}  // namespace

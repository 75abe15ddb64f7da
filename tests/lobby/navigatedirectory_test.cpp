// The room directory: its document is read as data and nothing else, and
// the lobby's list follows each document without being rebuilt.
#include <gtest/gtest.h>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QTest>
#include <atomic>

#include "common/gbk.h"
#include "lobby/navigatedocument.h"
#include "lobby/navigatemanager.h"

namespace {

// Builds one entry of the document, with the id and the image as bare numbers but the count as
// quoted text, so that both spellings of a number are read.
QByteArray Area(int id, const QString& name, int count, const char* url = "http://h/a.html",
                int img = 1) {
  // Each arg call fills the lowest numbered marker left in the text, so a name holding something
  // like "%3" would be filled by mistake. The address goes in last and may contain percent signs.
  // Quotes and backslashes are not escaped.
  return QStringLiteral(R"({"%itemid%":%1,"%name%":"%2","%kindid%":"0","%imgid%":%3,)"
                        R"("%count%":"%4","%url%":"%5"})")
      .arg(id)
      .arg(name)
      .arg(img)
      .arg(count)
      .arg(QLatin1String(url))
      .toUtf8();
}

// The total is pasted in as raw JSON, so the caller decides its type: "42" gives a number,
// "\"42\"" a string.
QByteArray Document(const QByteArray& total, const QList<QByteArray>& areas) {
  QByteArray list;
  for (const QByteArray& area : areas) list += (list.isEmpty() ? "" : ",") + area;
  return "response({\"total\":" + total + ",\"area\":[" + list + "]})";
}

// The name becomes part of the test's name, so it must be unique and may hold only letters, digits
// and underscores.
struct RefusedCase {
  const char* name;
  QByteArray text;
};

class RefusedDocument : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedDocument, IsAFailedFetch) {
  EXPECT_FALSE(ParseNavigateDocument(GetParam().text).has_value());
}

// The wrapper must be exactly response( ... ) around one object, with nothing before, after or
// between. The argument is never evaluated, so even 1+2 is refused. One area with a missing member
// or a count that is no number spoils the whole document.
INSTANTIATE_TEST_SUITE_P(
    NotTheExactCall, RefusedDocument,
    ::testing::Values(
        RefusedCase{"plain_json", R"({"total":1,"area":[]})"},
        RefusedCase{"other_function", R"(callback({"total":1,"area":[]}))"},
        RefusedCase{"script_after_call", R"(response({"total":1,"area":[]}));alert(1))"},
        RefusedCase{"two_calls", R"(response({"total":1})response({"total":2}))"},
        RefusedCase{"space_before_call", R"( response({"total":1,"area":[]}))"},
        RefusedCase{"array_argument", R"(response([1,2]))"},
        RefusedCase{"expression_argument", R"(response(1+2))"},
        RefusedCase{"unclosed", R"(response({"total":1,"area":[]})"},
        RefusedCase{"area_not_array", R"(response({"total":1,"area":{}}))"},
        RefusedCase{"count_not_number",
                    R"(response({"total":1,"area":[{"%itemid%":1,"%name%":"a","%kindid%":0,)"
                    R"("%imgid%":1,"%count%":"many","%url%":""}]}))"},
        RefusedCase{"item_missing",
                    R"(response({"total":1,"area":[{"%name%":"a","%kindid%":0,"%imgid%":1,)"
                    R"("%count%":1,"%url%":""}]}))"},
        RefusedCase{"empty", ""}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

TEST(NavigateDocument, ReadsTheMembersNumbersGivenAsTextOrNumbers) {
  const auto document = ParseNavigateDocument(
      Document("\"120\"", {Area(7, QStringLiteral("欢乐大厅"), 25, "http://h/p.html?a=1", 3)}));
  ASSERT_TRUE(document);
  EXPECT_EQ(document->Total, "120");
  ASSERT_EQ(document->Areas.size(), 1u);
  const TNavigateRecord& area = document->Areas[0];
  EXPECT_EQ(area.ItemId, 7);
  EXPECT_EQ(area.Name, QStringLiteral("欢乐大厅"));
  EXPECT_EQ(area.ImgId, 3);
  EXPECT_EQ(area.Count, 25);
  EXPECT_EQ(area.Url, "http://h/p.html?a=1");
}

// The total is only displayed, so it is kept as text whichever way the server writes it.
TEST(NavigateDocument, TotalAsNumberOrStringGivesTheSameText) {
  EXPECT_EQ(ParseNavigateDocument(Document("42", {}))->Total, "42");
  EXPECT_EQ(ParseNavigateDocument(Document("\"42\"", {}))->Total, "42");
}

// The limit counts bytes, not characters: each of the 30 characters takes two, so 60 bytes are cut
// to 50, leaving 25 whole characters.
TEST(NavigateDocument, NameIsCutTo50GbkBytes) {
  const QString name = QString(30, QChar(0x4E2D));  // 60 GBK bytes
  const auto document = ParseNavigateDocument(Document("1", {Area(1, name, 0)}));
  ASSERT_TRUE(document);
  EXPECT_EQ(gbk::byteLength(document->Areas[0].Name), 50);
  EXPECT_EQ(document->Areas[0].Name, QString(25, QChar(0x4E2D)));
}

// Joins a manager to a real list and label. Most tests hand documents straight to DocumentArrived,
// which keeps them free of timing; only the worker test goes through Fetch.
class NavigateMerge : public ::testing::Test {
 protected:
  NavigateMerge() : Manager(&List, &Total, MakeSetup()) {}

  TNavigateManager::TSetup MakeSetup() {
    TNavigateManager::TSetup setup;
    setup.Address = [] { return QStringLiteral("http://h/directory.json"); };
    // Runs on the worker's thread once the manager is started. The counter is atomic for that
    // reason; Answer is not guarded, so it must be set before Start.
    setup.Fetch = [this](const QString&) -> std::optional<QByteArray> {
      ++Fetches;
      return Answer;
    };
    setup.Picture = [](int index) {
      QPixmap picture(42, 41);
      // Gives neighbouring indexes different colours. The hue advances by 40 and wraps at 360, so
      // index 9 looks like index 0 again.
      picture.fill(QColor::fromHsv((index * 40) % 360, 200, 200));
      return picture;
    };
    return setup;
  }

  void Apply(const QByteArray& text) { ASSERT_TRUE(Manager.DocumentArrived(text, true)); }
  QStringList Captions() const {
    QStringList captions;
    for (int i = 0; i < List.count(); ++i) captions << List.item(i)->text();
    return captions;
  }

  QListWidget List;
  QLabel Total;
  std::atomic<int> Fetches{0};
  QByteArray Answer;
  // Must stay last: its constructor takes pointers to the list and the label, and its fetch uses
  // the two members above, so they have to be built before it and destroyed after it.
  TNavigateManager Manager;
};

TEST_F(NavigateMerge, AddsChangesAndRemovesItemsInPlace) {
  Apply(Document("3", {Area(1, "A", 1), Area(2, "B", 2), Area(3, "C", -1)}));
  EXPECT_EQ(Captions(), (QStringList{"A", "B", "C"}));
  EXPECT_EQ(Total.text(), "3");
  // The pointer is kept to prove later that the item was changed and not replaced, which comparing
  // texts could not show.
  QListWidgetItem* kept = List.item(2);
  // A count of -1 means unknown and gives an empty title, whereas a known count such as 2 is
  // written out.
  EXPECT_EQ(kept->data(TNavigateManager::kTitleRole).toString(), "");  // count unknown
  EXPECT_EQ(List.item(1)->data(TNavigateManager::kTitleRole).toString(),
            QStringLiteral("当前在线人数:2"));

  // B disappears, C is renamed and counted, D appears: at the end.
  Apply(Document("30", {Area(1, "A", 1), Area(3, "C2", 25, "http://h/c2.html"), Area(4, "D", 0)}));
  EXPECT_EQ(Captions(), (QStringList{"A", "C2", "D"}));
  EXPECT_EQ(List.item(1), kept);  // the same item, changed
  EXPECT_EQ(kept->data(TNavigateManager::kTitleRole).toString(), QStringLiteral("当前在线人数:25"));
  EXPECT_EQ(kept->data(TNavigateManager::kUrlRole).toString(), "http://h/c2.html");
  // Looked up by item id, not by row: id 2 was B, which is gone, although row 2 is now taken by D.
  EXPECT_EQ(Manager.ItemOf(2), nullptr);
  EXPECT_EQ(Total.text(), "30");
  EXPECT_EQ(List.item(0)->sizeHint().height(), 50);
}

TEST_F(NavigateMerge, ABadDocumentLeavesTheListAsItWas) {
  Apply(Document("2", {Area(1, "A", 1), Area(2, "B", 2)}));
  // The total of 9 is readable, but the empty area is not. The label still shows 2 below, so
  // nothing is applied until the whole document has been read.
  EXPECT_FALSE(Manager.DocumentArrived("response({\"total\":9,\"area\":[{}]})", true));
  EXPECT_FALSE(Manager.DocumentArrived("alert(1)", true));
  EXPECT_EQ(Captions(), (QStringList{"A", "B"}));
  EXPECT_EQ(Total.text(), "2");
}

TEST_F(NavigateMerge, TheWorkersAnswerIsMergedOnTheGuiThread) {
  Answer = Document("5", {Area(9, QStringLiteral("欢乐大厅"), 5)});
  Manager.Start();
  EXPECT_TRUE(Manager.Started());
  // Waiting runs the event loop, which is needed for the worker's answer to be delivered to this
  // thread; a plain sleep would block it.
  ASSERT_TRUE(QTest::qWaitFor([&] { return List.count() == 1; }, 5000));
  EXPECT_EQ(List.item(0)->text(), QStringLiteral("欢乐大厅"));
  EXPECT_EQ(Total.text(), "5");
  // At least one, because the worker may have fetched again by the time this is checked.
  EXPECT_GE(Fetches.load(), 1);
}

// The inner scope destroys the worker before the events are processed, so a handover it might have
// posted would have had its chance to arrive before the count is checked.
TEST(NavigateWorker, AFailedFetchHandsNothingOver) {
  QObject receiver;
  std::atomic<int> fetches{0};
  int arrived = 0;
  {
    TThrdHTTP worker(
        &receiver, [&](const QByteArray&, bool) { ++arrived; },
        [&](const QString&) -> std::optional<QByteArray> {
          ++fetches;
          return std::nullopt;
        });
    worker.Wake("http://h/");
    ASSERT_TRUE(QTest::qWaitFor([&] { return fetches.load() == 1; }, 5000));
  }
  QCoreApplication::processEvents();
  EXPECT_EQ(arrived, 0);
}

}  // namespace

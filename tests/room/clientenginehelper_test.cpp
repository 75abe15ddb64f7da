// The helper against the real engine library of the program folder, and
// the engine's life across the library boundary.
#include "room/clientenginehelper.h"

#include <gtest/gtest.h>

#include <QTest>

#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QTemporaryDir>
#include <memory>
#include <string>
#include <vector>

#include "common/apppath.h"
#include "room/clientengine.h"
#include "support/testpaths.h"

namespace {

// A sink that counts the references the engine takes and every event.
class TCountingSink final : public IClientViewSink {
 public:
  uint32_t AddRef() override { return ++Refs; }
  uint32_t Release() override { return --Refs; }

  void OnShowMessage(const char*, uint8_t, int32_t) override { ++Events; }
  void OnEnterSuccess(const char*, int32_t, uint32_t, int32_t, int32_t, uint16_t,
                      int32_t) override {
    ++Events;
  }
  void OnBalance(int32_t, int32_t) override { ++Events; }
  void OnEnterFailed(const char*) override { ++Events; }
  void OnTicker(const char*, int32_t) override { ++Events; }
  void OnRoomNote(const char*) override { ++Events; }
  void OnLoudspeaker(const char*) override { ++Events; }
  void OnUserEnter(uint32_t, const char*, int16_t, uint16_t, uint16_t, uint16_t, int16_t, uint8_t,
                   uint8_t, uint8_t, int32_t) override {
    ++Events;
  }
  void OnUserLeave(uint32_t) override { ++Events; }
  void OnMicState(uint32_t, int32_t, int32_t, int32_t, int16_t) override { ++Events; }
  void OnUserRole(uint32_t, uint16_t) override { ++Events; }
  void OnUserName(uint32_t, const char*, int16_t) override { ++Events; }
  void OnUserDetail(uint32_t, int32_t, int32_t, uint32_t) override { ++Events; }
  void OnRoomName(uint32_t, const char*) override { ++Events; }
  void OnVideoOpen(uint8_t, uint32_t, const char*, uint16_t, uint16_t, int16_t, uint16_t, uint32_t,
                   uint32_t, uint16_t) override {
    ++Events;
  }
  void OnVideoClose(uint32_t, uint16_t) override { ++Events; }
  void OnPrivateMicCut(uint32_t, const char*) override { ++Events; }
  void OnDisconnect(const char*, int32_t) override { ++Events; }
  void OnMessageToMe(uint32_t, const char*, int32_t) override { ++Events; }
  void OnColorWord(const char*, const char*, const char*, uint32_t, uint32_t, uint16_t, uint16_t,
                   uint16_t, uint16_t, int32_t, int32_t) override {
    ++Events;
  }
  void OnUserMuted(uint32_t, int32_t, uint8_t) override { ++Events; }
  void OnGiftRecord(uint32_t, uint32_t, const char*, const char*, int32_t, int32_t, int32_t,
                    const char*, int32_t, int32_t) override {
    ++Events;
  }
  void OnMicViewer(uint32_t, const char*, uint16_t, int16_t, int16_t) override { ++Events; }
  void OnUserSeal(uint32_t, int32_t) override { ++Events; }
  void OnShake() override { ++Events; }
  bool QueryTopGift(int32_t) override {
    ++Events;
    return false;
  }
  const char* QueryGiftUnit(int32_t) override {
    ++Events;
    return "";
  }
  void OnCityTitlesReset() override { ++Events; }
  bool IsMessageMasked(int32_t) override {
    ++Events;
    return false;
  }

  uint32_t Refs = 1;  // the test's own
  int Events = 0;
};

// Every test runs with the program folder pointing at the built one, or at
// a folder of its own, and puts the real one back after.
class ClientEngineHelperTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(testpaths::ProgramDir().isEmpty()) << "VELORA_PROGRAM_DIR is not set";
    SetAppPath(testpaths::ProgramDir());
  }
  void TearDown() override { SetAppPath(QString()); }
};

TEST_F(ClientEngineHelperTest, MakesAnEngineFromTheProgramFolderAndEndsIt) {
  TClientEngineHelper helper;
  EXPECT_EQ(helper.Engine(), nullptr);
  ASSERT_TRUE(helper.CreateInstance());
  IClientEngine* engine = helper.Engine();
  ASSERT_NE(engine, nullptr);

  TCountingSink sink;
  engine->SetSink(&sink);
  EXPECT_EQ(sink.Refs, 2u) << "the engine keeps its sink";

  helper.CloseInstance();
  EXPECT_EQ(helper.Engine(), nullptr);
  EXPECT_EQ(sink.Refs, 1u) << "the ended engine still holds the room's sink";
}

TEST_F(ClientEngineHelperTest, NoEngineWithoutAUsableLibrary) {
  struct Case {
    const char* name;
    QByteArray libraryBytes;  // empty: no file at all
  };
  const std::vector<Case> cases = {
      {"missing", {}},
      {"not a library", "this is not a shared library\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    if (!c.libraryBytes.isEmpty()) {
      QFile file(QDir(folder.path()).filePath(LibraryFileName("Chatkern")));
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(c.libraryBytes);
    }
    SetAppPath(folder.path());
    TClientEngineHelper helper;
    EXPECT_FALSE(helper.CreateInstance());
    EXPECT_EQ(helper.Engine(), nullptr);
  }
}

TEST_F(ClientEngineHelperTest, AFailedCreateStillEndsTheEngineBefore) {
  TClientEngineHelper helper;
  ASSERT_TRUE(helper.CreateInstance());
  TCountingSink sink;
  helper.Engine()->SetSink(&sink);

  QTemporaryDir empty;
  SetAppPath(empty.path());
  EXPECT_FALSE(helper.CreateInstance());
  EXPECT_EQ(helper.Engine(), nullptr);
  EXPECT_EQ(sink.Refs, 1u);
}

TEST_F(ClientEngineHelperTest, CreatingAgainEndsThePreviousEngine) {
  TClientEngineHelper helper;
  ASSERT_TRUE(helper.CreateInstance());
  TCountingSink first;
  helper.Engine()->SetSink(&first);

  ASSERT_TRUE(helper.CreateInstance());
  EXPECT_EQ(first.Refs, 1u);
  TCountingSink second;
  helper.Engine()->SetSink(&second);
  EXPECT_EQ(second.Refs, 2u);
}

TEST_F(ClientEngineHelperTest, DestroyingTheHelperEndsItsEngine) {
  TCountingSink sink;
  {
    TClientEngineHelper helper;
    ASSERT_TRUE(helper.CreateInstance());
    helper.Engine()->SetSink(&sink);
    ASSERT_EQ(sink.Refs, 2u);
  }
  EXPECT_EQ(sink.Refs, 1u);
}

TEST_F(ClientEngineHelperTest, EngineLivesUntilItsLastHolderReleasesIt) {
  TClientEngineHelper helper;
  ASSERT_TRUE(helper.CreateInstance());
  IClientEngine* engine = helper.Engine();
  EXPECT_EQ(engine->AddRef(), 2u);

  // Ending it for the helper drops the sink at once but leaves our hold.
  TCountingSink sink;
  engine->SetSink(&sink);
  helper.CloseInstance();
  EXPECT_EQ(sink.Refs, 1u);

  // Still a working object: it takes a sink again and answers its getters.
  engine->SetSink(&sink);
  EXPECT_EQ(sink.Refs, 2u);
  EXPECT_EQ(engine->GetMyInfo(), nullptr);

  // The last release frees it, and freeing lets go of the sink.
  EXPECT_EQ(engine->Release(), 0u);
  EXPECT_EQ(sink.Refs, 1u);
}

TEST_F(ClientEngineHelperTest, SettingTheSameSinkTwiceHoldsItOnce) {
  TClientEngineHelper helper;
  ASSERT_TRUE(helper.CreateInstance());
  TCountingSink sink;
  helper.Engine()->SetSink(&sink);
  helper.Engine()->SetSink(&sink);
  EXPECT_EQ(sink.Refs, 2u);
  helper.Engine()->SetSink(nullptr);
  EXPECT_EQ(sink.Refs, 1u);
}

// The room window may tear itself down from inside any event, so the
// engine never calls its sink from inside an operation: an entry with no
// server to try fails later, from the event loop. Before entry no getter
// has a record to give.
TEST_F(ClientEngineHelperTest, TheLibrarysEngineAnswersOnlyFromTheEventLoop) {
  TClientEngineHelper helper;
  ASSERT_TRUE(helper.CreateInstance());
  IClientEngine* e = helper.Engine();
  TCountingSink sink;
  e->SetSink(&sink);

  EXPECT_EQ(e->GetMyInfo(), nullptr);
  EXPECT_EQ(e->GetUserInfo(2), nullptr);
  EXPECT_EQ(e->GetRoomInfo(), nullptr);
  EXPECT_EQ(e->GetRoomTexts(), nullptr);

  e->ClearServers();
  e->EnterRoom(1001, 12345, "", "0123456789abcdef0123456789abcdef", 10086, 0, 0);
  EXPECT_EQ(sink.Events, 0);
  EXPECT_TRUE(QTest::qWaitFor([&] { return sink.Events > 0; }, 5000));
  EXPECT_EQ(e->GetMyInfo(), nullptr);
  e->SetSink(nullptr);
}

TEST_F(ClientEngineHelperTest, LibraryExportsItsFunctionsAndNothingOfTheCommonCode) {
  QLibrary library(AppPath() + LibraryFileName("Chatkern"));
  ASSERT_TRUE(library.load()) << library.errorString().toStdString();
  EXPECT_NE(library.resolve("CreateClientEngine"), nullptr);
  EXPECT_NE(library.resolve("SetApplication"), nullptr);
  // A common function linked into the library must stay private to it.
  EXPECT_EQ(library.resolve("_ZN3gbk6encodeERK7QString"), nullptr);
}

// The helper's steps show on the debug console.
TEST_F(ClientEngineHelperTest, StepsAreLoggedOnTheDebugConsole) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString previous = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(folder.path()));
  QFile marker("Debug.txt");
  ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
  marker.close();

  ::testing::internal::CaptureStdout();
  {
    TClientEngineHelper helper;
    helper.CreateInstance();
  }
  SetAppPath(folder.path());  // no library here
  {
    TClientEngineHelper helper;
    helper.CreateInstance();
  }
  const std::string out = ::testing::internal::GetCapturedStdout();
  QDir::setCurrent(previous);

  EXPECT_EQ(out,
            "TClientEngineHelper.Create called\n"
            "TClientEngineHelper.CloseInstance() successed\n"
            "TClientEngineHelper.CreateInstance successed\n"
            "TClientEngineHelper.CloseInstance() successed\n"
            "TClientEngineHelper.Destroy called\n"
            "TClientEngineHelper.Create called\n"
            "TClientEngineHelper.CloseInstance() successed\n"
            "TClientEngineHelper.CloseInstance() successed\n"
            "TClientEngineHelper.Destroy called\n");
}

}  // namespace

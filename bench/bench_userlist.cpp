// A room window receiving the users of a full room: 5,000 user-entered
// events into an entered window, as the engine delivers them after entry.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <memory>

#include "common/gbk.h"
#include "media/userlistpanel.h"
#include "room/clientengine.h"
#include "room/frmroom.h"
#include "support/nullengine.h"

namespace {

// An engine that answers nothing and hands out fixed own and room records.
class TSilentEngine : public TNullEngine {
 public:
  TSilentEngine() {
    Me.SetUserID(1);
    Me.SetRole(30);
  }
};

class TSilentSource : public IRoomEngineSource {
 public:
  bool CreateInstance() override {
    FEngine = std::make_unique<TSilentEngine>();
    return true;
  }
  void CloseInstance() override { FEngine.reset(); }
  IClientEngine* Engine() const override { return FEngine.get(); }

 private:
  std::unique_ptr<TSilentEngine> FEngine;
};

// The mix of a busy room: mostly registered users, some VIPs, hosts and
// managers, a few on microphones.
constexpr uint16_t kVipKinds[] = {100, 100, 100, 1010, 1020, 1030, 1050, 1090, 2012, 2500};
constexpr uint16_t kRoles[] = {1, 1, 1, 1, 1, 1, 30, 29, 50, 100};

void FillUsers(TfrmRoom& room, int count) {
  for (int i = 0; i < count; ++i) {
    const QByteArray nick = gbk::encode(QStringLiteral("用户%1").arg(i));
    room.OnUserEnter(static_cast<uint32_t>(10000 + i), nick.constData(),
                     static_cast<int16_t>(i % 39), kRoles[i % 10], kVipKinds[(i / 10) % 10],
                     i % 97 == 0 ? 2019 : 0, static_cast<int16_t>(i % 50 == 0 ? 1 : 0), i % 3 == 0,
                     0, i % 41 == 0, 0);
  }
}

void BM_RoomFillsUserList(benchmark::State& state) {
  const int users = static_cast<int>(state.range(0));
  TfrmRoom* room = TfrmRoom::Create(nullptr, nullptr, std::make_unique<TSilentSource>());
  room->SetLoginInfo(1, 1, QString(), QString(), 1, false);
  room->OnEnterSuccess("bench", 0, 1, 0, 0, 30, 0);
  for (auto _ : state) {
    FillUsers(*room, users);
    state.PauseTiming();
    if (room->pnlUserList->UserList().size() != users) state.SkipWithError("users missing");
    room->pnlUserList->ClearUsers();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * users);
  room->SetOnClosed({});
  delete room;
}
BENCHMARK(BM_RoomFillsUserList)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

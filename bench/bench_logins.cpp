// Logins per second against the lobby server: each login is a session of
// its own, as the client makes it - connect, hello and welcome, login
// request and result, disconnect - over ENet on loopback, with the store
// in a file.

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include "common/lobbymessages.h"
#include "lobbyclient.h"
#include "service/bank/bankhandler.h"
#include "service/lobby/lobbydispatcher.h"
#include "service/lobby/lobbyserver.h"
#include "service/lobby/loginhandler.h"
#include "service/log.h"
#include "service/store/store.h"

namespace {

bool LogInOnce(uint16_t port, const QByteArray& hello, const QByteArray& login) {
  LobbyClient client;
  if (!client.Connect(port)) return false;
  const auto welcome = client.Ask(hello);
  if (!welcome) return false;
  const auto answer = client.Ask(login);
  if (!answer) return false;
  const auto result = TLoginResult::Decode(answer->constData(), answer->size());
  client.Disconnect();
  return result && result->ErrorText.isEmpty();
}

void BM_LoginsInARow(benchmark::State& state) {
  servicelog::SetSink([](servicelog::Level, const std::string&) {});
  QTemporaryDir dir;
  Store store(dir.filePath("bench.db").toStdString());
  LoginHandler login(store, {"1.0.0.1", {"127.0.0.1,0"}});
  BankHandler bank(store);
  LobbyDispatcher dispatcher(login, bank);
  LobbyServerOptions options;
  options.port = 0;
  LobbyServer server(dispatcher, options);
  std::string error;
  if (!server.Start(error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  const QByteArray hello = TLobbyHello().Encode();
  const QByteArray request =
      TLoginRequest::ForAccount(QStringLiteral("alice"), QStringLiteral("alice123"), 1, {})
          .Encode();
  int64_t failed = 0;
  for (auto _ : state) {
    if (!LogInOnce(server.Port(), hello, request)) ++failed;
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["failed"] = static_cast<double>(failed);
  state.counters["logins_per_second"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  server.Stop();
  servicelog::SetSink(nullptr);
}

}  // namespace

BENCHMARK(BM_LoginsInARow)->Iterations(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();

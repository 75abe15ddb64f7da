#pragma once
// TThrdHTTP: the room directory's worker thread. It sleeps until woken,
// fetches the address it was given last (one request per wake-up, a new
// HTTP client each time) and hands a successful answer to its receiver on
// the receiver's thread. A wake-up during a fetch only replaces the
// address: the worker fetches again afterwards.
//
// Lock: FLock guards FAddress and FStopping, the only state both threads
// touch; the answer crosses as a queued call, never as shared memory.

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

class TThrdHTTP {
 public:
  // The body of a GET of the address; nothing on any failure.
  using TFetch = std::function<std::optional<QByteArray>(const QString& address)>;
  // Runs on the receiver's thread with the fetched text.
  using TArrived = std::function<void(const QByteArray& text, bool ok)>;

  static constexpr int kConnectTimeoutMs = 5000;
  static constexpr int kReadTimeoutMs = 5000;

  // Receiver: the object whose thread runs Arrived; a receiver that is gone
  // gets nothing. Fetch empty: HttpGet.
  TThrdHTTP(QObject* receiver, TArrived arrived, TFetch fetch = {});
  // Asks the worker to stop, wakes it and waits for it to end.
  ~TThrdHTTP();
  TThrdHTTP(const TThrdHTTP&) = delete;
  TThrdHTTP& operator=(const TThrdHTTP&) = delete;

  // Sets the address and wakes the worker.
  void Wake(const QString& address);

  // A plain HTTP GET with the time-outs above; bodies over the directory's
  // limit and statuses other than 200 are failures.
  static std::optional<QByteArray> HttpGet(const QString& address);

 private:
  void Run();

  QPointer<QObject> FReceiver;
  TArrived FArrived;
  TFetch FFetch;
  std::mutex FLock;
  std::condition_variable FWoken;
  QString FAddress;        // guarded by FLock; empty: nothing to do
  bool FStopping = false;  // guarded by FLock
  std::thread FThread;
};

/*
 * Runs one background thread that turns a posted address into a body and posts that body back to
 * the receiver's event loop. Wake and Run meet in a one-place mailbox, FAddress, where a newer
 * address overwrites one not yet taken. The thread lives from constructor to destructor, and a
 * failed fetch ends in Run without reaching the receiver.
 */
#include "lobby/thrdhttp.h"

#include <httplib.h>
#include <QMetaObject>
#include <QUrl>

#include "lobby/navigatedocument.h"

TThrdHTTP::TThrdHTTP(QObject* receiver, TArrived arrived, TFetch fetch)
    : FReceiver(receiver),
      FArrived(std::move(arrived)),
      FFetch(fetch ? std::move(fetch) : TFetch(&TThrdHTTP::HttpGet)) {
  // Started in the body, once the members that Run uses are initialised.
  FThread = std::thread(&TThrdHTTP::Run, this);
}

TThrdHTTP::~TThrdHTTP() {
  {
    std::lock_guard<std::mutex> guard(FLock);
    // Set under the lock, so the change cannot fall between the worker's check of the condition
    // and its sleep, where the notification would be lost.
    FStopping = true;
  }
  FWoken.notify_one();
  // A fetch in progress is not interrupted; the join lasts until it has returned.
  FThread.join();
}

void TThrdHTTP::Wake(const QString& address) {
  {
    std::lock_guard<std::mutex> guard(FLock);
    FAddress = address;
  }
  FWoken.notify_one();
}

void TThrdHTTP::Run() {
  for (;;) {
    QString address;
    {
      std::unique_lock<std::mutex> guard(FLock);
      FWoken.wait(guard, [this] { return FStopping || !FAddress.isEmpty(); });
      if (FStopping) return;
      // Empties the mailbox, so a posted address is fetched once. The lock is released before the
      // slow fetch, which therefore never holds up Wake.
      address.swap(FAddress);
    }
    const std::optional<QByteArray> body = FFetch(address);
    if (!body) continue;  // a failed fetch changes nothing
    QObject* receiver = FReceiver.data();
    if (!receiver) continue;
    // Queued: the receiver's thread runs it; dropped if the receiver goes
    // first, so the worker never waits on a thread that may be waiting for it.
    QMetaObject::invokeMethod(
        receiver, [arrived = FArrived, text = *body] { arrived(text, true); },
        Qt::QueuedConnection);
  }
}

std::optional<QByteArray> TThrdHTTP::HttpGet(const QString& address) {
  const QUrl url(address);
  if (!url.isValid() || url.scheme() != QLatin1String("http") || url.host().isEmpty())
    return std::nullopt;
  httplib::Client client(url.host().toStdString(), url.port(80));
  client.set_connection_timeout(std::chrono::milliseconds(kConnectTimeoutMs));
  client.set_read_timeout(std::chrono::milliseconds(kReadTimeoutMs));
  const QByteArray target = url.path(QUrl::FullyEncoded).toLatin1() +
                            (url.hasQuery() ? "?" + url.query(QUrl::FullyEncoded).toLatin1() : "");
  std::string body;
  bool tooLarge = false;
  const httplib::Result result =
      client.Get(target.isEmpty() ? "/" : target.toStdString(), [&](const char* data, size_t size) {
        // Checked before appending, so body never grows past the limit; returning false makes
        // httplib cancel the transfer.
        if (body.size() + size > static_cast<size_t>(kMaxNavigateDocumentBytes)) {
          tooLarge = true;
          return false;
        }
        body.append(data, size);
        return true;
      });
  if (!result || tooLarge || result->status != 200) return std::nullopt;
  return QByteArray::fromStdString(body);
}

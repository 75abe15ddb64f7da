/*
 * Serves one file and a signed statement about it as two GET routes. AddUpdateRoutes first obtains
 * the signing key and registers nothing without it. The statement route asks a StatementCache
 * shared by all requests, while the file route opens the file anew for each request and streams it
 * in pieces. Both look at the disk on each request, so a file put there later is offered without a
 * restart.
 */
#include "service/web/updateroutes.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <memory>
#include <mutex>

#include "service/log.h"
#include "service/web/updatesigner.h"

namespace web {

namespace {

constexpr char kUpdateFile[] = "update/update.exe";

// The statement of the file as it is now: signed once per version of the
// file (its size and time), shared by the server's threads.
class StatementCache {
 public:
  StatementCache(UpdateSigner signer, QString path) : FSigner(std::move(signer)), FPath(path) {}

  std::optional<QByteArray> Current() {
    const QFileInfo info(FPath);
    if (!info.isFile()) return std::nullopt;
    // Size and time are read before the file is signed. If it is replaced in between, the new
    // statement is stored under the old version, and the next call sees the difference and signs
    // again.
    const QString version = QString::number(info.size()) + "/" +
                            QString::number(info.lastModified().toMSecsSinceEpoch());
    std::lock_guard<std::mutex> guard(FLock);
    // A failed statement is not kept as an answer: with FStatement empty, the next call tries
    // again. The lock is held while signing, so simultaneous requests wait for one result instead
    // of each hashing the file.
    if (version != FVersion || !FStatement) {
      FStatement = FSigner.Statement(FPath);
      FVersion = version;
    }
    return FStatement;
  }

 private:
  UpdateSigner FSigner;
  QString FPath;
  std::mutex FLock;
  QString FVersion;                      // guarded by FLock
  std::optional<QByteArray> FStatement;  // guarded by FLock
};

void NotFound(httplib::Response& response) {
  response.status = 404;
  response.set_content("no update is offered\n", "text/plain; charset=utf-8");
}

}  // namespace

bool AddUpdateRoutes(httplib::Server& server, const UpdateRoutesOptions& options) {
  std::optional<UpdateSigner> signer = UpdateSigner::InFolder(options.dataFolder);
  if (!signer) {
    servicelog::Error("web", "the update signing key can be neither read nor made");
    return false;
  }
  const QString path = QDir(options.dataFolder).filePath(kUpdateFile);
  auto cache = std::make_shared<StatementCache>(std::move(*signer), path);
  const std::string address = options.pageFolder + "download/update.exe";
  server.Get(address + ".sig", [cache](const httplib::Request&, httplib::Response& response) {
    const std::optional<QByteArray> statement = cache->Current();
    if (!statement) return NotFound(response);
    response.set_header("Cache-Control", "no-store");
    response.set_content(statement->toStdString(), "text/plain; charset=us-ascii");
  });
  server.Get(address, [path](const httplib::Request&, httplib::Response& response) {
    // The content provider runs after this handler has returned; its shared pointer keeps the file
    // open until the response is done.
    auto file = std::make_shared<QFile>(path);
    if (!file->open(QIODevice::ReadOnly)) return NotFound(response);
    const size_t size = static_cast<size_t>(file->size());
    response.set_header("Cache-Control", "no-store");
    response.set_content_provider(
        size, "application/octet-stream",
        [file](size_t offset, size_t length, httplib::DataSink& sink) {
          // The library calls again with an advanced offset until the whole size is sent: 150000
          // bytes go out as 65536, 65536 and 18928. An empty piece before that means the file
          // shrank or failed, and false ends the transfer.
          if (!file->seek(static_cast<qint64>(offset))) return false;
          const QByteArray piece =
              file->read(static_cast<qint64>(std::min<size_t>(length, 64 * 1024)));
          if (piece.isEmpty()) return false;
          return sink.write(piece.constData(), static_cast<size_t>(piece.size()));
        });
  });
  return true;
}

}  // namespace web

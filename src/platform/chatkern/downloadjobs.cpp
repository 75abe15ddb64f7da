/*
 * Downloads each task on a thread of its own into a ".part" file, renames it to the target once it
 * is whole, and posts notices to the task's window along the way. The service maps handles to
 * jobs, and a job's thread runs from its construction until its destructor joins it. Stop sets two
 * flags: one silences the notices, the other makes the transfer give up at its next callback.
 * Destroying a job can therefore block until the current network step returns.
 */
#include "platform/chatkern/downloadjobs.h"

#include <httplib.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QUrl>
#include <chrono>
#include <cstring>

namespace chatkern {

namespace {

constexpr auto kConnectTimeout = std::chrono::seconds(10);
constexpr auto kReadTimeout = std::chrono::seconds(30);
// Progress is told at most this often, so the window's thread is not flooded.
constexpr auto kProgressEvery = std::chrono::milliseconds(100);

// The length is bounded by the array, so a text without a terminating zero is not read past its
// end.
QString TextOf(const char (&text)[TDownloadTask::kTextBytes]) {
  return QString::fromUtf8(text, static_cast<qsizetype>(strnlen(text, sizeof(text))));
}

// A plain file name: no folder of its own, nothing that climbs out.
bool IsPlainFileName(const QString& name) {
  return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
         name != QLatin1String(".") && name != QLatin1String("..");
}

}  // namespace

TDownloadJob::TDownloadJob(uint32_t handle, const TDownloadTask& task)
    : FHandle(handle),
      FWindow(task.Window),
      FTarget(QDir(TextOf(task.Folder)).filePath(TextOf(task.FileName))),
      FSource(TextOf(task.Source)) {
  // Started in the body, when all members are ready, because Run uses them at once.
  FThread = std::thread(&TDownloadJob::Run, this);
}

TDownloadJob::~TDownloadJob() {
  // Without this the join below would wait for the whole transfer.
  Stop();
  FThread.join();
}

void TDownloadJob::Stop() {
  // Taking the lock waits for a Post under way, so no notice is posted once this method returns.
  std::lock_guard<std::mutex> guard(FLock);
  FStopped = true;
  FCancel = true;
}

bool TDownloadJob::Post(int message, int64_t value) {
  std::lock_guard<std::mutex> guard(FLock);
  if (FStopped || !FWindow) return false;
  // Posting only queues the event, which Qt then owns and deletes, so the lock is not held while
  // the window handles it.
  QCoreApplication::postEvent(FWindow, new TDownloadNotice(message, FHandle, value));
  return true;
}

void TDownloadJob::Run() {
  const QString partPath = FTarget + QStringLiteral(".part");
  const bool fetched = Fetch(partPath);
  bool placed = false;
  if (fetched && !FCancel) {
    // QFile::rename does not overwrite, so an older file has to go first. This is reached only
    // after a complete fetch, so a failed transfer leaves the older file alone.
    QFile::remove(FTarget);
    placed = QFile::rename(partPath, FTarget);
  }
  if (!placed) QFile::remove(partPath);
  if (placed) Post(dmComplete, 0);
  // Posted after success and failure alike, so a window whose task was not stopped can rely on it
  // as the last notice.
  Post(dmEnded, placed ? 1 : 0);
}

bool TDownloadJob::Fetch(const QString& partPath) {
  const QUrl url(FSource);
  if (!url.isValid() || url.scheme() != QLatin1String("http") || url.host().isEmpty()) return false;
  QFile part(partPath);
  if (!part.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  httplib::Client client(url.host().toStdString(), url.port(80));
  client.set_connection_timeout(kConnectTimeout);
  client.set_read_timeout(kReadTimeout);
  client.set_follow_location(false);
  // Path and query are sent in encoded form, so "/a b?x=1" becomes "/a%20b?x=1"; an address with
  // neither is requested as "/".
  const std::string target =
      (url.path(QUrl::FullyEncoded) + (url.hasQuery() ? "?" + url.query(QUrl::FullyEncoded) : ""))
          .toStdString();
  int64_t received = 0;
  int64_t total = -1;
  bool writeFailed = false;
  auto lastProgress = std::chrono::steady_clock::now();
  const httplib::Result result = client.Get(
      target.empty() ? "/" : target,
      [&](const httplib::Response& response) {
        // Returning false ends the request before any content is read. Redirects are not followed,
        // so they end here too.
        if (response.status != 200) return false;
        bool known = false;
        total = QByteArray::fromStdString(response.get_header_value("Content-Length"))
                    .toLongLong(&known);
        // 0 stands for an unknown size, which also turns off the length check after the transfer.
        if (!known || total < 0) total = 0;
        Post(dmStarted, total);
        return !FCancel.load();
      },
      [&](const char* data, size_t size) {
        if (part.write(data, static_cast<qint64>(size)) != static_cast<qint64>(size)) {
          writeFailed = true;
          return false;
        }
        received += static_cast<int64_t>(size);
        const auto now = std::chrono::steady_clock::now();
        // If the last notice went out at 0 ms, blocks at 40 and 90 ms only add to the count and
        // one at 110 ms is posted. The block that reaches a known total is posted regardless of
        // the time.
        if (now - lastProgress >= kProgressEvery || received == total) {
          lastProgress = now;
          Post(dmProgress, received);
        }
        return !FCancel.load();
      });
  part.close();
  if (!result || writeFailed || result->status != 200 || FCancel) return false;
  // A transfer cut short is a failure, not a smaller file.
  if (total > 0 && received != total) return false;
  // Gives the window the final count even if the last blocks came too soon for a notice; with a
  // known size it repeats the previous value.
  Post(dmProgress, received);
  return true;
}

int32_t TDownLoadService::QueryInterface(const TDownloadGuid& iid, void** object) {
  if (!object) return static_cast<int32_t>(0x80004003u);
  if (iid == IID_IDownLoadService) {
    *object = static_cast<IDownLoadService*>(this);
    // A successful query hands out a new reference, which the caller must release.
    AddRef();
    return 0;
  }
  *object = nullptr;
  return static_cast<int32_t>(0x80004002u);
}

uint32_t TDownLoadService::Release() {
  // Kept in a local variable because no member may be read after the delete.
  const uint32_t left = --FReferences;
  if (left == 0) delete this;  // the jobs stop and are waited for
  return left;
}

uint32_t TDownLoadService::StartDownload(TDownloadTask task) {
  if (!task.Window) return 0;
  // Texts that fill their array are cut to 255 bytes; the task was passed by value, so the
  // caller's copy stays unchanged.
  task.FileName[TDownloadTask::kTextBytes - 1] = '\0';
  task.Folder[TDownloadTask::kTextBytes - 1] = '\0';
  task.Source[TDownloadTask::kTextBytes - 1] = '\0';
  if (!IsPlainFileName(TextOf(task.FileName)) || TextOf(task.Folder).isEmpty()) return 0;
  std::lock_guard<std::mutex> guard(FTasksLock);
  const uint32_t handle = FNextHandle++;
  // The thread starts while the job is being made, so its first notice may be queued before the
  // caller has the handle.
  FTasks.emplace(handle, std::make_unique<TDownloadJob>(handle, task));
  return handle;
}

int32_t TDownLoadService::StopDownload(uint32_t task) {
  std::unique_ptr<TDownloadJob> job;
  {
    std::lock_guard<std::mutex> guard(FTasksLock);
    const auto it = FTasks.find(task);
    // A job that ended by itself stays in FTasks until it is stopped here or the service is
    // deleted, so 0 means only that the handle is unknown or already stopped.
    if (it == FTasks.end()) return 0;
    it->second->Stop();
    // Moved out of the map so that the wait for the thread happens without FTasksLock, and other
    // tasks can start or stop meanwhile.
    job = std::move(it->second);
    FTasks.erase(it);
  }
  job.reset();  // waits for its thread, which posts nothing more
  return 1;
}

}  // namespace chatkern

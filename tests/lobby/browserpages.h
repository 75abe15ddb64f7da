#pragma once
// What the tests of pages in the browser engine share: the engine's process
// settings (made before the test main's application object exists),
// waiting on the event loop for the engine's answers, and a login host
// that records the logins the login window starts.

#include <QEventLoop>
#include <QList>
#include <QTimer>
#include <QVariant>
#include <QWebEnginePage>
#include <functional>
#include <memory>

#include "app/startup.h"
#include "lobby/frmlogin.h"

namespace browserpages {

inline const bool kProcessPrepared = [] {
  PrepareProcess();
  return true;
}();

inline constexpr int kPageTimeoutMs = 30000;

// Runs the event loop until Done holds or the time is up. (The engine's
// work arrives as events; polling with pauses in between would slow it.)
inline bool WaitUntil(const std::function<bool()>& done, int timeoutMs = kPageTimeoutMs) {
  if (done()) return true;
  QEventLoop loop;
  QTimer check, limit;
  QObject::connect(&check, &QTimer::timeout, &loop, [&] {
    if (done()) loop.quit();
  });
  QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
  check.start(5);
  limit.setSingleShot(true);
  limit.start(timeoutMs);
  loop.exec();
  return done();
}

// Runs Script in the page and waits for its value; an invalid value when
// the page gave none in time.
inline QVariant RunScript(QWebEnginePage* page, const QString& script) {
  struct TAnswer {
    bool Given = false;
    QVariant Value;
  };
  auto answer = std::make_shared<TAnswer>();
  page->runJavaScript(script, [answer](const QVariant& value) {
    answer->Value = value;
    answer->Given = true;
  });
  WaitUntil([&] { return answer->Given; });
  return answer->Value;
}

class TRecordingLoginHost : public ILoginHost {
 public:
  void BeginLogin(int16_t loginWanted) override { Begun.append(loginWanted); }
  bool TakeUserLock(const QString&) override { return true; }
  void ReleaseUserLock() override {}
  QList<int16_t> Begun;
};

}  // namespace browserpages

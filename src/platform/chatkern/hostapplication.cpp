#include "platform/chatkern/hostapplication.h"

#include <atomic>

namespace chatkern {

namespace {
// Set on the GUI thread, read by engine threads.
std::atomic<QCoreApplication*> gHostApplication{nullptr};
}  // namespace

void SetHostApplication(QCoreApplication* application) { gHostApplication.store(application); }

QCoreApplication* HostApplication() { return gHostApplication.load(); }

}  // namespace chatkern

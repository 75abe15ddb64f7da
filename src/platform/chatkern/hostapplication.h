#pragma once
// The program's application object as the program handed it over with
// SetApplication: the engine posts its answers to this object's thread.

class QCoreApplication;

namespace chatkern {

void SetHostApplication(QCoreApplication* application);
// nullptr before SetApplication and after the program has withdrawn it.
QCoreApplication* HostApplication();

}  // namespace chatkern

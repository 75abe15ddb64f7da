#pragma once
// The update file on the web port, with the statement that vouches for it:
//
//   download/update.exe        the file (the service folder's update/update.exe)
//   download/update.exe.sig    its size and SHA-256, signed (common/updatesignature.h)
//
// Without a file both answer 404. The statement is made again whenever the
// file changes.

#include <QString>
#include <string>

#include <httplib.h>

namespace web {

struct UpdateRoutesOptions {
  std::string pageFolder = "/mini/";
  // The service's folder: the signing key and update/update.exe live there.
  QString dataFolder;
};

// False when the signing key can be neither read nor made (no update is
// offered then).
bool AddUpdateRoutes(httplib::Server& server, const UpdateRoutesOptions& options);

}  // namespace web

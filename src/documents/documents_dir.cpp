/*
 * Decides where documents are stored and creates that folder. The path is derived from the home
 * folder on each call and nothing is cached. Creating an existing folder succeeds, so start-up and
 * every save can both ask for it.
 */
#include "documents/documents_dir.h"

#include <glib/gstdio.h>

#include <cerrno>
#include <cstring>

#include "framework/app.h"
#include "framework/log.h"

namespace tillro::documents {

Result<DestinationDir> destination_dir_in(const std::string& home) {
  if (home.empty()) return err("could not resolve the user home directory: no home folder is set");
  return DestinationDir{home + "/tillro", "~/tillro", "desktop"};
}

Result<DestinationDir> destination_dir(const App& app) { return destination_dir_in(app.home_dir()); }

Status create_folder(const std::string& path) {
  if (g_mkdir_with_parents(path.c_str(), 0755) != 0) {
    // errno is copied first because building the message may allocate and change it.
    int e = errno;
    return err("could not create " + path + ": " + std::strerror(e));
  }
  return ok_status();
}

void ensure_documents_dir(const App& app) {
  auto dir = destination_dir(app);
  // Without a home folder start-up goes on silently; a later save reports the error.
  if (!dir) return;
  if (g_mkdir_with_parents(dir->path.c_str(), 0755) != 0) {
    int e = errno;
    log::warn("tillro_lib::documents", "could not create document folder " + dir->path + ": " + std::strerror(e));
  }
}

}  // namespace tillro::documents

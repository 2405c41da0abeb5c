#pragma once
// The file a release is downloaded into: a hidden sibling of the AppImage,
// ".<name>.update-XXXXXX", so that the final rename never crosses file
// systems. Its updater holds an flock on it through the descriptor it writes
// with. The kernel drops that lock when the process ends, however it ends (a
// SIGKILL included), so such a file that no one holds locked is what an
// update ended part way left behind; a process id would be no proof, as the
// number may by then name another process.
#include <string>

#include "framework/owned.h"
#include "framework/result.h"

namespace tillro::native_update {

struct DownloadFile {
  std::string path;
  UniqueFd fd;  // read-write, close-on-exec, holding the lock
};

// A new, empty download file beside `target`, locked where its file system
// keeps locks.
Result<DownloadFile> make_download_file(const std::string& target);

// Removes the download files beside `target` that no live updater holds.
// A file in use is never touched; one that cannot be removed now is tried
// again at the next start.
void remove_abandoned_downloads(const std::string& target);

}  // namespace tillro::native_update

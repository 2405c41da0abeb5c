#pragma once
// Private working folders of the runtime: made with mode 0700 under $TMPDIR
// (or /tmp) and removed with everything in them.
#include <string>

#include "appimage_runtime/fd.h"
#include "framework/result.h"

namespace tillro::appimage {

// A new empty folder only this user can enter.
Result<std::string> make_private_dir(const std::string& prefix);

// A private folder and what marks it in use: an flock on the folder itself,
// through `lock`. The lock belongs to the open file, not to a process: every
// process that inherits the descriptor shares it, and the kernel drops it
// when the last of them ends, however it ends (a SIGKILL included). A
// process id would be no proof, as the number may by then name another.
struct LockedDir {
  std::string path;
  Fd lock;  // close-on-exec; cleared only for what is to share it
};

// make_private_dir, locked before anything is put in it (where its file
// system keeps locks).
Result<LockedDir> make_locked_dir(const std::string& prefix);

// Removes what runtimes ended before their own clean-up left behind: every
// folder "<prefix>.XXXXXX" of this user in the temporary folder that no live
// process holds locked. A folder in use is never touched; one that cannot be
// removed now is tried again at the next start.
void remove_abandoned_dirs(const std::string& prefix);

// Removes `path` and everything below it without following symbolic links;
// folders that the image made read-only are opened up first. Never call it on
// a folder something is still mounted on.
Status remove_tree(const std::string& path);

}  // namespace tillro::appimage

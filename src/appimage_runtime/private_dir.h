#pragma once
// Private working folders of the runtime: made with mode 0700 under $TMPDIR
// (or /tmp) and removed with everything in them.
#include <string>

#include "framework/result.h"

namespace tillro::appimage {

// A new empty folder only this user can enter.
Result<std::string> make_private_dir(const std::string& prefix);

// Removes `path` and everything below it without following symbolic links;
// folders that the image made read-only are opened up first. Never call it on
// a folder something is still mounted on.
Status remove_tree(const std::string& path);

}  // namespace tillro::appimage

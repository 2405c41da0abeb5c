#pragma once
// Serving the image read-only through FUSE on a folder, from a thread of the
// runtime, for as long as the app runs.
#include <memory>
#include <string>

#include "appimage_runtime/image.h"
#include "framework/result.h"

struct fuse_session;

namespace tillro::appimage {

// Whether FUSE can be tried at all: /dev/fuse opens, and a user other than
// root has the fusermount3 helper. Mounting may still fail (a container
// without the right to mount), and the caller then extracts instead.
bool fuse_available();

class Mount {
 public:
  // Mounts `image` on the empty folder `dir` and starts serving it. Signals
  // the caller wants to wait for must be blocked before, as the serving
  // thread inherits the mask.
  static Result<std::unique_ptr<Mount>> start(Image& image, const std::string& dir);

  // Detaches the mount (lazily, so that a straggling process of the app does
  // not keep it) and stops serving; the folder is left empty for the caller.
  // The serving thread is left to end with the process.
  Status stop();

  ~Mount();
  Mount(const Mount&) = delete;
  Mount& operator=(const Mount&) = delete;

 private:
  Mount() = default;
  fuse_session* session_ = nullptr;
  bool mounted_ = false;
};

}  // namespace tillro::appimage

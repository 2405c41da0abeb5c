#pragma once
// The squashfs image that follows the runtime's ELF file: found, checked and
// read (extracted, or served through FUSE by mount.h).
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "appimage_runtime/fd.h"
#include "framework/result.h"

struct sqfs_ll;

namespace tillro::appimage {

// Where the image starts: the end of the ELF file at the front of `fd`,
// the furthest of its section header table, program header table and segments.
Result<std::uint64_t> elf_end(int fd);

class Image {
 public:
  // Opens the AppImage at `path` and checks the image after its runtime: a
  // squashfs of a version and compression this runtime reads, its superblock
  // sound in every field (superblock.h), all of it present (a truncated
  // download is refused), with an AppRun at its root. The errors are texts
  // for the user.
  static Result<std::unique_ptr<Image>> open(const std::string& path);
  ~Image();
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;

  std::uint64_t offset() const { return offset_; }
  sqfs_ll* fs() { return ll_; }

  // Writes the whole tree into the existing empty folder `dest`, which keeps
  // its own mode. Modes are kept less set-user-ID and set-group-ID; device
  // nodes, pipes and sockets are skipped; nothing is ever written through a
  // symbolic link. `cancelled` is asked between entries.
  Status extract(const std::string& dest, const std::function<bool()>& cancelled);

  // The mode of the image's root folder (permission bits only).
  mode_t root_mode();

 private:
  Image() = default;
  Fd fd_;
  std::uint64_t offset_ = 0;
  sqfs_ll* ll_ = nullptr;
};

}  // namespace tillro::appimage

#pragma once
// A release may be published as a gzip-compressed tar archive that holds the
// AppImage; the archive is what is signed, so it is unpacked only after its
// signature has been checked.
#include "framework/result.h"

namespace tillro::native_update {

// Whether the file at the start of `fd` is gzip-compressed; leaves the offset at 0.
Result<bool> is_archive(int fd);
// Writes the first regular file of the archive whose name ends in ".AppImage" to `out_fd`.
Status extract_appimage(int in_fd, int out_fd);

}  // namespace tillro::native_update

#pragma once
// What a file must look like before it may take the running AppImage's place:
// a 64-bit x86 ELF program carrying the type-2 AppImage mark ("AI" 0x02 at
// byte 8), followed right where that program ends (its header tables and
// segments) by a whole squashfs image. A signed file that is anything else (a web page, an archive of the
// wrong kind, a cut-off image) would leave the user with an app that no longer
// starts, so it is refused before the rename.
#include "framework/result.h"

namespace tillro::native_update {

// Reads `fd` with pread (its offset is left alone). Fails with a text that
// says what is wrong.
Status check_appimage(int fd);

}  // namespace tillro::native_update

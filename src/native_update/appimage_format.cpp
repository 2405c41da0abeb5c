/*
 * Checks an open file's structure without running it. The ELF header gives the tables and
 * segments, the furthest end among them gives the place of the file system image, and that image's
 * own header says how long it is. Each offset and length is checked against the file size before
 * it is relied on, and the first mismatch ends the check with its text.
 */
#include "native_update/appimage_format.h"

#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>

namespace tillro::native_update {
namespace {

constexpr unsigned char kElfMagic[4] = {0x7f, 'E', 'L', 'F'};
constexpr unsigned char kAppImageType2[3] = {'A', 'I', 0x02};
constexpr unsigned char kSquashfsMagic[4] = {'h', 's', 'q', 's'};
constexpr std::uint16_t kMachineX86_64 = 62;

// Builds the number from its highest byte down, whatever the host's byte order or the pointer's
// alignment: the bytes 3e 00 give 62.
template <typename T>
T little(const unsigned char* p) {
  T v = 0;
  for (std::size_t i = sizeof(T); i-- > 0;) v = static_cast<T>((v << 8) | p[i]);
  return v;
}

// Reads exactly `n` bytes at `offset`; false when the file ends first.
Result<bool> read_at(int fd, unsigned char* buf, std::size_t n, std::uint64_t offset) {
  std::size_t got = 0;
  while (got < n) {
    // pread may return fewer bytes than asked for, so the loop continues from where the last read
    // ended.
    ssize_t r = ::pread(fd, buf + got, n - got, static_cast<off_t>(offset + got));
    if (r < 0) {
      if (errno == EINTR) continue;
      return err(g_strerror(errno));
    }
    if (r == 0) return false;
    got += static_cast<std::size_t>(r);
  }
  return true;
}

}  // namespace

Status check_appimage(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return err(g_strerror(errno));
  const auto size = static_cast<std::uint64_t>(st.st_size);

  unsigned char ehdr[64];
  auto got = read_at(fd, ehdr, sizeof ehdr, 0);
  if (!got) return err(got.error());
  if (!*got || std::memcmp(ehdr, kElfMagic, 4) != 0) return err("the release is not an AppImage (not a program file)");
  if (std::memcmp(ehdr + 8, kAppImageType2, 3) != 0) return err("the release is not an AppImage (no AppImage mark)");
  // Byte 4 holds the ELF class (2 is 64-bit), byte 5 the byte order (1 is little-endian) and bytes
  // 18 and 19 the machine.
  if (ehdr[4] != 2 || ehdr[5] != 1 || little<std::uint16_t>(ehdr + 18) != kMachineX86_64)
    return err("the release is not an AppImage for 64-bit x86");

  // The image starts where the runtime ends: after its section header table,
  // its program header table and every segment, whichever comes last.
  auto span_end = [size](std::uint64_t offset, std::uint64_t length) -> std::optional<std::uint64_t> {
    // Subtracting instead of adding keeps huge values from wrapping. With size 1000, offset 900
    // and length 200, 200 exceeds the 100 bytes left and the span is refused.
    if (offset > size || length > size - offset) return std::nullopt;
    return offset + length;
  };
  const char* cut = "the release is not a whole AppImage (its program is cut off)";
  auto sections = span_end(little<std::uint64_t>(ehdr + 40),
                           std::uint64_t{little<std::uint16_t>(ehdr + 58)} * little<std::uint16_t>(ehdr + 60));
  const auto phoff = little<std::uint64_t>(ehdr + 32);
  const auto phentsize = little<std::uint16_t>(ehdr + 54);
  const auto phnum = little<std::uint16_t>(ehdr + 56);
  auto programs = span_end(phoff, std::uint64_t{phentsize} * phnum);
  // Program headers are read below as 56-byte records, so a smaller entry size cannot be accepted
  // when there are entries.
  if (!sections || !programs || (phnum > 0 && phentsize < 56)) return err(cut);
  std::uint64_t image = std::max(*sections, *programs);
  for (std::uint16_t i = 0; i < phnum; ++i) {
    unsigned char phdr[56];
    got = read_at(fd, phdr, sizeof phdr, phoff + std::uint64_t{i} * phentsize);
    if (!got) return err(got.error());
    if (!*got) return err(cut);
    // Bytes 8 and 32 of the entry are the segment's file offset and its length in the file, not
    // its size in memory.
    auto segment = span_end(little<std::uint64_t>(phdr + 8), little<std::uint64_t>(phdr + 32));
    if (!segment) return err(cut);
    image = std::max(image, *segment);
  }

  // The squashfs superblock: magic, and at byte 28 the major version, at
  // byte 40 the number of bytes the image uses.
  unsigned char super[96];
  got = read_at(fd, super, sizeof super, image);
  if (!got) return err(got.error());
  if (!*got || std::memcmp(super, kSquashfsMagic, 4) != 0)
    return err("the release is not an AppImage (no file system image after its program)");
  if (little<std::uint16_t>(super + 28) != 4) return err("the release's file system image is of an unknown version");
  const auto used = little<std::uint64_t>(super + 40);
  // `image` is the largest of ends already checked against `size`, so the subtraction cannot wrap.
  // Bytes after the image are allowed.
  if (used > size - image) return err("the release is not a whole AppImage (its file system image is cut off)");
  return ok_status();
}

}  // namespace tillro::native_update

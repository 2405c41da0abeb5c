/*
 * Streams a gzip-compressed tar through GIO and copies out the first matching program without
 * unpacking anything else. The loop reads one header block at a time and then consumes that
 * entry's body with its padding, so the stream stands at the next header on each turn. A long-name
 * entry is held over for the entry that follows it. Failures can leave a partly written output
 * behind.
 */
#include "native_update/archive.h"

#include <gio/gio.h>
#include <gio/gunixinputstream.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#include "framework/owned.h"

namespace tillro::native_update {
namespace {

constexpr std::size_t kBlock = 512;

// Reads exactly `n` bytes; false at a clean end before any byte.
Result<bool> read_exact(GInputStream* in, char* buf, std::size_t n) {
  gsize got = 0;
  ErrorPtr error;
  if (!g_input_stream_read_all(in, buf, n, &got, nullptr, out_ptr(error))) return err(message_of(error, "read failed"));
  if (got == 0) return false;
  if (got != n) return err("the archive ends inside an entry");
  return true;
}

// Reads a tar number: leading spaces are passed over and the first character that is not an octal
// digit ends it. The field "00000001750" gives 1000. A field without digits is an error, not zero.
Result<std::uint64_t> octal(const char* field, std::size_t n) {
  std::uint64_t v = 0;
  std::size_t i = 0;
  while (i < n && field[i] == ' ') ++i;
  bool any = false;
  for (; i < n && field[i] >= '0' && field[i] <= '7'; ++i) {
    // Below 2^60 the next step stays under 2^63, so the value cannot overflow.
    if (v >> 60) return err("an entry size is too large");
    v = v * 8 + static_cast<std::uint64_t>(field[i] - '0');
    any = true;
  }
  if (!any) return err("an entry header is malformed");
  return v;
}

// A name that fills its field has no closing NUL, hence the bounded length.
std::string field_text(const char* field, std::size_t n) { return std::string(field, strnlen(field, n)); }

// Copies exactly `size` bytes, without the padding: 150000 bytes go in pieces of 65536, 65536 and
// 18928. A short write is resumed at `off`.
Status copy_out(GInputStream* in, std::uint64_t size, int out_fd) {
  char buf[64 * 1024];
  std::uint64_t left = size;
  while (left > 0) {
    std::size_t want = left < sizeof buf ? static_cast<std::size_t>(left) : sizeof buf;
    auto got = read_exact(in, buf, want);
    if (!got) return err(got.error());
    if (!*got) return err("the archive ends inside an entry");
    for (std::size_t off = 0; off < want;) {
      ssize_t n = ::write(out_fd, buf + off, want - off);
      if (n < 0) {
        if (errno == EINTR) continue;
        return err(g_strerror(errno));
      }
      off += static_cast<std::size_t>(n);
    }
    left -= want;
  }
  return ok_status();
}

Status skip(GInputStream* in, std::uint64_t size) {
  char buf[kBlock];
  while (size > 0) {
    std::size_t want = size < kBlock ? static_cast<std::size_t>(size) : kBlock;
    auto got = read_exact(in, buf, want);
    if (!got) return err(got.error());
    if (!*got) return err("the archive ends inside an entry");
    size -= want;
  }
  return ok_status();
}

// Rounds up to whole blocks: 1000 becomes 1024, while 0 and 512 stay as they are.
std::uint64_t padded(std::uint64_t size) { return (size + kBlock - 1) / kBlock * kBlock; }

}  // namespace

Result<bool> is_archive(int fd) {
  unsigned char magic[2] = {0, 0};
  ssize_t n = ::pread(fd, magic, 2, 0);
  if (n < 0) return err(g_strerror(errno));
  // pread does not move the offset; this rewinds the file so that a following extraction starts at
  // its first byte.
  if (::lseek(fd, 0, SEEK_SET) != 0) return err(g_strerror(errno));
  return n == 2 && magic[0] == 0x1f && magic[1] == 0x8b;
}

Status extract_appimage(int in_fd, int out_fd) {
  // FALSE leaves `in_fd` open when the stream is destroyed; closing it stays with the caller.
  GPtr<GInputStream> raw(g_unix_input_stream_new(in_fd, FALSE));
  GPtr<GZlibDecompressor> gz(g_zlib_decompressor_new(G_ZLIB_COMPRESSOR_FORMAT_GZIP));
  GPtr<GInputStream> in(g_converter_input_stream_new(raw.get(), G_CONVERTER(gz.get())));

  std::string long_name;
  char header[kBlock];
  for (;;) {
    auto got = read_exact(in.get(), header, kBlock);
    if (!got) return err(got.error());
    if (!*got) break;
    // One block of zeros is taken as the end of the archive.
    if (std::all_of(header, header + kBlock, [](char c) { return c == 0; })) break;
    auto size = octal(header + 124, 12);
    if (!size) return err(size.error());
    char type = header[156];
    if (type == 'L') {  // the next entry's long name
      // Checked before the buffer is allocated, so a header cannot demand a huge one.
      if (*size > 4096) return err("an entry name is too long");
      std::string name(static_cast<std::size_t>(padded(*size)), '\0');
      auto body = read_exact(in.get(), name.data(), name.size());
      if (!body || !*body) return err("the archive ends inside an entry");
      long_name = field_text(name.data(), static_cast<std::size_t>(*size));
      continue;
    }
    std::string name = long_name;
    // A long name belongs to one entry only; kept, it would rename those after it.
    long_name.clear();
    if (name.empty()) {
      name = field_text(header, 100);
      if (std::memcmp(header + 257, "ustar", 5) == 0) {
        std::string prefix = field_text(header + 345, 155);
        if (!prefix.empty()) name = prefix + "/" + name;
      }
    }
    bool regular = type == '0' || type == '\0';
    // The length test keeps the subtraction from wrapping for names shorter than the nine
    // characters of the ending.
    if (regular && name.size() >= 9 && name.compare(name.size() - 9, 9, ".AppImage") == 0)
      return copy_out(in.get(), *size, out_fd);
    if (auto ok = skip(in.get(), padded(*size)); !ok) return ok;
  }
  return err("the archive holds no AppImage");
}

}  // namespace tillro::native_update

/*
 * Unpacks a ZIP archive held in memory into the staging folder of a generation, then moves that
 * folder into versions with one rename. Before an entry is written, the raw central directory is
 * walked beside the ZIP library's view of it, and the two must agree. Each entry's name must then
 * stay inside the staging folder, and the sum of declared sizes must stay under a limit. A failure
 * while unpacking removes the staging folder, so install_staged must run only after
 * unpack_to_staging has succeeded.
 */
#include "assets/bundle_extract.h"

#include <fcntl.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

#include "assets/asset_store.h"
#include "framework/owned.h"

namespace tillro::assets {
namespace {

namespace fs = std::filesystem;

// One buffer of this size serves all entries in turn, so memory use does not grow with the size of
// a file.
constexpr std::size_t kCopyPiece = 256 * 1024;

std::string errno_text(int e) { return std::error_code(e, std::generic_category()).message(); }

// Little-endian and byte by byte, so the position needs no alignment: the bytes 34 12 (hex) give
// 0x1234. The readers here check no bounds; the caller must have done so.
std::uint16_t u16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t u32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint64_t u64(const std::uint8_t* p) { return u32(p) | (static_cast<std::uint64_t>(u32(p + 4)) << 32); }

// Where the end record that the ZIP reader used sits: the last record,
// scanning back from the end, that is followed by exactly the archive's
// comment as the reader returned it. (A comment is free text and may itself
// hold the bytes of a record.)
std::optional<std::size_t> end_record(std::span<const std::uint8_t> zip, std::span<const std::uint8_t> comment) {
  const std::size_t n = zip.size();
  const std::uint8_t* b = zip.data();
  // 22 is the length of the record without its comment. Testing n first keeps both subtractions
  // from wrapping, and the result keeps the reads in the loop inside the archive.
  if (n < 22 || n - 22 < comment.size()) return std::nullopt;
  // The position at which record and comment end exactly with the file: 1000 bytes and a comment
  // of 10 give 968. The scan goes back at most 65535 bytes from there and stops at 0.
  const std::size_t highest = n - 22 - comment.size();
  const std::size_t lowest = highest > 0xFFFF ? highest - 0xFFFF : 0;
  for (std::size_t at = highest;; --at) {
    if (u32(b + at) == 0x06054b50 && u16(b + at + 20) == comment.size() &&
        std::memcmp(b + at + 22, comment.data(), comment.size()) == 0)
      return at;
    // Tested before the decrement, because `at` is unsigned and would wrap below 0.
    if (at == lowest) return std::nullopt;
  }
}

// For each entry, in the reader's order: whether its raw name holds a NUL
// byte. The ZIP reader turns NUL into a blank before it hands a name out, so
// the raw bytes are the only place it can be seen. They are read from the
// central directory the reader used, and every entry must agree with the
// reader's on its name length and checksum.
std::optional<std::vector<bool>> names_with_nul(zip_t* archive, std::span<const std::uint8_t> zip) {
  int comment_length = 0;
  const char* comment = zip_get_archive_comment(archive, &comment_length, ZIP_FL_ENC_RAW);
  const auto eocd = end_record(
      zip, {reinterpret_cast<const std::uint8_t*>(comment), comment ? static_cast<std::size_t>(comment_length) : 0});
  if (!eocd) return std::nullopt;
  const std::size_t n = zip.size();
  const std::uint8_t* b = zip.data();
  std::uint64_t count = u16(b + *eocd + 10);
  std::uint64_t offset = u32(b + *eocd + 16);
  // In the ZIP format a field with all bits set means that the real value is in the ZIP64 record.
  // Its locator takes the 20 bytes right before the end record and holds that record's position.
  if (count == 0xFFFF || offset == 0xFFFFFFFF || u32(b + *eocd + 12) == 0xFFFFFFFF) {
    if (*eocd < 20 || u32(b + *eocd - 20) != 0x07064b50) return std::nullopt;
    const std::uint64_t z64 = u64(b + *eocd - 20 + 8);
    // The order matters: n - z64 would wrap if z64 were past the end. The 56 bytes demanded cover
    // the fields read below, the last of which ends at offset 56.
    if (z64 > n || n - z64 < 56 || u32(b + z64) != 0x06064b50) return std::nullopt;
    count = u64(b + z64 + 32);
    offset = u64(b + z64 + 48);
  }
  const zip_int64_t entries = zip_get_num_entries(archive, 0);
  // With a different count the walk and the reader would not be looking at the same directory, and
  // the flags could land on the wrong entries.
  if (entries < 0 || count != static_cast<std::uint64_t>(entries)) return std::nullopt;
  std::vector<bool> out;
  std::uint64_t pos = offset;
  for (std::uint64_t i = 0; i < count; ++i) {
    // 46 is the fixed part of a directory header. As pos may come straight from the archive, it is
    // compared with n before it is subtracted.
    if (pos > n || n - pos < 46 || u32(b + pos) != 0x02014b50) return std::nullopt;
    const std::uint64_t name_len = u16(b + pos + 28);
    // Name, extra field and comment follow the fixed part. With lengths 10, 24 and 0 the next
    // header starts 80 bytes further on.
    const std::uint64_t rest = name_len + u16(b + pos + 30) + u16(b + pos + 32);
    if (n - pos - 46 < rest) return std::nullopt;
    const char* name = zip_get_name(archive, i, ZIP_FL_ENC_RAW);
    zip_stat_t st;
    zip_stat_init(&st);
    // The lengths can be compared even for a name with a NUL, because the reader's blank takes the
    // place of the byte and strlen does not stop there.
    if (!name || std::strlen(name) != name_len || zip_stat_index(archive, i, 0, &st) != 0 ||
        !(st.valid & ZIP_STAT_CRC) || st.crc != u32(b + pos + 16))
      return std::nullopt;
    out.push_back(std::memchr(b + pos + 46, 0, name_len) != nullptr);
    pos += 46 + rest;
  }
  return out;
}

// A name made only of ordinary components and "." (empty components between
// slashes count as "."): the components, or nothing.
std::optional<fs::path> contained(std::string_view name) {
  // An absolute name must be caught here: joined to the staging path with `/`, it would replace
  // that path altogether.
  if (name.empty() || name.front() == '/') return std::nullopt;
  fs::path out;
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = name.find('/', start);
    if (end == std::string_view::npos) end = name.size();
    std::string_view part = name.substr(start, end - start);
    start = end + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") return std::nullopt;
    out /= fs::path(std::string(part));
  }
  // May be empty, for "." or "./". The caller accepts that for a folder, where it means the
  // staging folder itself, but not for a file.
  return out;
}

struct ZipCloser {
  // Closes the archive without writing changes back.
  void operator()(zip_t* z) const { zip_discard(z); }
};
struct FileCloser {
  void operator()(zip_file_t* f) const { zip_fclose(f); }
};

// write may accept less than it was given: if 100 of 256 KiB are taken, the loop goes on with the
// remaining 156. After a failure errno is left for the caller's message.
bool write_all(int fd, const char* data, std::size_t len) {
  while (len > 0) {
    ssize_t w = ::write(fd, data, len);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += w;
    len -= static_cast<std::size_t>(w);
  }
  return true;
}

// Copies one entry's bytes into a new regular file. Never follows a link at
// the target and never writes more than the entry declared.
Status copy_entry(zip_file_t* entry, const fs::path& target, std::uint64_t declared, std::vector<char>& piece) {
  // An entry stored as a symbolic link also becomes a regular file holding its bytes, since the
  // entry's mode is not looked at. If a name occurs twice, the later entry replaces the contents
  // of the earlier one.
  UniqueFd fd(::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (!fd) return err("could not write asset file: " + errno_text(errno));
  std::uint64_t written = 0;
  for (;;) {
    zip_int64_t got = zip_fread(entry, piece.data(), piece.size());
    if (got < 0) return err(std::string("could not extract asset file: ") + zip_file_strerror(entry));
    if (got == 0) break;
    written += static_cast<std::uint64_t>(got);
    // Checked before the piece is written. The limit on the whole bundle counts declared sizes, so
    // it holds for the real bytes only because no entry may exceed its own declaration.
    if (written > declared) return err("could not extract asset file: entry is longer than its declared size");
    if (!write_all(fd.get(), piece.data(), static_cast<std::size_t>(got)))
      return err("could not write asset file: " + errno_text(errno));
  }
  // Closed by hand because some file systems report a failed write only at this point; the
  // destructor could not pass that on.
  if (int e = fd.close(); e != 0) return err("could not write asset file: " + errno_text(e));
  return ok_status();
}

// Looks at the link itself, so a dangling link counts as existing and gets cleared away.
bool exists_no_follow(const fs::path& p) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(p, ec));
}

}  // namespace

namespace {

struct ZipSourceFree {
  void operator()(zip_source_t* s) const { zip_source_free(s); }
};

// The reader works on the downloaded bytes in place; nothing is copied.
Result<std::unique_ptr<zip_t, ZipCloser>> open_archive(std::span<const std::uint8_t> bytes) {
  zip_error_t zerr;
  zip_error_init(&zerr);
  // The 0 tells the library not to free the buffer. The bytes still belong to the caller and must
  // outlive the archive.
  std::unique_ptr<zip_source_t, ZipSourceFree> source(zip_source_buffer_create(bytes.data(), bytes.size(), 0, &zerr));
  std::unique_ptr<zip_t, ZipCloser> archive;
  // Only a successful open takes over the source; after a failure the smart pointer still owns it
  // and frees it.
  if (source) archive.reset(zip_open_from_source(source.get(), ZIP_RDONLY, &zerr));
  if (!archive) {
    // Copied first, because the text belongs to the error object that is released next.
    std::string why = zip_error_strerror(&zerr);
    zip_error_fini(&zerr);
    return err("invalid asset bundle: " + why);
  }
  (void)source.release();  // the archive has taken it
  zip_error_fini(&zerr);
  return archive;
}

// Writes one entry under `staging`, adding its declared size to `total`.
Status unpack_entry(zip_t* archive, zip_uint64_t index, bool nul_in_name, const fs::path& staging,
                    std::uint64_t& total, std::vector<char>& piece) {
  // Fails here, before anything is created, if the library cannot read the entry, for instance
  // because of an unsupported compression method.
  std::unique_ptr<zip_file_t, FileCloser> entry(zip_fopen_index(archive, index, 0));
  if (!entry) return err(std::string("could not read asset bundle entry: ") + zip_strerror(archive));

  // Raw, so that the name checked and used is the one whose bytes names_with_nul examined, without
  // a conversion of its character set.
  const char* raw = zip_get_name(archive, index, ZIP_FL_ENC_RAW);
  if (!raw) return err(std::string("could not read asset bundle entry: ") + zip_strerror(archive));
  const std::string_view name(raw);
  std::optional<fs::path> relative = nul_in_name ? std::nullopt : contained(name);
  if (!relative) return err("asset bundle contains an unsafe path");
  // ZIP marks a folder by a slash at the end of its name; contained() drops that slash, so it is
  // tested on the raw name.
  const bool is_folder = name.ends_with('/');
  if (!is_folder && relative->empty()) return err("asset bundle contains an unsafe path");
  const fs::path target = staging / *relative;

  std::error_code ec;
  if (is_folder) {
    fs::create_directories(target, ec);
    if (ec) return err("could not create asset directory: " + ec.message());
    return ok_status();
  }

  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat_index(archive, index, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
    return err(std::string("could not read asset bundle entry: ") + zip_strerror(archive));
  // Sticks at the maximum instead of wrapping, so that huge declared sizes cannot add up to a
  // small total and pass the limit.
  total = st.size > std::numeric_limits<std::uint64_t>::max() - total ? std::numeric_limits<std::uint64_t>::max()
                                                                       : total + st.size;
  if (total > kMaxExtractedBytes) return err("asset bundle is too large after extraction");

  // An archive need not list a folder before the files in it, or at all.
  fs::create_directories(target.parent_path(), ec);
  if (ec) return err("could not create asset directory: " + ec.message());
  return copy_entry(entry.get(), target, st.size, piece);
}

Status unpack_archive(const fs::path& staging, std::span<const std::uint8_t> bytes) {
  auto archive = open_archive(bytes);
  if (!archive) return err(archive.error());
  zip_t* zip = archive.value().get();
  const zip_int64_t count = zip_get_num_entries(zip, 0);
  const auto nul_names = names_with_nul(zip, bytes);
  if (count < 0 || !nul_names) return err("invalid asset bundle: the central directory could not be read");

  std::vector<char> piece(kCopyPiece);
  std::uint64_t total = 0;
  for (zip_int64_t i = 0; i < count; ++i) {
    const auto index = static_cast<zip_uint64_t>(i);
    // The first bad entry ends the run with earlier files already written; unpack_to_staging
    // clears them.
    if (auto st = unpack_entry(zip, index, (*nul_names)[index], staging, total, piece); !st) return st;
  }
  std::error_code ec;
  // Must be a regular file at the top: a bundle that holds only "dist/index.html" is refused.
  if (!fs::is_regular_file(fs::symlink_status(staging / "index.html", ec))) return err("asset bundle has no index.html");
  return ok_status();
}

}  // namespace

Result<fs::path> unpack_to_staging(const AssetStore& store, std::uint64_t generation,
                                   std::span<const std::uint8_t> bytes) {
  const fs::path staging = store.staging_dir() / std::to_string(generation);
  FileOps& ops = store.file_ops();
  std::error_code ec;

  // Remains of an interrupted attempt at the same generation go first, so that their files don't
  // mix with the new ones.
  if (exists_no_follow(staging)) {
    if ((ec = ops.remove_all(staging))) return err("could not clear staging directory: " + ec.message());
  }
  Status unpacked = ok_status();
  fs::create_directories(staging, ec);
  if (ec)
    unpacked = err("could not create staging directory: " + ec.message());
  else
    unpacked = unpack_archive(staging, bytes);
  // Whatever was written before a failure goes, so that nothing half
  // unpacked stays on the disk.
  if (!unpacked) {
    (void)ops.remove_all(staging);
    return err(unpacked.error());
  }
  return staging;
}

// Takes no lock itself, so the caller must hold hold_versions(); otherwise a cleanup could delete
// the folder before a record names it.
Result<std::string> install_staged(const AssetStore& store, std::uint64_t generation) {
  const std::string name = std::to_string(generation);
  const fs::path staging = store.staging_dir() / name;
  const fs::path version = store.versions_dir() / name;
  FileOps& ops = store.file_ops();
  // A folder cannot be renamed onto one that has contents, so an earlier copy of the generation is
  // removed first.
  if (exists_no_follow(version)) {
    if (auto ec = ops.remove_all(version)) return err("could not replace existing asset directory: " + ec.message());
  }
  if (auto ec = ops.rename(staging, version)) return err("could not activate downloaded asset directory: " + ec.message());
  // This is the `dir` of a record, relative to the store root: generation 8 gives "versions/8",
  // which valid_asset_dir turns back into the folder.
  return "versions/" + name;
}

Result<std::string> extract_bundle(const AssetStore& store, std::uint64_t generation,
                                   std::span<const std::uint8_t> bytes) {
  if (auto staged = unpack_to_staging(store, generation, bytes); !staged) return err(staged.error());
  // Taken only after the slow unpacking, which touches staging alone, so a cleanup waits just for
  // the move.
  const auto held = store.hold_versions();
  return install_staged(store, generation);
}

}  // namespace tillro::assets

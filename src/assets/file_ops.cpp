/*
 * Carries out the asset store's disk changes as plain system calls and hands failures back as
 * error codes. A write does not flush, so durability needs a separate `fsync` call on the file
 * and, for new or renamed entries, on the folder.
 */
#include "assets/file_ops.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "framework/owned.h"

namespace tillro::assets {
namespace {

std::error_code last_error() { return {errno, std::generic_category()}; }

}  // namespace

std::error_code FileOps::write(const std::filesystem::path& path, std::string_view bytes) {
  UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (!fd) return last_error();
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd.get(), bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return last_error();
    }
    // A write may take only part of the bytes; the loop goes on from there.
    done += static_cast<std::size_t>(n);
  }
  // Closed by hand because some file systems report a failed write only here.
  if (int e = fd.close(); e != 0) return {e, std::generic_category()};
  return {};
}

std::error_code FileOps::fsync(const std::filesystem::path& path) {
  // Read-only, because a folder cannot be opened for writing.
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) return last_error();
  if (::fsync(fd.get()) != 0) return last_error();
  return {};
}

std::error_code FileOps::rename(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (std::rename(from.c_str(), to.c_str()) != 0) return last_error();
  return {};
}

std::error_code FileOps::remove(const std::filesystem::path& path) {
  std::error_code ec;
  std::filesystem::remove(path, ec);
  return ec;
}

std::error_code FileOps::remove_all(const std::filesystem::path& path) {
  std::error_code ec;
  std::filesystem::remove_all(path, ec);
  return ec;
}

std::shared_ptr<FileOps> system_file_ops() {
  static const std::shared_ptr<FileOps> ops = std::make_shared<FileOps>();
  return ops;
}

}  // namespace tillro::assets

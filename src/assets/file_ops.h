#pragma once
// Every change that the asset store makes to its state files and bundle
// folders goes through one `FileOps`, so that a test can stop the store right
// after any single change, exactly where a crash or power cut could stop it.
#include <filesystem>
#include <memory>
#include <string_view>
#include <system_error>

namespace tillro::assets {

class FileOps {
 public:
  virtual ~FileOps() = default;

  // Creates or truncates the file and writes all of the bytes.
  virtual std::error_code write(const std::filesystem::path& path, std::string_view bytes);
  // Flushes a file or a folder (its entries) to the disk.
  virtual std::error_code fsync(const std::filesystem::path& path);
  // Atomically replaces `to` by `from`.
  virtual std::error_code rename(const std::filesystem::path& from, const std::filesystem::path& to);
  // Deletes a file or an empty folder; a missing path is not an error.
  virtual std::error_code remove(const std::filesystem::path& path);
  // Deletes a folder with all its contents (a link itself, never its target).
  virtual std::error_code remove_all(const std::filesystem::path& path);
};

// The plain operations of the system.
std::shared_ptr<FileOps> system_file_ops();

}  // namespace tillro::assets

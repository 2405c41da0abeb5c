#pragma once
// Fixtures of the asset store, scheme server and asset command tests: a
// temporary data folder, bundle folders and state files on disk, a small
// brotli baseline table, and file operations that "crash" after a chosen
// change.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "assets/file_ops.h"
#include "framework/embedded.h"

namespace tillro::testing {

namespace fs = std::filesystem;

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

void write_file(const fs::path& path, std::string_view bytes);
std::string read_file(const fs::path& path);

// The names of the entries of a folder, sorted; empty when it is missing.
std::vector<std::string> list_dir(const fs::path& dir);

// A bundle folder versions/<generation> under the store root with an
// index.html naming the generation and one script under assets/.
void make_bundle(const fs::path& root, std::uint64_t generation);
std::string bundle_index(std::uint64_t generation);
std::string bundle_script(std::uint64_t generation);

// A state record of `active.json`/`next.json` as JSON text: label
// "Gen <n>", dir "versions/<n>", previous generation 0 meaning null.
std::string record_text(std::uint64_t generation, std::uint64_t previous = 0,
                        std::string_view shell_version = "1.0.4");
std::string confirm_text(std::uint64_t generation);

// A baseline table built in the test: each file compressed as one brotli
// stream, keys sorted.
class BaselineTable {
 public:
  explicit BaselineTable(std::initializer_list<std::pair<const std::string, std::string>> files);
  BaselineTable(const BaselineTable&) = delete;
  BaselineTable& operator=(const BaselineTable&) = delete;
  const EmbeddedFiles& files() const { return *files_; }

 private:
  std::vector<std::string> keys_;
  std::vector<EmbeddedEntry> entries_;
  std::vector<EmbeddedStream> streams_;
  std::vector<unsigned char> blob_;
  std::unique_ptr<EmbeddedFiles> files_;
};

// Thrown by `CrashingFileOps` in place of the process dying.
struct SimulatedCrash {};

// Counts every change to the disk; the `crash_at`-th change is carried out
// (a write only half, when `torn`) and then the "process" stops. 0 never
// crashes. `log` names each change, for failure messages.
class CrashingFileOps : public assets::FileOps {
 public:
  bool armed = true;  // changes count only while armed
  int crash_at = 0;
  bool torn = false;
  int count = 0;
  std::vector<std::string> log;

  std::error_code write(const fs::path& path, std::string_view bytes) override;
  std::error_code fsync(const fs::path& path) override;
  std::error_code rename(const fs::path& from, const fs::path& to) override;
  std::error_code remove(const fs::path& path) override;
  std::error_code remove_all(const fs::path& path) override;

 private:
  void after_change(std::string what);
};

// Starts a store on the data folder as the next start after a crash would,
// and checks that it serves a complete bundle (one of `allowed`, 0 meaning
// the baseline) and that its state files agree with what it serves.
void expect_consistent_restart(const fs::path& data_dir, const std::vector<std::uint64_t>& allowed);

// For every change that `run` makes to the disk: lays out a fresh data folder,
// runs `run` with file operations that stop right after that change (and
// again with the write of that change torn in half), then checks the restart
// with `expect_consistent_restart`. Ends with the first run that completes,
// which must have made at least `min_changes` changes.
void crash_at_every_change(const std::function<void(const fs::path& data_dir)>& lay_out,
                           const std::function<void(const fs::path& data_dir, std::shared_ptr<CrashingFileOps> ops)>& run,
                           const std::vector<std::uint64_t>& allowed, int min_changes);

}  // namespace tillro::testing

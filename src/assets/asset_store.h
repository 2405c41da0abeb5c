#pragma once
// Downloaded copies of the web client (bundles) on disk, and the decision at
// every start of which one the scheme server serves. An activation stays
// provisional until the web client confirms it started; a start that finds an
// unconfirmed activation rolls it back.
//
// Layout under `root` (the per-user data folder + "/web-assets"):
//   versions/<generation>/   unpacked bundles, index.html at the top
//   staging/<generation>/    bundles being unpacked by the update check
//   active.json              the bundle served (absent: the built-in baseline)
//   next.json                the bundle staged for activation
//   confirm.json             the activation awaiting confirmation
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>

#include "assets/asset_state.h"
#include "assets/file_ops.h"
#include "framework/json.h"
#include "framework/result.h"
#include "app_version.h"

namespace tillro::assets {

inline constexpr std::uint32_t kShellApi = 1;
inline constexpr std::string_view kLogTarget = "tillro_lib::assets";

class AssetStore {
 public:
  using Clock = std::chrono::steady_clock;

  // The start-up procedure: creates the folders, discards bundles of another
  // shell version, rolls back an unconfirmed activation, promotes a staged
  // bundle, repairs a record whose folder is unusable and removes folders that
  // no record names. `app_data_dir` is the per-user application data folder.
  static Result<std::shared_ptr<AssetStore>> init(const std::filesystem::path& app_data_dir,
                                                  std::string shell_version = build::kVersion,
                                                  std::shared_ptr<FileOps> ops = system_file_ops());
  // The same, from the framework's resolution of the data folder, whose
  // failure becomes "could not resolve app data directory: " and its text.
  static Result<std::shared_ptr<AssetStore>> init(const Result<std::filesystem::path>& app_data_dir,
                                                  std::string shell_version = build::kVersion,
                                                  std::shared_ptr<FileOps> ops = system_file_ops());

  AssetStore(const AssetStore&) = delete;
  AssetStore& operator=(const AssetStore&) = delete;

  const std::filesystem::path& root() const { return root_; }
  std::filesystem::path versions_dir() const { return root_ / "versions"; }
  std::filesystem::path staging_dir() const { return root_ / "staging"; }
  std::filesystem::path active_path() const { return root_ / "active.json"; }
  std::filesystem::path next_path() const { return root_ / "next.json"; }
  std::filesystem::path confirm_path() const { return root_ / "confirm.json"; }
  const std::string& shell_version() const { return shell_version_; }
  FileOps& file_ops() const { return *ops_; }

  // A copy of the active record, taken under the read lock; nothing means the
  // baseline. Callers work on the copy, never while holding the lock.
  std::optional<ActiveAsset> active() const;
  // Replaces the active record under the write lock.
  void set_active(std::optional<ActiveAsset> record);

  // Time of the last update check that ended with a status.
  std::optional<Clock::time_point> last_check() const;
  void set_last_check(Clock::time_point when);

  // The single-check flag: `try_begin_check` turns it from false to true and
  // says whether it did; `end_check` turns it back.
  bool try_begin_check() {
    bool expected = false;
    return checking_.compare_exchange_strong(expected, true);
  }
  void end_check() { checking_.store(false); }
  bool checking() const { return checking_.load(); }

  // The staged record, if it was written by this shell version and its folder
  // is usable. `next.json` is never changed here.
  std::optional<ActiveAsset> pending() const;

  // The absolute bundle folder for a record's `dir`, if the text is a safe
  // relative path and the folder has an `index.html` that is (or links to) a
  // regular file.
  std::optional<std::filesystem::path> valid_asset_dir(std::string_view dir) const;

  // Deletes every folder under `versions` that is not named by the active
  // record, the staged record or their `previous`. Failures are ignored.
  void cleanup_versions() const;

  // Held by `cleanup_versions` while it decides and deletes. The update check
  // holds it from moving a new folder into `versions` until `next.json` names
  // it; otherwise an activation in that moment would delete the new folder as
  // one that no record names. Never held for long.
  std::unique_lock<std::mutex> hold_versions() const { return std::unique_lock(versions_mu_); }

  // State-file access through this store's file operations.
  Status write_json_atomic(const std::filesystem::path& path, const Json& record) const;
  void remove_if_exists(const std::filesystem::path& path) const;

 private:
  AssetStore(std::filesystem::path root, std::string shell_version, std::shared_ptr<FileOps> ops);

  const std::filesystem::path root_;
  const std::string shell_version_;
  const std::shared_ptr<FileOps> ops_;

  mutable std::shared_mutex active_mu_;
  std::optional<ActiveAsset> active_;

  mutable std::mutex last_check_mu_;
  std::optional<Clock::time_point> last_check_;

  std::atomic<bool> checking_{false};

  mutable std::mutex versions_mu_;
};

}  // namespace tillro::assets

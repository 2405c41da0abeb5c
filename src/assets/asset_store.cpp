/*
 * Decides at start-up which bundle is active and afterwards hands out that decision from memory.
 * init works on the three state files in a fixed order: shell version, rollback, promotion,
 * repair; each step relies on the active record as the one before left it. Only then is the record
 * published through set_active and the versions folder cleaned. The active record and the time of
 * the last check have a lock each, while the staged record is read from disk whenever it is asked
 * for.
 */
#include "assets/asset_store.h"

#include <set>
#include <vector>

#include "framework/url.h"
#include "framework/log.h"

namespace tillro::assets {

AssetStore::AssetStore(std::filesystem::path root, std::string shell_version, std::shared_ptr<FileOps> ops)
    : root_(std::move(root)), shell_version_(std::move(shell_version)), ops_(std::move(ops)) {}

Result<std::shared_ptr<AssetStore>> AssetStore::init(const Result<std::filesystem::path>& app_data_dir,
                                                     std::string shell_version, std::shared_ptr<FileOps> ops) {
  if (!app_data_dir) return err("could not resolve app data directory: " + app_data_dir.error());
  return init(app_data_dir.value(), std::move(shell_version), std::move(ops));
}

Result<std::shared_ptr<AssetStore>> AssetStore::init(const std::filesystem::path& app_data_dir,
                                                     std::string shell_version, std::shared_ptr<FileOps> ops) {
  // Plain `new`, because the constructor is private and make_shared could not reach it.
  std::shared_ptr<AssetStore> store(
      new AssetStore(app_data_dir / "web-assets", std::move(shell_version), std::move(ops)));
  // The argument has been moved from by now, so the version is read from the store.
  const std::string& version = store->shell_version_;
  std::error_code ec;

  std::filesystem::create_directories(store->versions_dir(), ec);
  if (ec) return err("could not create asset versions directory: " + ec.message());
  std::filesystem::create_directories(store->staging_dir(), ec);
  if (ec) return err("could not create asset staging directory: " + ec.message());

  // A new shell may not run bundles built for the old one: forget them all.
  // Staging is left alone; the update check clears its own folders.
  std::optional<ActiveAsset> active = read_active_json(store->active_path());
  if (active && active->shell_version != version) {
    // The records go before the folders: a stop in between leaves folders that no record names,
    // which cleanup_versions deletes, instead of a record without its folder.
    store->remove_if_exists(store->active_path());
    store->remove_if_exists(store->next_path());
    store->remove_if_exists(store->confirm_path());
    (void)store->ops_->remove_all(store->versions_dir());
    std::filesystem::create_directories(store->versions_dir(), ec);
    active.reset();
  }

  // An activation that the web client never confirmed did not start: go back.
  if (auto confirm = read_confirm_json(store->confirm_path())) {
    if (active && active->generation == confirm->generation) {
      if (!active->previous) {
        active.reset();
        store->remove_if_exists(store->active_path());
      } else if (store->valid_asset_dir(active->previous->dir)) {
        const PreviousAsset prev = *active->previous;
        // The restored record has no previous of its own, so a rollback goes back one step at
        // most.
        active = ActiveAsset{prev.generation, prev.label, prev.dir, version, std::nullopt};
        if (auto st = store->write_json_atomic(store->active_path(), to_json(*active)); !st) return err(st.error());
      } else {
        active.reset();
        store->remove_if_exists(store->active_path());
      }
    }
    // Removed last, because a stop before the rollback is written must leave the activation marked
    // as unconfirmed. A confirmation for another generation is stale and goes too.
    store->remove_if_exists(store->confirm_path());
  }

  // Promotion: the same writes in the same order as an activation while
  // running, so that a crash between them is undone by the next start.
  if (auto next = read_active_json(store->next_path())) {
    if (next->shell_version == version && store->valid_asset_dir(next->dir)) {
      // Taken after the rollback, so a bundle that has just failed to start never becomes the
      // fallback of the next one.
      next->previous = active ? std::optional(active->as_previous()) : std::nullopt;
      // Take active 7 and staged 8. A stop after this write leaves confirm 8 beside active 7: no
      // match, so the next start drops the confirmation and promotes 8 again. A stop after the
      // following write leaves 8 active and unconfirmed, which is rolled back to 7 first. In the
      // reverse order, a stop could leave 8 active with nothing to show that it was never
      // confirmed.
      if (auto st = store->write_json_atomic(store->confirm_path(), to_json(ConfirmAsset{next->generation})); !st)
        return err(st.error());
      if (auto st = store->write_json_atomic(store->active_path(), to_json(*next)); !st) return err(st.error());
      store->remove_if_exists(store->next_path());
      active = std::move(next);
    } else {
      store->remove_if_exists(store->next_path());
    }
  }

  // Repair: a record whose folder lost its index.html falls back to the baseline.
  if (active && !store->valid_asset_dir(active->dir)) {
    active.reset();
    store->remove_if_exists(store->active_path());
  }

  // Must come before the cleanup, which asks active() what to keep.
  store->set_active(std::move(active));
  store->cleanup_versions();

  log::info(kLogTarget, "asset store ready at " + store->root_.string() + " (shell " + version + ", api " +
                            std::to_string(kShellApi) + ")");
  return store;
}

std::optional<ActiveAsset> AssetStore::active() const {
  std::shared_lock lock(active_mu_);
  return active_;
}

// Changes only the copy in memory; init brings active.json into line before it calls this.
void AssetStore::set_active(std::optional<ActiveAsset> record) {
  std::unique_lock lock(active_mu_);
  active_ = std::move(record);
}

std::optional<AssetStore::Clock::time_point> AssetStore::last_check() const {
  std::lock_guard lock(last_check_mu_);
  return last_check_;
}

void AssetStore::set_last_check(Clock::time_point when) {
  std::lock_guard lock(last_check_mu_);
  last_check_ = when;
}

std::optional<ActiveAsset> AssetStore::pending() const {
  auto next = read_active_json(next_path());
  if (!next || next->shell_version != shell_version_ || !valid_asset_dir(next->dir)) return std::nullopt;
  return next;
}

std::optional<std::filesystem::path> AssetStore::valid_asset_dir(std::string_view dir) const {
  auto relative = safe_relative_path(dir);
  if (!relative) return std::nullopt;
  std::filesystem::path folder = root_ / *relative;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(folder / "index.html", ec)) return std::nullopt;
  return folder;
}

void AssetStore::cleanup_versions() const {
  const auto held = hold_versions();
  const std::optional<ActiveAsset> active = this->active();
  // Read directly and not through pending(), so a staged folder is kept even when pending() would
  // reject its record.
  const std::optional<ActiveAsset> next = read_active_json(next_path());

  std::set<std::string> keep;
  auto add = [&keep](const std::string& dir) {
    // Keeps the last component: "versions/8" gives "8". Without a slash rfind returns npos, and
    // npos + 1 wraps to 0, so the whole name is kept.
    if (auto relative = safe_relative_path(dir)) keep.insert(relative->substr(relative->rfind('/') + 1));
  };
  for (const auto* record : {&active, &next}) {
    if (!*record) continue;
    add((*record)->dir);
    if ((*record)->previous) add((*record)->previous->dir);
  }

  // Collect first, delete after: the listing is not disturbed by deletions.
  std::vector<std::filesystem::path> doomed;
  std::error_code ec;
  std::filesystem::directory_iterator it(versions_dir(), ec);
  // A listing error ends the loop without throwing; the entries found so far are still deleted.
  for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    const std::filesystem::path& entry = it->path();
    if (!keep.contains(utf8_lossy(entry.filename().native()))) doomed.push_back(entry);
  }
  for (const auto& entry : doomed) (void)ops_->remove_all(entry);
}

Status AssetStore::write_json_atomic(const std::filesystem::path& path, const Json& record) const {
  return assets::write_json_atomic(*ops_, path, record);
}

void AssetStore::remove_if_exists(const std::filesystem::path& path) const { assets::remove_if_exists(*ops_, path); }

}  // namespace tillro::assets

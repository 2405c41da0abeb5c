#include "assets/update_check.h"

#include <exception>
#include <optional>
#include <span>

#include "assets/bundle_extract.h"
#include "assets/bundle_manifest.h"
#include "build_config.h"
#include "framework/log.h"

namespace tillro::assets {
namespace {

std::string yes_no(bool b) { return b ? "true" : "false"; }

// Everything between taking and releasing the single-check flag. Each status
// is built here, while the flag is still held, so it reports `checking`.
Result<AssetStatus> run_check(AssetStore& store, bool force, const CheckDeps& deps) {
  if (auto staged = store.pending())
    return status(store, staged->label + " is staged and will apply on the next launch.");

  if (!force) {
    if (auto last = store.last_check()) {
      const auto since = std::chrono::duration_cast<std::chrono::seconds>(deps.now() - *last);
      if (since < kCheckInterval) return status(store, "Checked recently.");
    }
  }

  const UpdateSource& source = deps.source;
  auto manifest_bytes = deps.get(source.manifest_url(), kManifestLimit);
  if (!manifest_bytes) return err(manifest_bytes.error());
  auto signature = deps.get(source.signature_url(), kSignatureLimit);
  if (!signature) return err(signature.error());

  auto key = decode_public_key(source.public_key);
  if (!key) return err(key.error());
  if (auto verified = verify_manifest_signature(*key, *manifest_bytes, *signature); !verified)
    return err(verified.error());

  auto manifest = parse_manifest(*manifest_bytes);
  if (!manifest) return err(manifest.error());
  log::info(kLogTarget, "asset manifest generation=" + std::to_string(manifest->asset_generation) +
                            " label=" + manifest->label + " shell_api=" + std::to_string(manifest->shell_api));

  if (manifest->shell_api > kShellApi) {
    AssetStatus s = status(store, "A newer Tillro app version is required.");
    s.full_update_required = true;
    return s;
  }
  if (!is_trusted_bundle_url(manifest->url, source.host)) return err("asset bundle URL is outside the trusted path");

  const std::optional<ActiveAsset> active = store.active();
  if (active && active->generation >= manifest->asset_generation) return status(store, "You are up to date.");

  auto bundle = deps.get(manifest->url, kBundleLimit);
  if (!bundle) return err(bundle.error());
  if (manifest->size != 0 && manifest->size != bundle->size())
    return err("asset bundle size does not match the manifest");
  if (!digest_matches(manifest->sha256, sha256_hex(*bundle)))
    return err("asset bundle checksum does not match the manifest");

  auto staged = unpack_to_staging(store, manifest->asset_generation, *bundle);
  if (!staged) return err(staged.error());
  bundle->clear();
  bundle->shrink_to_fit();

  {
    // From the move into versions/ until next.json names the folder, a
    // concurrent clean-up must not see it as a folder that no record names.
    const auto held = store.hold_versions();
    auto dir = install_staged(store, manifest->asset_generation);
    if (!dir) return err(dir.error());
    const ActiveAsset next{manifest->asset_generation, manifest->label, *dir, store.shell_version(),
                           active ? std::optional(active->as_previous()) : std::nullopt};
    if (auto written = store.write_json_atomic(store.next_path(), to_json(next)); !written)
      return err(written.error());
  }
  return status(store, manifest->label + " downloaded. Applying automatically.");
}

}  // namespace

UpdateSource UpdateSource::from_build() {
  return UpdateSource{build::kServiceHost, build::kBundlePublicKey, build::kExtraCaFile};
}

Result<AssetStatus> check_for_update(AssetStore& store, bool force, const CheckDeps& deps) {
  log::info(kLogTarget, "asset check requested (force=" + yes_no(force) + ")");
  if (!store.try_begin_check()) return status(store, "An update check is already running.");

  // The flag is released exactly once, whatever happens below, an exception
  // included; a second release could clear the flag of a check that started
  // in between.
  struct Release {
    AssetStore* store;
    void now() {
      if (store) store->end_check();
      store = nullptr;
    }
    ~Release() { now(); }
  } release{&store};

  Result<AssetStatus> result = run_check(store, force, deps);
  if (!result) {
    release.now();
    log::warn(kLogTarget, "asset check failed: " + result.error());
    return result;
  }
  // The time stamp goes in before the flag drops, so that a check admitted
  // right after this one already sees it.
  store.set_last_check(deps.now());
  release.now();
  const AssetStatus& s = result.value();
  log::info(kLogTarget, "asset check result: active=" + std::to_string(s.active_generation) + " pending=" +
                            (s.pending_generation ? std::to_string(*s.pending_generation) : std::string("none")) +
                            " message=" + s.message);
  return result;
}

Result<Json> asset_check(AssetStore& store, bool force, const CheckDeps& deps) {
  log::info(kLogTarget, "asset_check command invoked (force=" + yes_no(force) + ")");
  try {
    auto result = check_for_update(store, force, deps);
    if (!result) return err(result.error());
    return result->to_json();
  } catch (const std::exception& e) {
    return err(std::string("asset check task failed: ") + e.what());
  } catch (...) {
    return err("asset check task failed: unknown failure");
  }
}

}  // namespace tillro::assets

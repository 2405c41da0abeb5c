#pragma once
// The web-bundle update check: fetch the signed manifest from the service's
// asset feed, verify it, download and check the bundle, unpack it into the
// asset store and stage it in `next.json`. Activation is left to
// `asset_apply` or the next start.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "assets/asset_commands.h"
#include "assets/asset_store.h"
#include "framework/json.h"
#include "framework/result.h"

namespace tillro::assets {

inline constexpr std::uint64_t kManifestLimit = 262144;
inline constexpr std::uint64_t kSignatureLimit = 4096;
inline constexpr std::uint64_t kBundleLimit = 67108864;  // 64 MiB
inline constexpr std::chrono::seconds kCheckInterval{300};

// Where the feed is and what vouches for it. The shell builds it from its
// build profile; tests put their own into managed state.
struct UpdateSource {
  std::string host;        // host and port of the service, e.g. "127.0.0.1:47443"
  std::string public_key;  // Base64 of the raw 32-byte Ed25519 key that signs manifests
  std::string ca_file;     // the only authorities trusted for TLS; empty: the system's

  static UpdateSource from_build();
  std::string manifest_url() const { return "https://" + host + "/app-assets/manifest.json"; }
  std::string signature_url() const { return "https://" + host + "/app-assets/manifest.json.sig"; }
};

// GET of a whole body of at most `limit` bytes, or the error text.
using HttpGet = std::function<Result<std::vector<std::uint8_t>>(const std::string& url, std::uint64_t limit)>;

struct CheckDeps {
  UpdateSource source;
  HttpGet get;
  std::function<AssetStore::Clock::time_point()> now = [] { return AssetStore::Clock::now(); };
};

// The shell's HTTP client, trusting `source.ca_file` when it is set.
CheckDeps default_check_deps(UpdateSource source);

// One check. Only one runs at a time: a second caller is answered at once
// with "An update check is already running.". Unforced checks less than 300
// seconds after the last one that ended with a status are answered
// "Checked recently." without touching the network.
Result<AssetStatus> check_for_update(AssetStore& store, bool force, const CheckDeps& deps);

// Command `asset_check`: runs the check, turning an escaped exception into
// "asset check task failed: " and its description.
Result<Json> asset_check(AssetStore& store, bool force, const CheckDeps& deps);

}  // namespace tillro::assets

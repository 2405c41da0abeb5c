#pragma once
// The shell's self-update: read the release feed, compare versions, download
// the release next to the running AppImage, verify its minisign signature and
// only then move it over the AppImage.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "framework/result.h"
#include "native_update/feed.h"
#include "native_update/fetch.h"
#include "native_update/minisign.h"

namespace tillro::native_update {

struct UpdaterOptions {
  std::vector<std::string> endpoints;  // release feed addresses, tried in order
  std::string pubkey;                  // Base64 of the minisign public key file
  std::string current_version;
  Fetch fetch;
  // Plain http is accepted only for loopback hosts, and only when this is set
  // (the local profile and tests); everything else must be https.
  bool allow_loopback_http = false;
  std::uint64_t max_feed_bytes = 1 << 20;
  std::uint64_t max_release_bytes = std::uint64_t{4} << 30;
};

// Called after every received chunk with its length and the announced total.
using ChunkCallback = std::function<void(std::uint64_t chunk, std::optional<std::uint64_t> total)>;

class Updater {
 public:
  static Result<Updater> create(UpdaterOptions options);

  // The newer release the feed offers, or nothing when the running version
  // is as new or newer.
  Result<std::optional<Release>> check() const;

  // Refuses, before downloading, a release whose signed trusted comment does
  // not name its version and file, or names a version that is not newer than
  // the running one. Then downloads `release` into a new sibling of `target`
  // (so the rename below never crosses file systems), verifies its
  // signature, unpacks it if it is an archive, checks that the result is a
  // whole AppImage for this machine, gives it the target's mode, syncs it and
  // renames it over `target`. The path holds the old file, whole, until that
  // rename. On any failure `target` is left as it was and the sibling is
  // removed; a folder that cannot be written fails before anything is
  // downloaded.
  Status download_and_install(const Release& release, const std::string& target, const ChunkCallback& on_chunk) const;

 private:
  Updater(UpdaterOptions options, minisign::PublicKey key, Version current)
      : options_(std::move(options)), key_(key), current_(std::move(current)) {}
  Status check_url(const std::string& url) const;

  UpdaterOptions options_;
  minisign::PublicKey key_;
  Version current_;
};

}  // namespace tillro::native_update

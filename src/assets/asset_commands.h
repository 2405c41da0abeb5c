#pragma once
// The status record that every asset command answers with, and the logic of
// the commands by which the web client manages its own updates. The
// dispatcher runs these on the main thread.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "framework/json.h"
#include "framework/result.h"

namespace tillro::assets {

class AssetStore;

struct AssetStatus {
  bool available = true;
  std::string shell_version;
  std::uint32_t shell_api = 0;
  std::uint64_t active_generation = 0;
  std::string active_label;
  std::string source;
  std::optional<std::uint64_t> pending_generation;
  std::optional<std::string> pending_label;
  bool update_available = false;
  bool full_update_required = false;  // set only by the update check
  bool checking = false;
  std::string message;

  // Every key, always, in the order the web client reads them.
  Json to_json() const;
};

// The record as things stand; an empty message is replaced by the one that
// fits: staged bundle first, then baseline, then up to date.
AssetStatus status(const AssetStore& store, std::string_view message);

// Command `asset_status`.
Json asset_status(const AssetStore& store);
// Command `asset_ready`: the web client started from the active bundle, so
// its activation is confirmed.
Json asset_ready(AssetStore& store);
// Command `asset_apply`: activates the staged bundle while running. Fails only
// when a state file cannot be written; the active record is then unchanged.
Result<Json> asset_apply(AssetStore& store);

}  // namespace tillro::assets

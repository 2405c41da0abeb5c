#pragma once
// The asset store's state records and the files that hold them. Each state
// file is one compact JSON object with its keys in a fixed order, replaced as
// a whole through a `.tmp` sibling so that a reader sees the old file or the
// new one, never a mix.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "assets/file_ops.h"
#include "framework/json.h"
#include "framework/result.h"

namespace tillro::assets {

// The bundle to fall back to when an activation is not confirmed.
struct PreviousAsset {
  std::uint64_t generation = 0;
  std::string label;
  std::string dir;

  bool operator==(const PreviousAsset&) const = default;
};

// `active.json` (the bundle served) and `next.json` (the bundle staged).
struct ActiveAsset {
  std::uint64_t generation = 0;
  std::string label;
  std::string dir;  // "versions/<generation>", relative to the store root
  std::string shell_version;
  std::optional<PreviousAsset> previous;

  // This record as the `previous` of the one that replaces it.
  PreviousAsset as_previous() const { return {generation, label, dir}; }
  bool operator==(const ActiveAsset&) const = default;
};

// `confirm.json`: the activation that waits for the web client's confirmation.
struct ConfirmAsset {
  std::uint64_t generation = 0;

  bool operator==(const ConfirmAsset&) const = default;
};

Json to_json(const PreviousAsset& record);
Json to_json(const ActiveAsset& record);
Json to_json(const ConfirmAsset& record);

// Keys that are not part of the record are ignored; a missing required key or
// a value of the wrong type gives nothing.
std::optional<ActiveAsset> active_asset_from_json(const Json& json);
std::optional<ConfirmAsset> confirm_asset_from_json(const Json& json);

// The parsed record of the file, or nothing when it is missing, unreadable,
// not JSON or not the record. Never reports an error: a damaged state file is
// treated like a missing one.
std::optional<ActiveAsset> read_active_json(const std::filesystem::path& path);
std::optional<ConfirmAsset> read_confirm_json(const std::filesystem::path& path);

// Replaces the file by the record's compact JSON through the sibling with the
// extension `tmp` (`active.json` → `active.tmp`): write, flush, rename.
Status write_json_atomic(FileOps& ops, const std::filesystem::path& path, const Json& record);

// Deletes the file if it exists; a failure is ignored.
void remove_if_exists(FileOps& ops, const std::filesystem::path& path);

// The text as a relative path of ordinary names joined by "/" ("./a//b" gives
// "a/b"), or nothing when it is absolute, climbs with "..", holds a NUL
// character, or names nothing but ".".
std::optional<std::string> safe_relative_path(std::string_view text);

}  // namespace tillro::assets

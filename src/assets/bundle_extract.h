#pragma once
// Unpacking a verified web bundle (a ZIP archive held in memory) into the
// asset store: first into staging/<generation>, then moved whole into
// versions/<generation>. Entries are streamed to disk one piece at a time.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "framework/result.h"

namespace tillro::assets {

class AssetStore;

// Sum of the declared sizes of a bundle's files that is accepted.
inline constexpr std::uint64_t kMaxExtractedBytes = 134217728;  // 128 MiB

// Unpacks into staging/<generation> (cleared first). Only contained names
// are accepted, only folders and regular files are created, and `index.html`
// must be at the top. On success the staging folder is returned; after any
// failure it is removed again.
Result<std::filesystem::path> unpack_to_staging(const AssetStore& store, std::uint64_t generation,
                                                std::span<const std::uint8_t> bytes);

// Moves staging/<generation> to versions/<generation>, replacing an old
// folder of that name, and returns "versions/<generation>". The caller holds
// `store.hold_versions()` until a state file names the folder.
Result<std::string> install_staged(const AssetStore& store, std::uint64_t generation);

// Both steps, holding the versions lock only for the move.
Result<std::string> extract_bundle(const AssetStore& store, std::uint64_t generation,
                                   std::span<const std::uint8_t> bytes);

}  // namespace tillro::assets

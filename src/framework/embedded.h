#pragma once
// The baseline copy of the web client built into the program: a read-only
// table of files, each stored as one brotli stream (identical files share a
// stream), with the script hashes of the build.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/result.h"

namespace tillro {

struct EmbeddedStream {
  std::uint64_t offset;  // into the blob
  std::uint32_t compressed_size;
  std::uint32_t size;  // decompressed
};

struct EmbeddedEntry {
  std::string_view key;  // "/native/setup.html"
  std::uint32_t stream;
};

struct EmbeddedHtmlHashes {
  std::string_view key;
  std::span<const std::string_view> hashes;
};

struct EmbeddedTable {
  std::span<const EmbeddedEntry> entries;  // sorted by key
  std::span<const EmbeddedStream> streams;
  std::span<const unsigned char> blob;
  std::span<const std::string_view> global_hashes;  // "sha256-…" of every script file
  std::span<const EmbeddedHtmlHashes> html_hashes;  // inline scripts per HTML file
};

struct EmbeddedAsset {
  std::string bytes;
  std::string mime_type;
  std::optional<std::string> policy;  // derived policy, HTML files only
};

class EmbeddedFiles {
 public:
  EmbeddedFiles(EmbeddedTable table, std::string policy) : table_(table), policy_(std::move(policy)) {}

  // Exact key, decompressed anew on every call.
  std::optional<std::string> get(std::string_view key) const;
  bool contains(std::string_view key) const;
  std::size_t size() const { return table_.entries.size(); }
  std::size_t stream_count() const { return table_.streams.size(); }
  std::vector<std::string_view> keys() const;
  // The stored (compressed) stream of a key, empty when there is none.
  std::span<const unsigned char> stream_bytes(std::string_view key) const;

  // The global hash list followed by the file's own inline-script hashes.
  std::vector<std::string> csp_hashes(std::string_view html_key) const;

  // The framework's lookup for the app's URL scheme: fallback chain, nonces
  // and derived policy.
  Result<EmbeddedAsset> lookup(std::string_view path) const;

 private:
  const EmbeddedEntry* find(std::string_view key) const;
  EmbeddedTable table_;
  std::string policy_;
};

// The table generated from the web build and linked into the program.
const EmbeddedFiles& baseline_files();

// Placeholders that the framework's lookup replaces with fresh nonces.
inline constexpr std::string_view kScriptNoncePlaceholder = "__TILLRO_SCRIPT_NONCE__";
inline constexpr std::string_view kStyleNoncePlaceholder = "__TILLRO_STYLE_NONCE__";

}  // namespace tillro

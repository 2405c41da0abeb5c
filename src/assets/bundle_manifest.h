#pragma once
// The web-bundle feed's manifest and the checks that decide whether its
// bytes can be trusted: the detached Ed25519 signature over the manifest's
// exact bytes, the trusted bundle location, and the bundle's digest.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "framework/result.h"

namespace tillro::assets {

struct AssetManifest {
  std::uint64_t asset_generation = 0;
  std::string label;
  std::uint32_t shell_api = 0;
  std::string url;
  std::string sha256;
  std::uint64_t size = 0;  // 0: not compared
};

// The built-in verification key (Base64 of the raw 32-byte Ed25519 public
// key) as bytes. Errors: "invalid embedded asset public key" (not Base64, or
// not a usable Ed25519 point) and "invalid embedded asset public key length".
Result<std::string> decode_public_key(std::string_view key_text);

// Strict Ed25519 verification of `signature` over exactly `message`: a
// signature of any length but 64 gives "invalid asset manifest signature",
// a bad one "asset manifest signature verification failed". Non-canonical
// signatures and small-order keys are refused.
Status verify_manifest_signature(std::string_view public_key, std::span<const std::uint8_t> message,
                                 std::span<const std::uint8_t> signature);

// The manifest from verified bytes. Unknown keys are ignored; the error is
// "invalid asset manifest: " and what was wrong.
Result<AssetManifest> parse_manifest(std::span<const std::uint8_t> bytes);

// True when `url` begins with "https://", the service host and
// "/app-assets/" (an exact, case-sensitive comparison).
bool is_trusted_bundle_url(std::string_view url, std::string_view service_host);

// SHA-256 of the bytes as 64 lowercase hexadecimal digits.
std::string sha256_hex(std::span<const std::uint8_t> bytes);

// Whether the manifest's digest text names `actual_hex`: white space around
// it is ignored and letters may be in either case.
bool digest_matches(std::string_view manifest_sha256, std::string_view actual_hex);

}  // namespace tillro::assets

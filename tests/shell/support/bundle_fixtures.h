#pragma once
// Fixtures of the web-bundle update tests: ZIP archives written byte by byte
// (so a test can put a NUL into a name, declare a symbolic link or damage an
// entry), an Ed25519 key pair made in the test, and signed manifests.
#include <cstdint>
#include <string>
#include <vector>

#include "framework/json.h"

namespace tillro::testing {

struct ZipEntry {
  std::string name;  // raw bytes of the name, NUL included if wanted
  std::string data;
  bool deflate = false;
  std::uint32_t unix_mode = 0100644;  // file type and permission bits
  std::uint64_t zeros = 0;            // when set: the content is this many zero bytes instead of `data`
  bool damaged = false;               // one stored byte flipped after the checksum was taken
};

// A complete archive (no ZIP64; entries up to 4 GiB), with the archive
// comment given (raw bytes, at most 65535).
std::string make_zip(const std::vector<ZipEntry>& entries, const std::string& comment = "");

// A small bundle whose index.html and assets/app.js name `marker`.
std::string bundle_zip(const std::string& marker);
std::string bundle_index_html(const std::string& marker);

std::vector<std::uint8_t> to_bytes(const std::string& s);

// An Ed25519 key pair of the test's own.
struct SigningKey {
  SigningKey();
  std::string public_key;  // raw 32 bytes
  std::string secret_key;  // raw 64 bytes
  std::string public_base64() const;
  // The raw 64-byte detached signature of exactly `message`.
  std::string sign(const std::string& message) const;
};

std::string sha256_hex_of(const std::string& bytes);

}  // namespace tillro::testing

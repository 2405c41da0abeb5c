#pragma once
// Verification of minisign signatures with libsodium: the plain form ("Ed",
// the signature covers the file's bytes) and the pre-hashed form ("ED", it
// covers the file's BLAKE2b-512 digest). The trusted comment is covered by a
// second, global signature over the first signature and the comment.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include <sodium.h>

#include "framework/result.h"

namespace tillro::minisign {

struct PublicKey {
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 32> key{};
};

struct Signature {
  bool prehashed = false;  // "ED": the signature covers BLAKE2b-512 of the data
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 64> signature{};
  std::string trusted_comment;  // the text after "trusted comment: "
  std::array<std::uint8_t, 64> global_signature{};
};

// A public key file's text: an optional "untrusted comment:" line, then the key line.
Result<PublicKey> parse_public_key(std::string_view text);
// The public key as configured: the Base64 of the public key file.
Result<PublicKey> parse_public_key_base64(std::string_view base64);
// A signature file's text (four lines).
Result<Signature> parse_signature(std::string_view text);

// Incremental check of data against a signature: feed the bytes in order,
// then finish. The plain form keeps the bytes, since its signature covers
// them as one message.
class Verifier {
 public:
  Verifier(PublicKey key, Signature sig);
  ~Verifier();
  Verifier(const Verifier&) = delete;
  Verifier& operator=(const Verifier&) = delete;

  void update(std::span<const std::uint8_t> bytes);
  Status finish();

 private:
  PublicKey key_;
  Signature sig_;
  std::string plain_;
  crypto_generichash_state hash_;
};

// Checks that the signature was made with `key` and that its trusted comment
// is signed by it. Needs no data: the comment can be relied on before a
// download starts. Verifier::finish checks this again.
Status verify_trusted_comment(const PublicKey& key, const Signature& sig);

// One-shot form of the Verifier.
Status verify(const PublicKey& key, const Signature& sig, std::span<const std::uint8_t> data);

// Decodes standard Base64 with padding; fails on anything else.
Result<std::string> decode_base64(std::string_view text);

}  // namespace tillro::minisign

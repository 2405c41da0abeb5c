/*
 * Parses minisign keys and signatures and checks them with libsodium. Text is cut into lines, the
 * Base64 lines are decoded, and their fixed layout of a two-byte algorithm tag, an eight-byte key
 * id and the key or signature is copied into the structs. A Verifier takes the data through
 * update, either hashing or collecting it, and finish gives the verdict on the data and then on
 * the trusted comment. Nothing passed to update counts as verified until finish has returned ok.
 */
#include "native_update/minisign.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace tillro::minisign {
namespace {

constexpr std::string_view kUntrusted = "untrusted comment:";
constexpr std::string_view kTrusted = "trusted comment: ";

bool sodium_ready() {
  // sodium_init returns 0 the first time, 1 when the library is already set up and -1 on failure.
  // The static runs it once, even when several threads arrive together.
  static const bool ready = sodium_init() >= 0;
  return ready;
}

// Lines split at line feeds, a carriage return before the feed dropped.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    auto nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    // Text without a final line feed still yields its last line, and a final feed adds no empty
    // line: "a\r\nb" and "a\nb\n" both give "a" and "b".
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  return lines;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

}  // namespace

Result<std::string> decode_base64(std::string_view text) {
  sodium_ready();
  // An upper bound for the decoded size, cut to the real length below. The extra 3 covers a length
  // that is not a multiple of four: 5 characters reserve 6 bytes.
  std::string out(text.size() / 4 * 3 + 3, '\0');
  std::size_t len = 0;
  const char* end = nullptr;
  // With an end pointer given, libsodium stops at a foreign character without reporting an error,
  // so the comparison with the end of the text is what rejects trailing junk. No characters are
  // set to be ignored, which is why callers trim blanks first.
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(), nullptr,
                        &len, &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size())
    return err("invalid Base64");
  out.resize(len);
  return out;
}

Result<PublicKey> parse_public_key(std::string_view text) {
  std::string_view key_line;
  int key_lines = 0;
  for (auto line : lines_of(text)) {
    line = trim(line);
    if (line.empty() || line.starts_with(kUntrusted)) continue;
    key_line = line;
    ++key_lines;
  }
  // Counting the lines, rather than taking the first, refuses a text with two keys as well as one
  // with none.
  if (key_lines != 1) return err("invalid public key: expected one key line");
  auto raw = decode_base64(key_line);
  if (!raw) return err("invalid public key: " + raw.error());
  // The tag, key id and key make 42 bytes. The exact length check is what keeps the fixed-size
  // copies below within the buffer.
  if (raw->size() != 2 + 8 + 32) return err("invalid public key: wrong length");
  if (raw->compare(0, 2, "Ed") != 0) return err("invalid public key: unsupported algorithm");
  PublicKey key;
  std::memcpy(key.key_id.data(), raw->data() + 2, 8);
  std::memcpy(key.key.data(), raw->data() + 10, 32);
  return key;
}

// Two layers of Base64 come off here: the outer one gives the text of the key file, and the key
// line inside it is decoded again by parse_public_key.
Result<PublicKey> parse_public_key_base64(std::string_view base64) {
  auto text = decode_base64(trim(base64));
  if (!text) return err("invalid public key: " + text.error());
  return parse_public_key(*text);
}

Result<Signature> parse_signature(std::string_view text) {
  auto lines = lines_of(text);
  while (!lines.empty() && trim(lines.back()).empty()) lines.pop_back();
  if (lines.size() != 4) return err("invalid signature: expected four lines");
  if (!lines[0].starts_with(kUntrusted)) return err("invalid signature: missing untrusted comment");
  auto raw = decode_base64(trim(lines[1]));
  if (!raw) return err("invalid signature: " + raw.error());
  if (raw->size() != 2 + 8 + 64) return err("invalid signature: wrong length");
  Signature sig;
  // The tags differ only in the case of the second letter, and the choice made here decides
  // whether the Verifier hashes the data or keeps it.
  if (raw->compare(0, 2, "Ed") == 0) {
    sig.prehashed = false;
  } else if (raw->compare(0, 2, "ED") == 0) {
    sig.prehashed = true;
  } else {
    return err("invalid signature: unsupported algorithm");
  }
  std::memcpy(sig.key_id.data(), raw->data() + 2, 8);
  std::memcpy(sig.signature.data(), raw->data() + 10, 64);
  // The trusted comment is signed byte for byte, so it is taken as it stands.
  if (!lines[2].starts_with(kTrusted)) return err("invalid signature: missing trusted comment");
  sig.trusted_comment = std::string(lines[2].substr(kTrusted.size()));
  auto global = decode_base64(trim(lines[3]));
  if (!global) return err("invalid signature: " + global.error());
  if (global->size() != 64) return err("invalid signature: wrong length of the global signature");
  std::memcpy(sig.global_signature.data(), global->data(), 64);
  return sig;
}

Verifier::Verifier(PublicKey key, Signature sig) : key_(key), sig_(std::move(sig)) {
  sodium_ready();
  // No key and the full 64-byte output, as BLAKE2b-512 requires. The state is set up for the plain
  // form too, though only the pre-hashed form feeds it.
  crypto_generichash_init(&hash_, nullptr, 0, crypto_generichash_BYTES_MAX);
}

Verifier::~Verifier() { sodium_memzero(&hash_, sizeof hash_); }

void Verifier::update(std::span<const std::uint8_t> bytes) {
  if (sig_.prehashed) {
    crypto_generichash_update(&hash_, bytes.data(), bytes.size());
  } else {
    // Memory use grows with the data here, while the pre-hashed form needs only the fixed hash
    // state.
    plain_.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
}

// Call this once, after the last update: finalizing ends the hash state, so it can take neither
// more data nor a second finish.
Status Verifier::finish() {
  // The key id is only a label in the signature text. Comparing it gives a clearer error for a
  // wrong key, while the proof comes from the signature checks that follow.
  if (sig_.key_id != key_.key_id) return err("the signature was made with another key");
  int rc;
  if (sig_.prehashed) {
    unsigned char digest[crypto_generichash_BYTES_MAX];
    crypto_generichash_final(&hash_, digest, sizeof digest);
    rc = crypto_sign_verify_detached(sig_.signature.data(), digest, sizeof digest, key_.key.data());
  } else {
    rc = crypto_sign_verify_detached(sig_.signature.data(), reinterpret_cast<const unsigned char*>(plain_.data()),
                                     plain_.size(), key_.key.data());
  }
  if (rc != 0) return err("the signature does not match the data");
  return verify_trusted_comment(key_, sig_);
}

Status verify_trusted_comment(const PublicKey& key, const Signature& sig) {
  sodium_ready();
  if (sig.key_id != key.key_id) return err("the signature was made with another key");
  // The signed message is the 64 raw signature bytes followed directly by the comment, so a
  // 20-byte comment makes 84 bytes. Including the signature ties the comment to it, and a comment
  // moved over from another signature fails.
  std::string global(reinterpret_cast<const char*>(sig.signature.data()), sig.signature.size());
  global += sig.trusted_comment;
  if (crypto_sign_verify_detached(sig.global_signature.data(), reinterpret_cast<const unsigned char*>(global.data()),
                                  global.size(), key.key.data()) != 0)
    return err("the trusted comment is not signed by the key");
  return ok_status();
}

Status verify(const PublicKey& key, const Signature& sig, std::span<const std::uint8_t> data) {
  Verifier v(key, sig);
  v.update(data);
  return v.finish();
}

}  // namespace tillro::minisign

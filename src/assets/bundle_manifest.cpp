/*
 * Takes the downloaded manifest from raw bytes to checked fields and compares a bundle with it.
 * The key text is decoded first, the signature is verified over the manifest's bytes as received,
 * and only then should those same bytes be parsed, because `parse_manifest` knows nothing about
 * signatures. The URL and digest checks work on the parsed fields. No state is kept between calls
 * apart from libsodium's one-time initialisation.
 */
#include "assets/bundle_manifest.h"

#include <sodium.h>

#include <limits>
#include <optional>

#include "framework/json.h"

namespace tillro::assets {
namespace {

// The function-local static runs `sodium_init` once, even when several threads arrive together, so
// each function that uses libsodium can call this first at little cost.
void ensure_sodium() {
  static const int ready = sodium_init();
  (void)ready;  // -1 only when no random source exists; verification needs none
}

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
  return s;
}

// The parser stores integers without a minus sign as unsigned, so a signed integer found here came
// from text such as -5.
std::string type_name(const Json& v) {
  switch (v.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return "a boolean";
    case Json::value_t::string: return "a string";
    case Json::value_t::number_integer: return "a negative integer";
    case Json::value_t::number_unsigned: return "an integer";
    case Json::value_t::number_float: return "a floating point number";
    case Json::value_t::array: return "an array";
    case Json::value_t::object: return "an object";
    default: return "a value";
  }
}

Error invalid(const std::string& what) { return err("invalid asset manifest: " + what); }

Error wrong_type(const char* key, const Json& v, const char* expected) {
  return invalid(std::string("invalid type for `") + key + "`: " + type_name(v) + ", expected " + expected);
}

// Null means the key is absent. A key whose value is JSON null still gives a pointer, and so ends
// as a wrong type. The pointer is valid only while `object` lives.
const Json* field(const Json& object, const char* key) {
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

// A JSON number that is a whole number in [0, max]; floats never count.
std::optional<std::uint64_t> as_unsigned(const Json& v, std::uint64_t max) {
  if (v.is_number_unsigned()) {
    auto n = v.get<std::uint64_t>();
    if (n <= max) return n;
  } else if (v.is_number_integer()) {
    auto n = v.get<std::int64_t>();
    // The sign is tested before the cast because -1 would otherwise turn into 18446744073709551615
    // and pass the limit of a 64-bit field.
    if (n >= 0 && static_cast<std::uint64_t>(n) <= max) return static_cast<std::uint64_t>(n);
  }
  return std::nullopt;
}

}  // namespace

Result<std::string> decode_public_key(std::string_view key_text) {
  ensure_sodium();
  std::string bytes(key_text.size(), '\0');
  std::size_t len = 0;
  const char* end = nullptr;
  // With `end` supplied, libsodium stops at the first character it cannot use and may still report
  // success, so the comparison with the end of the text is what refuses trailing characters such
  // as a newline.
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), key_text.data(),
                        key_text.size(), nullptr, &len, &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != key_text.data() + key_text.size()) {
    return err("invalid embedded asset public key");
  }
  bytes.resize(len);
  // Must come before the point check, which reads 32 bytes whatever the string holds.
  if (bytes.size() != crypto_sign_PUBLICKEYBYTES) return err("invalid embedded asset public key length");
  // A canonical point of the prime-order group: every honest public key is one.
  if (!crypto_core_ed25519_is_valid_point(reinterpret_cast<const unsigned char*>(bytes.data())))
    return err("invalid embedded asset public key");
  return bytes;
}

Status verify_manifest_signature(std::string_view public_key, std::span<const std::uint8_t> message,
                                 std::span<const std::uint8_t> signature) {
  ensure_sodium();
  // libsodium gets bare pointers and reads 64 signature bytes and 32 key bytes, so both lengths
  // are settled before the call.
  if (signature.size() != crypto_sign_BYTES) return err("invalid asset manifest signature");
  if (public_key.size() != crypto_sign_PUBLICKEYBYTES) return err("invalid embedded asset public key length");
  // libsodium's detached verification refuses S >= L, small-order R and
  // small-order or non-canonical keys.
  if (crypto_sign_verify_detached(signature.data(), message.data(), message.size(),
                                  reinterpret_cast<const unsigned char*>(public_key.data())) != 0)
    return err("asset manifest signature verification failed");
  return ok_status();
}

Result<AssetManifest> parse_manifest(std::span<const std::uint8_t> bytes) {
  Json json;
  try {
    json = Json::parse(bytes.begin(), bytes.end());
  } catch (const Json::exception& e) {
    return invalid(e.what());
  }
  if (!json.is_object()) return invalid("expected an object, found " + type_name(json));

  AssetManifest m;
  const Json* v = nullptr;

  if (!(v = field(json, "assetGeneration"))) return invalid("missing field `assetGeneration`");
  auto generation = as_unsigned(*v, std::numeric_limits<std::uint64_t>::max());
  if (!generation) return wrong_type("assetGeneration", *v, "an unsigned 64-bit integer");
  m.asset_generation = *generation;

  if (!(v = field(json, "label"))) return invalid("missing field `label`");
  if (!v->is_string()) return wrong_type("label", *v, "a string");
  m.label = v->get<std::string>();

  if (!(v = field(json, "shellApi"))) return invalid("missing field `shellApi`");
  // The limit makes the narrowing cast below lossless: 4294967296 is reported as a wrong type
  // instead of becoming 0.
  auto api = as_unsigned(*v, std::numeric_limits<std::uint32_t>::max());
  if (!api) return wrong_type("shellApi", *v, "an unsigned 32-bit integer");
  m.shell_api = static_cast<std::uint32_t>(*api);

  if (!(v = field(json, "url"))) return invalid("missing field `url`");
  if (!v->is_string()) return wrong_type("url", *v, "a string");
  m.url = v->get<std::string>();

  if (!(v = field(json, "sha256"))) return invalid("missing field `sha256`");
  if (!v->is_string()) return wrong_type("sha256", *v, "a string");
  m.sha256 = v->get<std::string>();

  // The only optional field: when it is absent, `size` stays 0 and no size is compared later. A
  // present null is still refused.
  if ((v = field(json, "size"))) {
    auto size = as_unsigned(*v, std::numeric_limits<std::uint64_t>::max());
    if (!size) return wrong_type("size", *v, "an unsigned 64-bit integer");
    m.size = *size;
  }
  return m;
}

bool is_trusted_bundle_url(std::string_view url, std::string_view service_host) {
  // The slash after the host closes the host part, so a longer name or port that merely starts
  // with `service_host` does not match.
  const std::string prefix = "https://" + std::string(service_host) + "/app-assets/";
  return url.starts_with(prefix);
}

std::string sha256_hex(std::span<const std::uint8_t> bytes) {
  ensure_sodium();
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, bytes.data(), bytes.size());
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(2 * sizeof digest);
  for (unsigned char b : digest) {
    out.push_back(kHex[b >> 4]);
    out.push_back(kHex[b & 15]);
  }
  return out;
}

bool digest_matches(std::string_view manifest_sha256, std::string_view actual_hex) {
  std::string_view given = trim(manifest_sha256);
  // Equal lengths keep the index below within both texts, and an empty digest never matches 64
  // digits.
  if (given.size() != actual_hex.size()) return false;
  for (std::size_t i = 0; i < given.size(); ++i) {
    if (ascii_lower(given[i]) != ascii_lower(actual_hex[i])) return false;
  }
  return true;
}

}  // namespace tillro::assets

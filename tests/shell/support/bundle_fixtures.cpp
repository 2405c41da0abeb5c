/*
 * Builds ZIP archives byte by byte in memory and makes the keys, signatures and checksums that go
 * with them. make_zip has pack prepare each entry, writes the local header and body to the output,
 * and collects the matching directory records in a second string that is appended at the end.
 * Writing the format by hand lets a test ask for damaged bodies, chosen file modes and very large
 * contents. SigningKey creates its key pair on construction and then signs any message with it.
 */
#include "support/bundle_fixtures.h"

#include <sodium.h>
#include <zlib.h>

#include <stdexcept>

namespace tillro::testing {
namespace {

// ZIP numbers are little-endian: 0x04034b50 is written as the bytes 50 4b 03 04. put32 relies on
// this by writing its low half first.
void put16(std::string& out, std::uint32_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>((v >> 8) & 0xFF));
}
void put32(std::string& out, std::uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

struct Packed {
  std::string body;
  std::uint32_t crc = 0;
  std::uint64_t size = 0;
};

// The entry's content, compressed or stored, with its checksum; zero-filled
// contents are produced piece by piece so that no test holds them whole.
Packed pack(const ZipEntry& e) {
  Packed p;
  // A zeros count above 0 takes the place of data, which is then ignored.
  const bool zeros = e.zeros > 0;
  p.size = zeros ? e.zeros : e.data.size();
  const std::string zero_piece(zeros ? 1 << 20 : 0, '\0');
  // Hands the content to fn in pieces and marks the last one. 2,500,000 zeros come as two pieces
  // of 1,048,576 and one of 402,848. Empty data still gives one call, marked last, so that the
  // compressor gets to finish its stream.
  auto for_each_piece = [&](auto&& fn) {
    if (!zeros) {
      fn(e.data.data(), e.data.size(), true);
      return;
    }
    for (std::uint64_t left = e.zeros; left > 0;) {
      std::size_t n = left < zero_piece.size() ? static_cast<std::size_t>(left) : zero_piece.size();
      left -= n;
      fn(zero_piece.data(), n, left == 0);
    }
  };
  // The checksum covers the uncompressed content, so it takes a pass of its own before the body is
  // made.
  uLong crc = crc32(0, nullptr, 0);
  for_each_piece([&](const char* d, std::size_t n, bool) { crc = crc32(crc, reinterpret_cast<const Bytef*>(d), static_cast<uInt>(n)); });
  p.crc = static_cast<std::uint32_t>(crc);
  if (!e.deflate) {
    for_each_piece([&](const char* d, std::size_t n, bool) { p.body.append(d, n); });
  } else {
    z_stream z{};
    // Negative window bits select raw deflate without the zlib header and trailer, which is the
    // form ZIP stores.
    if (deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) throw std::runtime_error("deflateInit2");
    std::string out(1 << 16, '\0');
    for_each_piece([&](const char* d, std::size_t n, bool last) {
      z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(d));
      z.avail_in = static_cast<uInt>(n);
      int rc;
      // A full output buffer means more may be waiting, so deflate is called again. On the last
      // piece the loop also runs until Z_STREAM_END, otherwise the stream would be cut short.
      do {
        z.next_out = reinterpret_cast<Bytef*>(out.data());
        z.avail_out = static_cast<uInt>(out.size());
        rc = deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
        p.body.append(out.data(), out.size() - z.avail_out);
      } while (z.avail_out == 0 || (last && rc != Z_STREAM_END));
    });
    deflateEnd(&z);
  }
  // Done after checksum and sizes are set, so the headers still describe the undamaged content.
  // XOR with a non-zero value always changes the byte and keeps the length; an empty body has
  // nothing to damage.
  if (e.damaged && !p.body.empty()) p.body[p.body.size() / 2] ^= 0x5A;
  return p;
}

}  // namespace

std::string make_zip(const std::vector<ZipEntry>& entries, const std::string& comment) {
  std::string out, directory;
  for (const auto& e : entries) {
    Packed p = pack(e);
    // Taken before the local header is written, because the directory record must point to the
    // header's first byte.
    const std::uint32_t offset = static_cast<std::uint32_t>(out.size());
    const std::uint16_t method = e.deflate ? 8 : 0;
    put32(out, 0x04034b50);
    put16(out, 20);
    // Flags of 0 tell the reader that checksum and sizes stand in this header, not behind the
    // data. That works because pack has finished the body already.
    put16(out, 0);
    put16(out, method);
    put32(out, 0);  // time and date
    put32(out, p.crc);
    put32(out, static_cast<std::uint32_t>(p.body.size()));
    put32(out, static_cast<std::uint32_t>(p.size));
    put16(out, static_cast<std::uint32_t>(e.name.size()));
    put16(out, 0);
    out += e.name;
    out += p.body;

    put32(directory, 0x02014b50);
    put16(directory, (3 << 8) | 20);  // made by Unix, so the mode below is read
    put16(directory, 20);
    put16(directory, 0);
    put16(directory, method);
    put32(directory, 0);
    put32(directory, p.crc);
    put32(directory, static_cast<std::uint32_t>(p.body.size()));
    put32(directory, static_cast<std::uint32_t>(p.size));
    put16(directory, static_cast<std::uint32_t>(e.name.size()));
    put16(directory, 0);
    put16(directory, 0);
    put16(directory, 0);
    put16(directory, 0);
    // The Unix mode sits in the upper 16 bits of the external attributes: 040755 is 0x41ED and is
    // stored as 0x41ED0000.
    put32(directory, e.unix_mode << 16);
    put32(directory, offset);
    directory += e.name;
  }
  // Must be read before the directory is appended, since it is where the directory starts.
  const std::uint32_t cd_offset = static_cast<std::uint32_t>(out.size());
  out += directory;
  put32(out, 0x06054b50);
  put16(out, 0);
  put16(out, 0);
  // Written twice: the entries on this disk and the entries in total, which are equal in a
  // one-part archive.
  put16(out, static_cast<std::uint32_t>(entries.size()));
  put16(out, static_cast<std::uint32_t>(entries.size()));
  put32(out, static_cast<std::uint32_t>(directory.size()));
  put32(out, cd_offset);
  put16(out, static_cast<std::uint32_t>(comment.size()));
  out += comment;
  return out;
}

std::string bundle_index_html(const std::string& marker) {
  return "<!doctype html><html><head><title>" + marker + "</title><script src=\"/assets/app.js\"></script></head>"
         "<body><p id=\"marker\">" + marker + "</p></body></html>";
}

// The assets/ entry is an explicit folder: a name ending in a slash, no data, stored, with a
// directory mode. The script carries the marker as well, so a test can tell which bundle's code
// ran.
std::string bundle_zip(const std::string& marker) {
  return make_zip({
      {"index.html", bundle_index_html(marker), true},
      {"assets/", "", false, 040755},
      {"assets/app.js", "window.bundleMarker = '" + marker + "';\n", true},
  });
}

std::vector<std::uint8_t> to_bytes(const std::string& s) { return {s.begin(), s.end()}; }

// sodium_init returns 1 when it has already run, so just a negative result is a failure and many
// keys can be made in one process. Each object gets a new random pair, so signatures of one do not
// verify with another.
SigningKey::SigningKey() {
  if (sodium_init() < 0) throw std::runtime_error("sodium_init");
  public_key.resize(crypto_sign_PUBLICKEYBYTES);
  secret_key.resize(crypto_sign_SECRETKEYBYTES);
  crypto_sign_keypair(reinterpret_cast<unsigned char*>(public_key.data()),
                      reinterpret_cast<unsigned char*>(secret_key.data()));
}

std::string SigningKey::public_base64() const {
  // The length macro includes the closing zero byte: a 32-byte key needs 44 characters plus that
  // byte. The resize below cuts it off.
  std::string out(sodium_base64_ENCODED_LEN(public_key.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(public_key.data()),
                    public_key.size(), sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.find('\0'));
  return out;
}

// Returns just the raw 64 signature bytes, without the message and without any text encoding.
std::string SigningKey::sign(const std::string& message) const {
  std::string sig(crypto_sign_BYTES, '\0');
  crypto_sign_detached(reinterpret_cast<unsigned char*>(sig.data()), nullptr,
                       reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                       reinterpret_cast<const unsigned char*>(secret_key.data()));
  return sig;
}

std::string sha256_hex_of(const std::string& bytes) {
  unsigned char d[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(d, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  // Two digits for each of the 32 bytes plus the zero byte that sodium_bin2hex writes make 65;
  // pop_back leaves the 64 digits.
  std::string hex(2 * sizeof d + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), d, sizeof d);
  hex.pop_back();
  return hex;
}

}  // namespace tillro::testing

// The web-bundle update check against a loopback HTTPS feed with a CA and a
// signing key made in the test: every refusal, every answer, the throttle and
// the single-check flag.
#include <gtest/gtest.h>

#include <sodium.h>

#include <chrono>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "assets/asset_store.h"
#include "assets/update_check.h"
#include "framework/json.h"
#include "support/asset_fixtures.h"
#include "support/bundle_fixtures.h"
#include "support/loopback_server.h"

namespace tillro {
namespace asset_check_test {

namespace fs = std::filesystem;
using assets::AssetStore;
using testing::LoopbackServer;
using testing::SigningKey;
using testing::TempDir;

// The ending `/7.zip` is what `bundle_requests` counts by, so a new bundle path needs the same
// ending.
constexpr const char* kBundlePath = "/app-assets/bundles/7.zip";

// The service's asset feed on loopback: what it serves is set by the test.
class Feed {
 public:
  // The handlers capture `this` and read the fields at each request, so a test can change what is
  // served without registering routes again. The mutex keeps handlers from overlapping one
  // another.
  Feed() {
    server_.route("/app-assets/manifest.json", [this](const auto&, auto& reply) {
      std::lock_guard lock(mu_);
      if (manifest_missing) reply.send(404, {{"Content-Type", "text/plain"}}, "Not found");
      else reply.send(200, {{"Content-Type", "application/json"}}, manifest);
    });
    server_.route("/app-assets/manifest.json.sig", [this](const auto&, auto& reply) {
      std::lock_guard lock(mu_);
      reply.send(200, {{"Content-Type", "application/octet-stream"}}, signature);
    });
    // The same bundle at the trusted path and at places that are not.
    for (const char* path : {kBundlePath, "/elsewhere/7.zip", "/App-Assets/bundles/7.zip"}) {
      server_.route(path, [this](const auto&, auto& reply) {
        std::lock_guard lock(mu_);
        reply.send(200, {{"Content-Type", "application/zip"}}, bundle);
      });
    }
    // The bundle has to exist before the manifest, which takes its digest and length from it. A
    // test that replaces `bundle` must set `sha256` and `size` again, or the check stops at the
    // mismatch.
    bundle = testing::bundle_zip("Web 7");
    manifest_json = Json{{"assetGeneration", 7},
                         {"label", "Web 7"},
                         {"shellApi", 1},
                         {"url", url(kBundlePath)},
                         {"sha256", testing::sha256_hex_of(bundle)},
                         {"size", bundle.size()}};
  }

  // The part before the port is exactly 10 characters long; the case with another host name relies
  // on that when it takes the port with `substr(10)`.
  std::string host() const { return "127.0.0.1:" + std::to_string(server_.port()); }
  std::string url(const std::string& path) const { return server_.url(path); }
  assets::UpdateSource source() const { return {host(), key.public_base64(), testing::test_pki().ca_file}; }

  // Serves `manifest_json` as compact JSON with its signature.
  void publish() {
    // The signature covers these exact bytes, so the text is fixed first and signed second. Later
    // changes to `manifest_json` are not served until this is called again; changes to `manifest`
    // or `signature` are served as they are, which is how the tests break the pair.
    manifest = manifest_json.dump();
    signature = key.sign(manifest);
  }

  // Requests whose path is one of the bundle paths.
  int bundle_requests() const {
    int n = 0;
    // Each comparison adds 0 or 1. Requests to the untrusted places count as well, so a result of
    // 0 means that no bundle was fetched from any of the three.
    for (const auto& r : server_.requests()) n += r.target.ends_with("/7.zip");
    return n;
  }
  std::vector<testing::SeenRequest> requests() const { return server_.requests(); }

  SigningKey key;
  Json manifest_json;
  std::string manifest, signature, bundle;
  bool manifest_missing = false;

 private:
  std::mutex mu_;
  // Declared last, so it is destroyed first, while the mutex and the strings its handlers use
  // still exist.
  LoopbackServer server_;
};

// A data folder whose store is started after the test laid out its files.
struct Store {
  TempDir data;
  // Worked out without the store, so that files can be in place before `open` runs. The store
  // itself is given the data folder, not this one.
  fs::path root() const { return data.path() / "web-assets"; }
  // Call this before `open`, so that the store starts with this generation as its active one.
  void active(std::uint64_t generation) {
    testing::make_bundle(root(), generation);
    testing::write_file(root() / "active.json", testing::record_text(generation));
  }
  // The same bundle folder as for `active`, but recorded in `next.json`, which makes it a bundle
  // waiting for the next launch. To keep it waiting, call this after `open`.
  void staged(std::uint64_t generation) {
    testing::make_bundle(root(), generation);
    testing::write_file(root() / "next.json", testing::record_text(generation));
  }
  std::shared_ptr<AssetStore> open() {
    auto made = AssetStore::init(data.path());
    if (!made) throw std::runtime_error(made.error());
    return made.value();
  }
};

// A test can take these defaults and replace one part, as the throttle test does with `now`.
assets::CheckDeps deps_for(const Feed& feed) { return assets::default_check_deps(feed.source()); }

// S + L: the same signature in a non-canonical form that lax verifiers accept.
std::string non_canonical(std::string sig) {
  // Added from index 0 upwards, so the lowest byte comes first, as in the second half of an
  // Ed25519 signature.
  static const unsigned char kL[32] = {0xed, 0xd3, 0xf5, 0x5c, 0x1a, 0x63, 0x12, 0x58, 0xd6, 0x9c, 0xf7,
                                       0xa2, 0xde, 0xf9, 0xde, 0x14, 0,    0,    0,    0,    0,    0,
                                       0,    0,    0,    0,    0,    0,    0,    0,    0,    0x10};
  // Schoolbook addition, one byte at a time. For example 0xF0 + 0xED = 0x1DD: 0xDD is stored and 1
  // is carried into the next byte. The last carry can be dropped, because the top byte of a
  // canonical S is at most 0x10 and the sum there stays far below 0x100.
  unsigned carry = 0;
  for (int i = 0; i < 32; ++i) {
    // The first 32 bytes of the signature stay as they are. The cast matters where `char` is
    // signed: a byte such as 0xF0 would otherwise enter the sum as a negative number.
    unsigned sum = static_cast<unsigned char>(sig[32 + i]) + kL[i] + carry;
    sig[32 + i] = static_cast<char>(sum & 0xFF);
    carry = sum >> 8;
  }
  return sig;
}

std::string base64(const std::string& raw) {
  // The macro's length includes the closing NUL: 31 raw bytes give 44 characters and a buffer of
  // 45.
  std::string out(sodium_base64_ENCODED_LEN(raw.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(raw.data()), raw.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  // Cuts the NUL off again; left in, it would become part of the key text.
  out.resize(out.find('\0'));
  return out;
}

// A bundle of exactly `size` bytes: index.html and a stored filler.
std::string bundle_of_size(std::size_t size) {
  // Measures everything except the filler's own bytes. The filler is stored uncompressed, so each
  // byte added to it makes the archive exactly one byte longer.
  const std::string empty = testing::make_zip({{"index.html", "<html></html>"}, {"filler.bin", ""}});
  // `size` must not be below the size of the empty archive, or the unsigned subtraction wraps
  // round to a huge count.
  return testing::make_zip({{"index.html", "<html></html>"}, {"filler.bin", std::string(size - empty.size(), 'f')}});
}

// One row of the table. Hooks default to doing nothing, so a row states only what differs from a
// valid feed. They run in the order `before_signing`, `after_signing`, `lay_out`, `after_start`,
// `source`. The rows use designated initializers, which must follow the order of declaration, so
// moving a member here breaks them.
struct Case {
  const char* what;
  // Changes the manifest before it is signed and published.
  std::function<void(Feed&)> before_signing = [](Feed&) {};
  // Changes what is served after signing.
  std::function<void(Feed&)> after_signing = [](Feed&) {};
  std::function<void(Store&)> lay_out = [](Store&) {};
  // After the store started (a staged record laid out earlier would be
  // promoted by the start).
  std::function<void(Store&)> after_start = [](Store&) {};
  // Changes what the app is built to trust, such as the embedded key, and leaves the feed as it
  // is.
  std::function<void(assets::UpdateSource&, const Feed&)> source = [](assets::UpdateSource&, const Feed&) {};
  // Exactly one of the two: an error (exact, or a prefix), or a message.
  std::function<std::string(const Feed&)> error;
  bool error_is_prefix = false;
  std::string message;
  bool full_update = false;
  // Also true for rows that fail after the download, such as a wrong size or checksum.
  bool downloads_bundle = false;
  // Expects the version folder and the `next.json` record; rows with a message but without this
  // flag must leave both as they were.
  bool stages = false;
};

const std::string kStagedMessage = "Web 7 downloaded. Applying automatically.";

// Wraps a fixed message in the form `error` needs. The member is a function because some messages
// contain a URL, and its port is known only once the feed is running.
std::function<std::string(const Feed&)> text(std::string t) {
  return [t](const Feed&) { return t; };
}

TEST(AssetCheck, EdgeCasesOfTheFeed) {
  // A row breaks one thing and keeps the rest valid where it can, so that the expected error can
  // have only that cause. Together with the download flag the rows also fix the order of work:
  // signature, manifest and URL problems must be found before any bundle is requested.
  const std::vector<Case> cases = {
      {.what = "a valid feed stages the bundle", .message = kStagedMessage, .downloads_bundle = true, .stages = true},
      {.what = "signature with a trailing newline (65 bytes)",
       .after_signing = [](Feed& f) { f.signature += "\n"; },
       .error = text("invalid asset manifest signature")},
      {.what = "signature of 63 bytes",
       .after_signing = [](Feed& f) { f.signature.pop_back(); },
       .error = text("invalid asset manifest signature")},
      {.what = "manifest changed by one byte after signing",
       .after_signing = [](Feed& f) { f.manifest[f.manifest.find("Web 7")] = 'X'; },
       .error = text("asset manifest signature verification failed")},
      {.what = "manifest re-encoded with other white space",
       .after_signing = [](Feed& f) { f.manifest = f.manifest_json.dump(2); },
       .error = text("asset manifest signature verification failed")},
      {.what = "signature by another key",
       .after_signing = [](Feed& f) { f.signature = SigningKey().sign(f.manifest); },
       .error = text("asset manifest signature verification failed")},
      {.what = "non-canonical signature (S + L)",
       .after_signing = [](Feed& f) { f.signature = non_canonical(f.signature); },
       .error = text("asset manifest signature verification failed")},
      {.what = "embedded key that is not Base64",
       .source = [](assets::UpdateSource& s, const Feed&) { s.public_key = "not a key!"; },
       .error = text("invalid embedded asset public key")},
      {.what = "embedded key of 31 bytes",
       .source = [](assets::UpdateSource& s, const Feed&) { s.public_key = base64(std::string(31, 'k')); },
       .error = text("invalid embedded asset public key length")},
      {.what = "embedded key of small order",
       .source = [](assets::UpdateSource& s, const Feed&) { s.public_key = base64(std::string("\x01") + std::string(31, '\0')); },
       .error = text("invalid embedded asset public key")},
      {.what = "manifest without size",
       .before_signing = [](Feed& f) { f.manifest_json.erase("size"); },
       .message = kStagedMessage, .downloads_bundle = true, .stages = true},
      {.what = "manifest with size 0",
       .before_signing = [](Feed& f) { f.manifest_json["size"] = 0; },
       .message = kStagedMessage, .downloads_bundle = true, .stages = true},
      {.what = "wrong size",
       .before_signing = [](Feed& f) { f.manifest_json["size"] = f.bundle.size() + 1; },
       .error = text("asset bundle size does not match the manifest"), .downloads_bundle = true},
      {.what = "sha256 in upper case",
       .before_signing =
           [](Feed& f) {
             std::string d = testing::sha256_hex_of(f.bundle);
             // `toupper` is defined only for values of `unsigned char` and EOF, hence the inner
             // cast. Digits stay as they are and a to f become A to F, so the digest still has the
             // same value.
             for (char& c : d) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
             f.manifest_json["sha256"] = d;
           },
       .message = kStagedMessage, .downloads_bundle = true, .stages = true},
      {.what = "sha256 padded with white space and a newline",
       .before_signing = [](Feed& f) { f.manifest_json["sha256"] = "  " + testing::sha256_hex_of(f.bundle) + "\n"; },
       .message = kStagedMessage, .downloads_bundle = true, .stages = true},
      {.what = "sha256 of other bytes",
       .before_signing = [](Feed& f) { f.manifest_json["sha256"] = testing::sha256_hex_of("other"); },
       .error = text("asset bundle checksum does not match the manifest"), .downloads_bundle = true},
      {.what = "sha256 one digit short",
       .before_signing = [](Feed& f) { f.manifest_json["sha256"] = testing::sha256_hex_of(f.bundle).substr(1); },
       .error = text("asset bundle checksum does not match the manifest"), .downloads_bundle = true},
      {.what = "shellApi 2 with an untrusted URL",
       .before_signing =
           [](Feed& f) {
             // The URL is bad as well, yet the expected answer is the message about a newer app:
             // the API number is judged before the URL.
             f.manifest_json["shellApi"] = 2;
             f.manifest_json["url"] = "https://example.invalid/x.zip";
           },
       .message = "A newer Tillro app version is required.", .full_update = true},
      {.what = "URL on another host name of the same server",
       .before_signing =
           [](Feed& f) { f.manifest_json["url"] = "https://localhost:" + f.host().substr(10) + kBundlePath; },
       .error = text("asset bundle URL is outside the trusted path")},
      {.what = "URL over plain http",
       .before_signing = [](Feed& f) { f.manifest_json["url"] = "http://" + f.host() + kBundlePath; },
       .error = text("asset bundle URL is outside the trusted path")},
      {.what = "URL outside /app-assets/",
       .before_signing = [](Feed& f) { f.manifest_json["url"] = f.url("/elsewhere/7.zip"); },
       .error = text("asset bundle URL is outside the trusted path")},
      {.what = "URL with /app-assets/ in another letter case",
       .before_signing = [](Feed& f) { f.manifest_json["url"] = f.url("/App-Assets/bundles/7.zip"); },
       .error = text("asset bundle URL is outside the trusted path")},
      {.what = "generation equal to the active one",
       .lay_out = [](Store& s) { s.active(7); },
       .message = "You are up to date."},
      {.what = "generation below the active one",
       .lay_out = [](Store& s) { s.active(8); },
       .message = "You are up to date."},
      {.what = "a staged bundle answers even when forced",
       .after_start = [](Store& s) { s.staged(9); },
       .message = "Gen 9 is staged and will apply on the next launch."},
      {.what = "manifest missing a required key",
       .before_signing = [](Feed& f) { f.manifest_json.erase("label"); },
       .error = text("invalid asset manifest: missing field `label`")},
      {.what = "manifest with a negative generation",
       .before_signing = [](Feed& f) { f.manifest_json["assetGeneration"] = -7; },
       .error = text("invalid asset manifest: invalid type for `assetGeneration`: a negative integer, expected an "
                     "unsigned 64-bit integer")},
      {.what = "signed bytes that are not JSON",
       .after_signing =
           [](Feed& f) {
             f.manifest = "not json";
             // Signed again so that the text passes the signature check and fails in the parser.
             // With the old signature the row would end one step earlier.
             f.signature = f.key.sign(f.manifest);
           },
       .error = text("invalid asset manifest: "), .error_is_prefix = true},
      {.what = "404 on the manifest",
       .after_signing = [](Feed& f) { f.manifest_missing = true; },
       .error = [](const Feed& f) { return "request failed for " + f.url("/app-assets/manifest.json") + ": "; },
       .error_is_prefix = true},
      {.what = "manifest of exactly 262,144 bytes",
       .after_signing =
           [](Feed& f) {
             // White space after a JSON value is allowed, so the padded text still means the same
             // manifest. It has to be signed again, because the padding is part of the signed
             // bytes.
             f.manifest.resize(assets::kManifestLimit, ' ');
             f.signature = f.key.sign(f.manifest);
           },
       .message = kStagedMessage, .downloads_bundle = true, .stages = true},
      {.what = "manifest one byte over its limit",
       .after_signing =
           [](Feed& f) {
             // Apart from its length this manifest is as good as the one before, and the expected
             // error comes from reading the response, before signature or content matter.
             f.manifest.resize(assets::kManifestLimit + 1, ' ');
             f.signature = f.key.sign(f.manifest);
           },
       .error = [](const Feed& f) { return "could not read response from " + f.url("/app-assets/manifest.json") + ": "; },
       .error_is_prefix = true},
      {.what = "signature body of exactly 4,096 bytes",
       .after_signing = [](Feed& f) { f.signature.resize(assets::kSignatureLimit, '\0'); },
       .error = text("invalid asset manifest signature")},
      {.what = "signature body one byte over its limit",
       .after_signing = [](Feed& f) { f.signature.resize(assets::kSignatureLimit + 1, '\0'); },
       .error = [](const Feed& f) { return "could not read response from " + f.url("/app-assets/manifest.json.sig") + ": "; },
       .error_is_prefix = true},
      {.what = "bundle of exactly 64 MiB",
       .before_signing =
           [](Feed& f) {
             f.bundle = bundle_of_size(assets::kBundleLimit);
             f.manifest_json["sha256"] = testing::sha256_hex_of(f.bundle);
             f.manifest_json["size"] = f.bundle.size();
           },
       .message = kStagedMessage, .downloads_bundle = true, .stages = true},
      {.what = "bundle one byte over 64 MiB",
       .before_signing =
           [](Feed& f) {
             // Digest and size below match the larger bundle, so only the download limit can
             // refuse it: 67,108,865 bytes against 67,108,864.
             f.bundle = bundle_of_size(assets::kBundleLimit + 1);
             f.manifest_json["sha256"] = testing::sha256_hex_of(f.bundle);
             f.manifest_json["size"] = f.bundle.size();
           },
       .error = [](const Feed& f) { return "could not read response from " + f.url(kBundlePath) + ": "; },
       .error_is_prefix = true, .downloads_bundle = true},
      {.what = "bundle with an unsafe entry",
       .before_signing =
           [](Feed& f) {
             // With digest and size made to match, the bundle gets through both comparisons and
             // reaches the unpacking, whose message comes back unchanged.
             f.bundle = testing::make_zip({{"index.html", "<html></html>"}, {"../evil.js", "x"}});
             f.manifest_json["sha256"] = testing::sha256_hex_of(f.bundle);
             f.manifest_json["size"] = f.bundle.size();
           },
       .error = text("asset bundle contains an unsafe path"), .downloads_bundle = true},
  };

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Feed feed;
    c.before_signing(feed);
    feed.publish();
    c.after_signing(feed);
    Store disk;
    c.lay_out(disk);
    auto store = disk.open();
    c.after_start(disk);
    // Taken after the store is laid out and before the check runs. Some rows begin with
    // `next.json` or `versions/7` in place, so the later tests compare with this state instead of
    // expecting nothing there.
    const bool had_next = fs::exists(store->next_path());
    const bool had_version = fs::exists(store->versions_dir() / "7");
    assets::UpdateSource source = feed.source();
    c.source(source, feed);

    // Forced, so the throttle plays no part in any row.
    auto result = assets::check_for_update(*store, true, assets::default_check_deps(source));

    // Holds for errors and answers alike: a flag left set would make each later check report that
    // one is already running.
    EXPECT_FALSE(store->checking());
    // The exact count also rules out a second attempt at the download.
    EXPECT_EQ(feed.bundle_requests(), c.downloads_bundle ? 1 : 0);
    // An unset `std::function` converts to false, which marks the rows that expect a message.
    if (c.error) {
      // The text after `<<` is evaluated only when the assertion fails, which is when the result
      // does hold a status to print.
      ASSERT_FALSE(result.ok()) << result->to_json().dump();
      const std::string expected = c.error(feed);
      if (c.error_is_prefix) EXPECT_TRUE(result.error().starts_with(expected)) << result.error();
      else EXPECT_EQ(result.error(), expected);
      // An error changes nothing: no staged record, no new folder, no time stamp.
      EXPECT_EQ(fs::exists(store->next_path()), had_next);
      EXPECT_EQ(fs::exists(store->versions_dir() / "7"), had_version);
      EXPECT_FALSE(store->last_check().has_value());
      // What follows reads the status, and an error has none.
      continue;
    }
    ASSERT_TRUE(result.ok()) << result.error();
    const assets::AssetStatus& s = result.value();
    EXPECT_EQ(s.message, c.message);
    EXPECT_EQ(s.full_update_required, c.full_update);
    EXPECT_TRUE(s.checking);  // built while the check held the flag
    // Holds for every answer in the table, including those that stage nothing, such as "You are up
    // to date."
    EXPECT_TRUE(store->last_check().has_value());
    if (c.stages) {
      EXPECT_EQ(s.pending_generation, std::optional<std::uint64_t>(7));
      EXPECT_EQ(s.pending_label, std::optional<std::string>("Web 7"));
      EXPECT_TRUE(s.update_available);
      EXPECT_TRUE(store->valid_asset_dir("versions/7"));
      EXPECT_TRUE(testing::list_dir(store->staging_dir()).empty());
      // Compared as raw text, so key order and compact spacing are fixed too. `previous` is null
      // because no row that stages has an active bundle.
      EXPECT_EQ(testing::read_file(store->next_path()),
                R"({"generation":7,"label":"Web 7","dir":"versions/7","shellVersion":")" + std::string(build::kVersion) +
                    R"(","previous":null})");
    } else {
      EXPECT_EQ(fs::exists(store->next_path()), had_next);
      EXPECT_EQ(fs::exists(store->versions_dir() / "7"), had_version);
    }
  }
}

TEST(AssetCheck, StagesWithTheActiveBundleAsPreviousAndSendsTheFeedHeaders) {
  Feed feed;
  feed.publish();
  Store disk;
  // Generation 5 is older than the 7 on offer, so the check stages the new bundle and has
  // something to record as `previous`.
  disk.active(5);
  auto store = disk.open();
  // Unforced, yet it reaches the feed: a newly started store has no earlier check to be throttled
  // by.
  auto result = assets::check_for_update(*store, false, deps_for(feed));
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(testing::read_file(store->next_path()),
            R"({"generation":7,"label":"Web 7","dir":"versions/7","shellVersion":")" + std::string(build::kVersion) + R"(",)"
            R"("previous":{"generation":5,"label":"Gen 5","dir":"versions/5"}})");
  // Staging does not switch bundles; 5 stays active until the apply below.
  EXPECT_EQ(result->active_generation, 5u);
  const auto seen = feed.requests();
  // Exactly three requests, and the order matters: the bundle is asked for only after the manifest
  // and its signature.
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].target, "/app-assets/manifest.json");
  EXPECT_EQ(seen[1].target, "/app-assets/manifest.json.sig");
  EXPECT_EQ(seen[2].target, kBundlePath);
  for (const auto& r : seen) {
    EXPECT_EQ(r.header("Cache-Control"), "no-cache");
    EXPECT_EQ(r.header("Accept"), "*/*");
  }
  // The staged bundle is what an activation then serves.
  auto applied = assets::asset_apply(*store);
  ASSERT_TRUE(applied.ok()) << applied.error();
  EXPECT_EQ((*applied)["activeGeneration"], 7);
  EXPECT_TRUE(fs::exists(store->versions_dir() / "5"));  // kept as the fallback
}

TEST(AssetCheck, UnforcedChecksAreThrottledFor300SecondsAfterAStatusButNotAfterAnError) {
  Feed feed;
  feed.publish();
  Store disk;
  // With an older active bundle the first check would stage generation 7, and the staged bundle
  // would then answer the later checks, hiding the throttle.
  disk.active(7);  // every check that reaches the feed answers "You are up to date."
  auto store = disk.open();
  auto t = AssetStore::Clock::now();
  assets::CheckDeps deps = deps_for(feed);
  // The clock is read through the reference, so adding to `t` moves time for the next check and
  // the test never has to sleep.
  deps.now = [&t] { return t; };
  auto manifest_requests = [&] {
    int n = 0;
    // Compares the full path, so requests for the signature are not counted and each check that
    // reaches the feed adds exactly one.
    for (const auto& r : feed.requests()) n += r.target == "/app-assets/manifest.json";
    return n;
  };

  ASSERT_EQ(assets::check_for_update(*store, false, deps)->message, "You are up to date.");
  EXPECT_EQ(manifest_requests(), 1);

  // One millisecond short of 300 seconds, so still inside the window.
  t += std::chrono::milliseconds(299'999);
  EXPECT_EQ(assets::check_for_update(*store, false, deps)->message, "Checked recently.");
  EXPECT_EQ(manifest_requests(), 1);
  // A forced check goes to the feed, and the throttled answer above counts
  // as a status too: both moved the time stamp to now.
  EXPECT_EQ(assets::check_for_update(*store, true, deps)->message, "You are up to date.");
  EXPECT_EQ(manifest_requests(), 2);
  // Counted from the forced check just before, so this one is throttled again, and its answer
  // moves the time stamp once more.
  t += std::chrono::seconds(299);
  EXPECT_EQ(assets::check_for_update(*store, false, deps)->message, "Checked recently.");
  // Exactly 300 seconds after that throttled answer: the window is already over at 300, not just
  // beyond it.
  t += std::chrono::seconds(300);
  EXPECT_EQ(assets::check_for_update(*store, false, deps)->message, "You are up to date.");
  EXPECT_EQ(manifest_requests(), 3);

  // An error leaves the time stamp alone: the next unforced check after 300
  // seconds reaches the feed, and so does the one right after the error.
  feed.manifest_missing = true;
  t += std::chrono::seconds(300);
  EXPECT_FALSE(assets::check_for_update(*store, false, deps).ok());
  EXPECT_FALSE(assets::check_for_update(*store, false, deps).ok());
  // The three requests from before plus one for each failed check. Had the first error set the
  // time stamp, the second check would have been throttled and the count would be 4.
  EXPECT_EQ(manifest_requests(), 5);
}

TEST(AssetCheck, ASecondCheckIsAnsweredAtOnceWhileTheFirstRuns) {
  Store disk;
  auto store = disk.open();
  // `entered` reports that the first check is inside its download, and `release` keeps it there
  // until the test is done with the second. This makes the overlap certain without any sleeping.
  std::promise<void> entered, release;
  std::shared_future<void> released = release.get_future().share();
  // Atomic because checks on two threads may call `get` while the test reads the count.
  std::atomic<int> calls{0};
  assets::CheckDeps deps;
  // Nothing connects to this address, because `get` is replaced below; it only shows up in the URL
  // of the error message.
  deps.source = {"127.0.0.1:1", SigningKey().public_base64(), ""};
  deps.get = [&](const std::string& url, std::uint64_t) -> Result<std::vector<std::uint8_t>> {
    // Only the first call signals and waits. Later calls fail at once; signalling again would
    // throw, since a promise can be set only once.
    if (calls++ == 0) {
      entered.set_value();
      released.wait();
    }
    return err("request failed for " + url + ": stopped by the test");
  };

  // `std::launch::async` is needed: a deferred task would not start before `get()`, and the wait
  // on the next line would never end.
  auto first = std::async(std::launch::async, [&] { return assets::asset_check(*store, true, deps); });
  entered.get_future().wait();

  // Answered without waiting for the first, which is still inside its download.
  auto second = std::async(std::launch::async, [&] { return assets::asset_check(*store, true, deps); });
  // The time limit turns a second check that queues behind the first into a failed assertion. The
  // first cannot finish by itself, as `release` is not set yet.
  ASSERT_EQ(second.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  auto answer = second.get();
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_EQ((*answer)["message"], "An update check is already running.");
  EXPECT_EQ((*answer)["checking"], true);
  // The busy answer came without a download of its own.
  EXPECT_EQ(calls.load(), 1);
  EXPECT_FALSE(store->last_check().has_value());  // the busy answer leaves the time stamp alone

  release.set_value();
  // Waits for the first check to finish, so the flag read below is no longer in use by it.
  auto first_answer = first.get();
  ASSERT_FALSE(first_answer.ok());
  EXPECT_EQ(first_answer.error(), "request failed for https://127.0.0.1:1/app-assets/manifest.json: stopped by the test");
  EXPECT_FALSE(store->checking());

  // With the first one over, the next check runs.
  EXPECT_FALSE(assets::asset_check(*store, true, deps).ok());
  // The count going from 1 to 2 shows that this check reached the download and was not turned away
  // as busy.
  EXPECT_EQ(calls.load(), 2);
}

TEST(AssetCheck, AFailureThatEscapesTheCheckIsReportedAndReleasesTheFlag) {
  Store disk;
  auto store = disk.open();
  assets::CheckDeps deps;
  deps.source = {"127.0.0.1:1", SigningKey().public_base64(), ""};
  int calls = 0;
  deps.get = [&](const std::string&, std::uint64_t) -> Result<std::vector<std::uint8_t>> {
    // Thrown, not returned as a `Result`, so it leaves the check by stack unwinding instead of the
    // normal error path.
    if (calls++ == 0) throw std::runtime_error("out of luck");
    return err("second call");
  };
  auto answer = assets::asset_check(*store, false, deps);
  ASSERT_FALSE(answer.ok());
  // The exception's own text follows a fixed prefix. An error returned in the normal way has no
  // such prefix, as the last line of this test shows.
  EXPECT_EQ(answer.error(), "asset check task failed: out of luck");
  EXPECT_FALSE(store->checking());
  // Reaching the second call shows two things: the flag was released during unwinding, and the
  // failure set no time stamp, since this unforced check would otherwise be throttled.
  EXPECT_EQ(assets::asset_check(*store, false, deps).error(), "second call");
}

}  // namespace asset_check_test
}  // namespace tillro

// Native update: versions, the feed and its dates, the status records, and
// the whole install against a loopback feed with releases signed at test
// time by the system's `minisign`.
#include <fcntl.h>
#include <gio/gdesktopappinfo.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>

#include "desktop_shortcut/desktop_shortcut.h"
#include "framework/app.h"
#include "framework/config.h"
#include "lib/dispatcher.h"
#include "native_update/download_file.h"
#include "native_update/feed.h"
#include "native_update/native_update.h"
#include "app_version.h"
#include "native_update/version.h"
#include "support/loopback_server.h"
#include "support/minisign_fixture.h"
#include "support/process.h"

namespace tillro::native_update {
namespace native_update_test {

using testing::LoopbackServer;
using testing::MinisignKey;
using testing::read_whole;
using testing::write_whole;

// How a canned body goes out: with its length, without one (the connection
// closes), or cut short after announcing the whole length.
enum class Framing { Length, Close, CutShort };

// The handler runs when a request comes in, after this function has returned, so it captures the
// path's answer by value.
void serve(LoopbackServer& server, const std::string& path, int status, std::string body,
           Framing framing = Framing::Length, std::size_t cut_after = 0) {
  server.route(path, [=](const testing::SeenRequest&, testing::Reply& reply) {
    std::string head = "HTTP/1.1 " + std::to_string(status) + " X\r\nConnection: close\r\n";
    // Without a length the client takes the closed connection as the end of the body. CutShort
    // still announces the full size and then sends just cut_after bytes, so the client can tell
    // that something is lacking.
    if (framing != Framing::Close) head += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    if (!reply.write(head + "\r\n")) return;
    std::size_t n = framing == Framing::CutShort ? cut_after : body.size();
    // Several writes, so the client sees several pieces.
    for (std::size_t off = 0; off < n; off += 16 * 1024)
      if (!reply.write(std::string_view(body).substr(off, std::min<std::size_t>(16 * 1024, n - off)))) return;
  });
}

// Writes the lowest byte first, over bytes that must already exist: the string is not grown. The
// value 183 with width 2 becomes b7 00.
void put_le(std::string& bytes, std::size_t at, std::uint64_t value, std::size_t width) {
  for (std::size_t i = 0; i < width; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xff);
}

// A squashfs superblock saying that the image uses `used` bytes.
std::string superblock(std::uint64_t used) {
  std::string sb(96, '\0');
  sb.replace(0, 4, "hsqs");
  put_le(sb, 28, 4, 2);  // major version
  // The size counts from the start of the superblock and includes its own 96 bytes, so callers
  // pass 96 plus the length of what follows.
  put_le(sb, 40, used, 8);
  return sb;
}

// The front of an AppImage without a program in it: an ELF header, one empty
// section header right after it, then the image.
std::string elf_front(std::uint16_t machine = 62, bool marked = true) {
  std::string h(64, '\0');
  // The literal is split because a hex escape takes as many hex digits as follow, and the E of ELF
  // would be read as one.
  h.replace(0, 4, "\x7f" "ELF");
  h[4] = 2;  // 64-bit
  h[5] = 1;  // little-endian
  h[6] = 1;
  // The mark sits in bytes 8 to 10 of the ELF identification. The explicit length copies exactly
  // these three bytes.
  if (marked) h.replace(8, 3, std::string("AI\x02", 3));
  put_le(h, 16, 2, 2);  // an executable
  put_le(h, 18, machine, 2);
  put_le(h, 20, 1, 4);
  put_le(h, 40, 64, 8);  // section headers at 64
  put_le(h, 58, 64, 2);  // of 64 bytes
  // The program ends where its section header table ends: 64 + 1 * 64 = 128. An image is looked
  // for from that byte on, which is why the returned string is 128 bytes long.
  put_le(h, 60, 1, 2);   // one of them
  return h + std::string(64, '\0');
}

// A well-formed AppImage whose image carries `payload`; it is never started.
std::string fake_appimage(const std::string& payload) {
  // The stated size matches the bytes present, so the image ends exactly at the end of the file. A
  // 10-byte payload gives 128 + 96 + 10 = 234 bytes.
  return elf_front() + superblock(96 + payload.size()) + payload;
}

// A well-formed AppImage that can be started: the release program, marked,
// with an image after its section header table.
std::string program_appimage() {
  std::string program = read_whole(TILLRO_RELEASE_PROGRAM);
  // The header fields read below reach up to byte 61. An ASSERT cannot be used here, since it
  // needs a function that returns void.
  EXPECT_GT(program.size(), 64u);
  std::uint64_t shoff = 0, entsize = 0, count = 0;
  // Reads the little-endian table offset from its highest byte down. The cast to unsigned char
  // keeps bytes of 0x80 and above from being sign-extended and spoiling the sum.
  for (int i = 7; i >= 0; --i) shoff = shoff << 8 | static_cast<unsigned char>(program[40 + i]);
  for (int i = 1; i >= 0; --i) entsize = entsize << 8 | static_cast<unsigned char>(program[58 + i]);
  for (int i = 1; i >= 0; --i) count = count << 8 | static_cast<unsigned char>(program[60 + i]);
  // The linker puts the section header table last, so the image goes at the end.
  EXPECT_EQ(shoff + entsize * count, program.size());
  // Only the copy in memory is marked. The program on disk stays without the mark, and another
  // test uses it as the unmarked example.
  program.replace(8, 3, std::string("AI\x02", 3));
  return program + superblock(96 + 5) + "image";
}

TEST(NativeUpdateVersion, PrecedenceFollowsSemanticVersioning) {
  // The order of this list is the expectation itself. Numeric parts compare as numbers, so beta.2
  // comes before beta.11 and 1.0.5 before 1.0.10, and a pre-release comes before its release. A
  // new entry must go in at its rank.
  const char* ascending[] = {"0.9.9",         "1.0.0-alpha",  "1.0.0-alpha.1", "1.0.0-alpha.beta", "1.0.0-beta",
                             "1.0.0-beta.2",  "1.0.0-beta.11", "1.0.0-rc.1",   "1.0.0",            "1.0.4-rc.1",
                             "1.0.4",         "1.0.5-0",      "1.0.5-rc.1",    "1.0.5",            "1.0.10",
                             "1.10.0",        "2.0.0"};
  const std::size_t n = std::size(ascending);
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j) {
      auto a = parse_version(ascending[i]);
      auto b = parse_version(ascending[j]);
      ASSERT_TRUE(a.ok() && b.ok()) << ascending[i] << " " << ascending[j];
      int c = compare(*a, *b);
      // Each of the 17 versions meets each one, itself included, in both orders. This also catches
      // a comparison that answers the same way when its arguments are swapped.
      EXPECT_EQ(c < 0, i < j) << ascending[i] << " vs " << ascending[j];
      EXPECT_EQ(c == 0, i == j) << ascending[i] << " vs " << ascending[j];
    }
  }
  // Build metadata does not take part in precedence, so a rebuild of the running version is not an
  // update.
  EXPECT_EQ(compare(*parse_version("1.0.4+build.7"), *parse_version("1.0.4")), 0);
  // Numbers may not have leading zeros, neither in the core nor in a numeric pre-release part. The
  // last entry does not fit into 64 bits and must be refused, not wrapped to a smaller version.
  for (const char* bad : {"1.0", "1.0.4.1", "01.0.0", "1.0.0-", "1.0.0-01", "v1.0.5", "1.0.0-a..b", "1.0.0+", " 1.0.0",
                          "1.0.x", "99999999999999999999.0.0"})
    EXPECT_FALSE(parse_version(bad).ok()) << bad;
}

TEST(NativeUpdateFeed, PublicationTimeDisplayForm) {
  // The shown form does not pad the hour, drops trailing zeros of the fraction but keeps at least
  // one digit, and writes the offset with seconds: 09:05:00Z becomes 9:05:00.0 +00:00:00 and .250
  // becomes .25.
  struct Case {
    const char* feed;
    const char* shown;
  } cases[] = {
      {"2026-03-04T09:05:00Z", "2026-03-04 9:05:00.0 +00:00:00"},
      {"2026-03-04T17:30:12.250+03:00", "2026-03-04 17:30:12.25 +03:00:00"},
      {"2024-02-29t00:00:59.123456789-05:30", "2024-02-29 0:00:59.123456789 -05:30:00"},
      {"2026-12-31T23:59:59.000000001z", "2026-12-31 23:59:59.000000001 +00:00:00"},
  };
  for (const auto& c : cases) {
    auto t = parse_rfc3339(c.feed);
    ASSERT_TRUE(t.ok()) << c.feed << ": " << t.error();
    EXPECT_EQ(display_date(*t), c.shown);
  }
  // Years beyond four digits get a plus sign. The offset -3661 is one hour, one minute and one
  // second, and the sign is written once in front: -01:01:01.
  DateTime far{.year = 12026, .month = 1, .day = 2, .hour = 3, .minute = 4, .second = 5, .offset_seconds = -3661};
  EXPECT_EQ(display_date(far), "+12026-01-02 3:04:05.0 -01:01:01");
  DateTime before{.year = -44, .month = 3, .day = 15};
  EXPECT_EQ(display_date(before), "-0044-03-15 0:00:00.0 +00:00:00");
  // Among these are a 29 February outside a leap year, a blank in place of the T, no offset at
  // all, hour 24, a point without digits and an offset hour of one digit.
  for (const char* bad : {"2026-02-29T00:00:00Z", "2026-03-04 09:05:00Z", "2026-03-04T09:05:00", "2026-03-04T24:00:00Z",
                          "2026-13-01T00:00:00Z", "2026-03-04T09:05:00.Z", "2026-03-04T09:05:00+3:00", "26-03-04T09:05Z"})
    EXPECT_FALSE(parse_rfc3339(bad).ok()) << bad;
}

TEST(NativeUpdateFeed, ReadsEitherFormAndRefusesMalformedFeeds) {
  const std::string sig = "untrusted comment: x\nRWQ=\ntrusted comment: t\nAAAA\n";
  gchar* b64 = g_base64_encode(reinterpret_cast<const guchar*>(sig.data()), sig.size());
  const std::string sig_b64 = b64;
  g_free(b64);

  // This form carries the signature text wrapped in Base64, the flat form further down carries it
  // as it is. Both must come out of parse_feed as the same plain text.
  Json platforms = {{"version", "1.0.5"},
                    {"notes", "Faster receipts"},
                    {"pub_date", "2026-03-04T09:05:00Z"},
                    {"platforms",
                     {{"windows-x86_64", {{"url", "https://h/w.msi"}, {"signature", sig_b64}}},
                      {"linux-x86_64", {{"url", "https://h/Tillro.AppImage"}, {"signature", sig_b64}}}}}};
  auto r = parse_feed(platforms.dump());
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(r->version_text, "1.0.5");
  EXPECT_EQ(r->notes, "Faster receipts");
  EXPECT_EQ(r->url, "https://h/Tillro.AppImage");
  EXPECT_EQ(r->signature, sig);

  // The notes and the date are optional. Their absence has to show as no value, not as an empty
  // string.
  Json top = {{"version", "1.0.5"}, {"url", "https://h/T.AppImage"}, {"signature", sig}};
  r = parse_feed(top.dump());
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_FALSE(r->notes.has_value());
  EXPECT_FALSE(r->pub_date.has_value());
  EXPECT_EQ(r->signature, sig);

  // The whole message is compared, because check() hands a feed error on to its caller unchanged.
  struct Bad {
    std::string body;
    const char* error;
  } bad[] = {
      {"{", "invalid release feed: not a JSON object"},
      {"[]", "invalid release feed: not a JSON object"},
      {R"({"url":"https://h/a","signature":"x"})", "invalid release feed: missing version"},
      {R"({"version":"1.0","url":"https://h/a","signature":"x"})",
       "invalid release feed: invalid semantic version \"1.0\""},
      {R"({"version":"1.0.5","signature":"x"})", "invalid release feed: missing url"},
      {R"({"version":"1.0.5","url":"https://h/a"})", "invalid release feed: missing signature"},
      {R"({"version":"1.0.5","url":"https://h/a","signature":"%%%"})",
       "invalid release feed: the signature is neither a signature nor its Base64"},
      {R"({"version":"1.0.5","pub_date":"yesterday","url":"https://h/a","signature":"x"})",
       "invalid release feed: invalid date and time \"yesterday\""},
      {R"({"version":"1.0.5","platforms":{"darwin-aarch64":{"url":"https://h/a","signature":"x"}}})",
       "the release feed offers no download for linux-x86_64"},
  };
  for (const auto& b : bad) {
    auto parsed = parse_feed(b.body);
    ASSERT_FALSE(parsed.ok()) << b.body;
    EXPECT_EQ(parsed.error(), b.error);
  }
}

TEST(NativeUpdateProgress, PercentIsCappedAndSumsSaturate) {
  constexpr auto kMax = std::numeric_limits<std::uint64_t>::max();
  // Percent is rounded down, so 2 of 3 gives 66, and it is 0 when the total is absent or zero. The
  // sum stops at the largest 64-bit value: kMax - 5 plus 10 stays kMax and does not wrap to 4.
  struct Case {
    std::vector<std::uint64_t> chunks;
    std::optional<std::uint64_t> total;
    std::uint64_t downloaded;
    int percent;
  } cases[] = {
      {{}, std::nullopt, 0, 0},
      {{10, 20}, std::nullopt, 30, 0},
      {{10, 20}, 0, 30, 0},
      {{1, 1}, 3, 2, 66},
      {{50, 50}, 100, 100, 100},
      {{80, 80}, 100, 160, 100},  // more than announced
      {{kMax - 5, 10}, kMax, kMax, 100},
      {{kMax / 50}, kMax, kMax / 50, 1},
      {{kMax / 2 + 1}, kMax, kMax / 2 + 1, 50},  // a product beyond 64 bits is still exact
  };
  for (const auto& c : cases) {
    Progress p;
    for (auto chunk : c.chunks) p.add(chunk, c.total);
    // The total reaches Progress through add() alone, so a case without chunks has no total to
    // compare.
    if (!c.chunks.empty()) {
      EXPECT_EQ(p.payload()["total"], c.total ? Json(*c.total) : Json(nullptr));
    }
    EXPECT_EQ(p.downloaded, c.downloaded);
    EXPECT_EQ(int(p.percent()), c.percent);
  }
  EXPECT_EQ(Progress{}.payload().dump(), R"({"downloaded":0,"total":null,"percent":0})");
}

// A running "AppImage" in a temporary folder, a loopback feed and a key.
class NativeUpdate : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = testing::make_temp_dir("tillro-native-update");
    appimage = dir + "/Tillro.AppImage";
    write_whole(appimage, old_bytes);
    // An uncommon mode on purpose: an update that gave the new file a default mode instead of the
    // old file's would be noticed.
    ASSERT_EQ(::chmod(appimage.c_str(), 0750), 0);
  }
  void TearDown() override { testing::remove_tree(dir); }

  // Builds what check() and install() work with. The callbacks keep a pointer to the fixture, so
  // the result must not outlive it; what they record lands in events, restarts and installing.
  Environment env() {
    Environment e;
    e.appimage = appimage;
    e.current_version = "1.0.4";
    // Runs when a command asks for an updater, so feed_url and allow_http count with the values
    // they have then. A test can change them between two calls.
    e.updater = [this] {
      UpdaterOptions o;
      o.endpoints = {feed_url.empty() ? server.url("/app-releases/latest.json") : feed_url};
      o.pubkey = key.public_base64();
      o.current_version = "1.0.4";
      o.allow_loopback_http = allow_http;
      // The certificate authority file lets the client accept the certificate of the loopback
      // server, which speaks https by default.
      o.fetch = http_fetch(testing::test_pki().ca_file, allow_http);
      return Updater::create(o);
    };
    e.emit = [this](const std::string& event, const Json& payload) { events.emplace_back(event, payload); };
    e.restart = [this] { ++restarts; };
    // The flag is shared by the installs of one test. A failed install clears it and a successful
    // one leaves it set, so tests that install repeatedly reset it themselves.
    e.installing = &installing;
    return e;
  }

  // Publishes `served` as release `version`, signed over `signed_bytes` with
  // a trusted comment naming that version and the served file, unless
  // `signed_comment` says otherwise.
  void publish(const std::string& version, const std::string& served, const std::string& signed_bytes,
               Framing framing = Framing::Length, std::size_t cut_after = 0, const MinisignKey* signer = nullptr) {
    std::string comment = signed_comment.value_or("timestamp:1\tfile:Tillro.AppImage\tversion:" + version);
    // The signature covers signed_bytes, not what is served. Passing two different strings is how
    // a test makes a download that was altered on its way.
    std::string sig = (signer ? *signer : key).sign(signed_bytes, true, comment);
    // These edits come after signing, so the signature does not cover them. A text that is not
    // found is a failure, otherwise the case would go on with an unedited signature.
    for (const auto& [from, to] : signature_edits) {
      auto at = sig.find(from);
      ASSERT_NE(at, std::string::npos) << from;
      sig.replace(at, from.size(), to);
    }
    gchar* b64 = g_base64_encode(reinterpret_cast<const guchar*>(sig.data()), sig.size());
    Json feed = {{"version", version},
                 {"notes", "Release " + version},
                 {"pub_date", "2026-03-04T17:30:12.250+03:00"},
                 {"platforms", {{"linux-x86_64", {{"url", server.url(served_path)}, {"signature", b64}}}}}};
    g_free(b64);
    serve(server, "/app-releases/latest.json", 200, feed.dump());
    // The route is registered without the query, while the feed announces the address with it. If
    // there is no question mark, find() returns npos and substr() keeps the whole path.
    serve(server, served_path.substr(0, served_path.find('?')), 200, served, framing, cut_after);
  }

  std::vector<std::string> requested() const {
    std::vector<std::string> paths;
    for (const auto& r : server.requests()) paths.push_back(r.target);
    return paths;
  }

  // Names everything in the folder besides the AppImage and the marker, so a temporary file the
  // updater forgot shows up. The directory gives no fixed order; sort before comparing more than
  // one name.
  std::vector<std::string> leftovers() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir))
      if (e.path().filename() != "Tillro.AppImage" && e.path().filename() != "marker")
        names.push_back(e.path().filename());
    return names;
  }

  std::vector<Json> progress() const {
    std::vector<Json> p;
    for (const auto& [event, payload] : events)
      if (event == kProgressEvent) p.push_back(payload);
    return p;
  }
  int restarting_events() const {
    int n = 0;
    // Adds 1 for an event of the right name whose payload is null. One with another payload is not
    // counted.
    for (const auto& [event, payload] : events) n += event == kRestartingEvent && payload.is_null();
    return n;
  }
  // The real restart, in a child process so the test survives the exec; the
  // started release writes what it was given to marker.
  std::function<void()> restart_in_child(const std::string& marker, std::vector<std::string> argv) {
    // The marker path and the arguments are copied, since the callback runs after this function
    // has returned.
    return [this, marker, argv] {
      ++restarts;
      pid_t child = fork();
      if (child == 0) {
        // Set in the child alone, so the test process keeps its own environment.
        setenv("APPIMAGE", appimage.c_str(), 1);
        setenv("TILLRO_RELEASE_MARKER", marker.c_str(), 1);
        App app(Context{}, argv);
        app.restart();
      }
      int status = 0;
      // Waiting here means the started release has ended, and its marker is written, before
      // install() returns to the test. The exit status is not judged; the tests look at what the
      // marker says.
      waitpid(child, &status, 0);
    };
  }
  // The common end of a refused or failed install: same bytes, same mode, no restart announced or
  // made, and no file left beside the AppImage. It reads the counters as they are, so clear them
  // before a further round.
  void expect_untouched() {
    EXPECT_EQ(read_whole(appimage), old_bytes);
    struct stat st {};
    ASSERT_EQ(::stat(appimage.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0750u);
    EXPECT_EQ(restarting_events(), 0);
    EXPECT_EQ(restarts, 0);
    EXPECT_EQ(leftovers(), std::vector<std::string>{});
  }

  const std::string old_bytes = "#!/bin/sh\necho old release\n";
  std::string dir, appimage, feed_url;
  std::string served_path = "/app-releases/Tillro.AppImage";
  std::optional<std::string> signed_comment;  // the trusted comment publish() signs, when not its own
  std::vector<std::pair<std::string, std::string>> signature_edits;  // made to the signature text after signing
  bool allow_http = true;
  MinisignKey key;
  LoopbackServer server;
  std::vector<std::pair<std::string, Json>> events;
  int restarts = 0;
  // Set by a test to act as an install already under way, and read afterwards to see whether the
  // claim was given up.
  std::atomic<bool> installing{false};
};

TEST_F(NativeUpdate, WithoutAnAppImageNothingIsAskedOfTheFeed) {
  Environment e = env();
  // No value at all means the program does not run from an AppImage. An empty string is a
  // different case, which the next test shows to count as supported.
  e.appimage.reset();
  auto status = check(e);
  ASSERT_TRUE(status.ok());
  EXPECT_EQ(status->dump(),
            R"({"supported":false,"platform":"linux","currentVersion":"1.0.4","available":false,"version":null,)"
            R"("notes":null,"date":null,"size":null,"installPermission":null,"state":"unsupported",)"
            R"("message":"Native updates are handled by the AppImage or Windows installer."})");
  auto installed = install(e);
  ASSERT_FALSE(installed.ok());
  EXPECT_EQ(installed.error(), "This build cannot install a native update.");
  EXPECT_TRUE(requested().empty());
  EXPECT_TRUE(events.empty());

  // Takes just a version and no environment, so its answer says supported even though the other
  // two commands refuse here.
  EXPECT_EQ(download("1.0.4").dump(),
            R"({"supported":true,"platform":"linux","currentVersion":"1.0.4","available":false,"version":null,)"
            R"("notes":null,"date":null,"size":null,"installPermission":null,"state":"unavailable",)"
            R"("message":"Native download is managed by the desktop updater."})");
}

TEST_F(NativeUpdate, AnEmptyAppImageValueStillAsksTheFeed) {
  // The release body can be anything, because check() reads the feed and does not fetch the file.
  // The list of requests at the end confirms it.
  publish("1.0.4", "x", "x");
  Environment e = env();
  e.appimage = "";
  auto status = check(e);
  ASSERT_TRUE(status.ok()) << status.error();
  EXPECT_EQ(status->dump(),
            R"({"supported":true,"platform":"linux","currentVersion":"1.0.4","available":false,"version":null,)"
            R"("notes":null,"date":null,"size":null,"installPermission":null,"state":"up_to_date",)"
            R"("message":"You are using the latest app version."})");
  EXPECT_EQ(requested(), std::vector<std::string>{"/app-releases/latest.json"});
}

TEST_F(NativeUpdate, CheckComparesTheFeedsVersionWithTheRunningOne) {
  // An update is available when the feed's version has higher precedence than 1.0.4. 1.0.4-rc.9
  // ranks below it and 1.0.4+rebuild equals it, while the pre-release 1.0.5-rc.1 ranks above and
  // is offered.
  struct Case {
    const char* version;
    bool available;
  } cases[] = {{"1.0.3", false}, {"1.0.4", false},      {"1.0.4+rebuild", false}, {"1.0.4-rc.9", false},
               {"1.0.5", true},  {"1.0.5-rc.1", true},  {"2.0.0-alpha", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    publish(c.version, "x", "x");
    auto status = check(env());
    ASSERT_TRUE(status.ok()) << status.error();
    EXPECT_EQ((*status)["available"], c.available);
    if (c.available) {
      // Comparing the dumped text fixes the order of the keys as well as their values.
      EXPECT_EQ(status->dump(), Json({{"supported", true},
                                      {"platform", "linux"},
                                      {"currentVersion", "1.0.4"},
                                      {"available", true},
                                      {"version", c.version},
                                      {"notes", std::string("Release ") + c.version},
                                      {"date", "2026-03-04 17:30:12.25 +03:00:00"},
                                      {"size", nullptr},
                                      {"installPermission", nullptr},
                                      {"state", "available"},
                                      {"message", std::string("Tillro ") + c.version + " is available."}})
                                    .dump());
    } else {
      EXPECT_EQ((*status)["state"], "up_to_date");
    }
  }
}

TEST_F(NativeUpdate, FeedFailuresAreTheCommandsFailure) {
  serve(server, "/app-releases/latest.json", 200, "{\"version\": ");
  auto status = check(env());
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error(), "invalid release feed: not a JSON object");

  serve(server, "/app-releases/latest.json", 404, "gone");
  status = check(env());
  ASSERT_FALSE(status.ok());
  // Just the start is compared, as the rest is the fetcher's own wording.
  EXPECT_TRUE(status.error().starts_with("could not fetch the release feed: ")) << status.error();

  // Plain http to loopback is for the local profile only; elsewhere the feed must be https.
  LoopbackServer plain(LoopbackServer::Scheme::Http);
  serve(plain, "/app-releases/latest.json", 200, R"({"version":"1.0.4","url":"https://h/a","signature":"eA=="})");
  feed_url = plain.url("/app-releases/latest.json");
  status = check(env());
  ASSERT_TRUE(status.ok()) << status.error();
  EXPECT_EQ((*status)["state"], "up_to_date");
  allow_http = false;
  status = check(env());
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error(), "could not fetch the release feed: refusing an address that is not https: \"" +
                                feed_url + "\"");
  // The one request is from the allowed call. The refused call never reached the server, so the
  // address is judged before a connection is made.
  EXPECT_EQ(plain.requests().size(), 1u);
  // Goes back to the https server. allow_http stays false from here on, which that server does not
  // mind.
  feed_url.clear();

  // A download address outside the rule is refused before anything is fetched.
  serve(server, "/app-releases/latest.json", 200,
        R"({"version":"1.0.5","url":"ftp://h/Tillro.AppImage","signature":"eA=="})");
  status = check(env());
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error(), "invalid release feed: refusing an address that is not https: \"ftp://h/Tillro.AppImage\"");

  // A bad key is the updater's own failure.
  Environment e = env();
  // Creating the updater fails before any feed is asked. Its message puts a prefix of its own in
  // front of the key parser's text.
  e.updater = [] { return Updater::create({{"https://h/latest.json"}, "bm90IGEga2V5", "1.0.4", http_fetch("", false)}); };
  status = check(e);
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error(), "invalid updater public key: invalid public key: invalid Base64");
}

TEST_F(NativeUpdate, InstallWithNothingNewerDownloadsNothing) {
  publish("1.0.4", "new", "new");
  auto result = install(env());
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "No native update is available.");
  EXPECT_EQ(requested(), std::vector<std::string>{"/app-releases/latest.json"});
  EXPECT_TRUE(events.empty());
  expect_untouched();
}

TEST_F(NativeUpdate, OneInstallAtATime) {
  publish("1.0.5", "new", "new");
  // Stands for an install that is already running. The second one must be turned away before it
  // asks the feed, hence the empty request list.
  installing = true;
  auto result = install(env());
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "A native update is already being installed.");
  EXPECT_TRUE(requested().empty());
  expect_untouched();
}

TEST_F(NativeUpdate, ProgressWithAndWithoutAnnouncedLength) {
  // The file is 128 + 96 + 307200 = 307424 bytes and goes out in 19 writes, enough for several
  // progress events after the first one.
  const std::string release = fake_appimage(std::string(300 * 1024, 'r'));
  for (auto framing : {Framing::Length, Framing::Close}) {
    bool announced = framing == Framing::Length;
    SCOPED_TRACE(announced ? "with length" : "without length");
    write_whole(appimage, old_bytes);
    events.clear();
    restarts = 0;
    // The first round succeeds and keeps the claim, so without this line the second would be
    // refused as already being installed.
    installing = false;
    publish("1.0.5", release, release, framing);
    auto result = install(env());
    ASSERT_TRUE(result.ok()) << result.error();
    auto p = progress();
    ASSERT_GE(p.size(), 3u);
    // The first event is sent before anything has arrived, so it has no total even when the server
    // is going to announce one.
    EXPECT_EQ(p.front().dump(), R"({"downloaded":0,"total":null,"percent":0})");
    std::uint64_t last = 0;
    int last_percent = 0;
    for (std::size_t i = 1; i < p.size(); ++i) {
      // The count must grow strictly: no event may repeat the one before it, and the first after
      // the opening event must already report bytes.
      EXPECT_GT(p[i]["downloaded"].get<std::uint64_t>(), last);
      last = p[i]["downloaded"].get<std::uint64_t>();
      int percent = p[i]["percent"].get<int>();
      EXPECT_LE(percent, 100);
      EXPECT_GE(percent, last_percent);
      last_percent = percent;
      if (announced) {
        EXPECT_EQ(p[i]["total"], release.size());
      } else {
        EXPECT_TRUE(p[i]["total"].is_null());
        // With no total there is nothing to take a percentage of, so it stays 0 up to the end
        // although the byte count rises.
        EXPECT_EQ(percent, 0);
      }
    }
    EXPECT_EQ(last, release.size());
    if (announced) {
      EXPECT_EQ(last_percent, 100);
    }
    EXPECT_EQ(read_whole(appimage), release);
    EXPECT_EQ(events.back().first, kRestartingEvent);
    EXPECT_EQ(restarts, 1);
  }
}

TEST_F(NativeUpdate, ACutTamperedOrForeignDownloadLeavesTheAppImageAsItWas) {
  const std::string release = fake_appimage(std::string(200 * 1024, 'n'));
  std::string tampered = release;
  // Byte 5000 lies in the payload, behind the 224 bytes of headers. The length and the shape of
  // the AppImage stay right, so the signature is what has to catch the change.
  tampered[5000] = 'X';
  MinisignKey stranger;
  struct Case {
    const char* name;
    std::string served;
    Framing framing;
    std::size_t cut_after;
    const char* error_prefix;
    // Null means the fixture's own key, the one whose public half the updater is given.
    const MinisignKey* signer = nullptr;
  } cases[] = {
      {"cut mid-stream", release, Framing::CutShort, 100 * 1024, "could not download the release: "},
      {"tampered with length", tampered, Framing::Length, 0,
       "invalid release signature: the signature does not match the data"},
      {"tampered without length", tampered, Framing::Close, 0,
       "invalid release signature: the signature does not match the data"},
      {"shorter without length", release.substr(0, 1000), Framing::Close, 0,
       "invalid release signature: the signature does not match the data"},
      {"signed with another key", release, Framing::Length, 0,
       "invalid release signature: the signature was made with another key", &stranger},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    events.clear();
    installing = false;
    publish("1.0.5", c.served, release, c.framing, c.cut_after, c.signer);
    auto result = install(env());
    ASSERT_FALSE(result.ok());
    EXPECT_TRUE(result.error().starts_with(c.error_prefix)) << result.error();
    // Shows that the failure came after the download had begun, unlike refusals that are settled
    // from the feed alone.
    EXPECT_FALSE(progress().empty());
    expect_untouched();
    // A failed install must give up its claim, or the user could not try again without restarting
    // the program.
    EXPECT_FALSE(installing);
  }
}

// A release validly signed with the real key but for another version or
// file must not pass for the offered one: an older build offered as 99.0.0
// would roll the user back. Refused before the download, the old file kept.
TEST_F(NativeUpdate, TheSignedCommentMustNameTheOfferedNewerVersionAndFile) {
  const std::string release = fake_appimage("signed release");
  // The signed version is compared with the running one first and with the offered one after that.
  // A signed 1.0.4 offered as 1.0.5 is therefore reported as not newer, while a signed 1.0.6
  // passes the first step and fails the second.
  struct Case {
    const char* name;
    const char* offered;
    std::optional<std::string> comment;  // nothing: minisign's own comment
    const char* error;                   // empty: installed
    std::string path = "/app-releases/Tillro.AppImage";
    // Pairs of old and new text, applied to the finished signature. Changing version:0.0.1 to
    // version:1.0.5 makes the comment fit the offer, so what remains to stop it is the signature
    // over the comment.
    std::vector<std::pair<std::string, std::string>> edits = {};
  } cases[] = {
      {"an older build offered as a far newer one", "99.0.0", "timestamp:1\tfile:Tillro.AppImage\tversion:0.0.1",
       "invalid release signature: the signed version 0.0.1 is not newer than the running version 1.0.4"},
      {"signed as the running version", "1.0.5", "version:1.0.4 file:Tillro.AppImage",
       "invalid release signature: the signed version 1.0.4 is not newer than the running version 1.0.4"},
      {"signed as another newer version", "1.0.5", "timestamp:1\tfile:Tillro.AppImage\tversion:1.0.6",
       "invalid release signature: the signed version 1.0.6 is not the offered version 1.0.5"},
      {"no signed version", "1.0.5", "timestamp:1\tfile:Tillro.AppImage",
       "invalid release signature: the trusted comment names no version"},
      {"an empty signed version", "1.0.5", "version: file:Tillro.AppImage",
       "invalid release signature: the trusted comment names no version"},
      {"minisign's own comment", "1.0.5", std::nullopt,
       "invalid release signature: the trusted comment names no version"},
      {"a signed version that is not one", "1.0.5", "version:latest file:Tillro.AppImage",
       "invalid release signature: the signed version: invalid semantic version \"latest\""},
      {"two signed versions", "1.0.5", "version:1.0.5 version:0.0.1 file:Tillro.AppImage",
       "invalid release signature: the trusted comment names more than one version"},
      {"signed for another file", "1.0.5", "timestamp:1\tfile:Tillro-0.0.1.AppImage\tversion:1.0.5",
       "invalid release signature: the signed file Tillro-0.0.1.AppImage is not the offered file Tillro.AppImage"},
      {"no signed file", "1.0.5", "timestamp:1\tversion:1.0.5",
       "invalid release signature: the trusted comment names no file"},
      {"an old signature with its comment rewritten", "1.0.5", "timestamp:1\tfile:Tillro.AppImage\tversion:0.0.1",
       "invalid release signature: the trusted comment is not signed by the key", "/app-releases/Tillro.AppImage",
       {{"version:0.0.1", "version:1.0.5"}}},
      {"as the stand-in publishes", "1.0.5", "timestamp:1\tfile:Tillro.AppImage\tversion:1.0.5", ""},
      {"fields between blanks", "1.0.5-rc.1", "version:1.0.5-rc.1 file:Tillro.AppImage", ""},
      {"a percent-encoded name with a query", "1.0.5", "file:Tillro+Linux.AppImage\tversion:1.0.5", "",
       "/app-releases/Tillro%2BLinux.AppImage?channel=stable"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    write_whole(appimage, old_bytes);
    ASSERT_EQ(::chmod(appimage.c_str(), 0750), 0);
    events.clear();
    restarts = 0;
    installing = false;
    // The signed name is compared with the last part of the address after its query is dropped and
    // its percent codes are decoded: Tillro%2BLinux.AppImage?channel=stable counts as
    // Tillro+Linux.AppImage.
    served_path = c.path;
    // An empty string is still a value to publish(), so its default comment naming version and
    // file is not used in its place.
    signed_comment = c.comment.value_or("");
    signature_edits = c.edits;
    publish(c.offered, release, release);
    // The server keeps the requests of earlier cases, so each case looks only at those that came
    // after this count.
    const std::size_t asked_before = requested().size();
    auto result = install(env());
    const auto all = requested();
    const std::vector<std::string> asked(all.begin() + static_cast<std::ptrdiff_t>(asked_before), all.end());
    if (c.error[0] == '\0') {
      EXPECT_TRUE(result.ok()) << result.error();
      EXPECT_EQ(read_whole(appimage), release);
      EXPECT_EQ(restarts, 1);
      EXPECT_EQ(leftovers(), std::vector<std::string>{});
      continue;
    }
    // Records the failure and goes on, so one wrongly accepted release does not hide the results
    // of the cases after it.
    if (result.ok()) {
      ADD_FAILURE() << "installed";
      continue;
    }
    EXPECT_EQ(result.error(), c.error);
    // Only the feed was asked for: nothing of the release was downloaded.
    EXPECT_EQ(asked, std::vector<std::string>{"/app-releases/latest.json"});
    expect_untouched();
    EXPECT_FALSE(installing);
  }
}

TEST_F(NativeUpdate, AGoodReleaseReplacesTheAppImageAndIsStartedAgain) {
  const std::string marker = dir + "/marker";
  const std::string release = program_appimage();
  publish("1.0.5", release, release);

  Environment e = env();
  // While the release comes in, the path holds the old file whole.
  int whole_while_downloading = 0;
  // Replaces the fixture's callback and so has to record the events itself, or progress() and
  // restarting_events() would find none.
  e.emit = [&](const std::string& event, const Json& payload) {
    if (event == kProgressEvent) whole_while_downloading += read_whole(appimage) == old_bytes;
    events.emplace_back(event, payload);
  };
  // The first argument is the program's own path; the two after it must reach the new release
  // unchanged, as the marker shows below.
  e.restart = restart_in_child(marker, {appimage, "--started-by", "update"});
  auto result = install(e);
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_TRUE(result->is_null());

  EXPECT_EQ(read_whole(appimage), release);
  struct stat st {};
  ASSERT_EQ(::stat(appimage.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0750u);
  EXPECT_EQ(restarting_events(), 1);
  EXPECT_EQ(events.back().first, kRestartingEvent);
  // The two counts agree only if the old file was whole at each progress event. Writing the
  // download straight into the AppImage would break this at the first chunk.
  EXPECT_EQ(static_cast<std::size_t>(whole_while_downloading), progress().size());
  EXPECT_EQ(restarts, 1);
  EXPECT_EQ(read_whole(marker), "new release|" + appimage + "|--started-by update\n");
  EXPECT_EQ(leftovers(), std::vector<std::string>{});
  // The install stays claimed: nothing may start another before the process is replaced.
  EXPECT_TRUE(installing);
}

// The release as the project packs it: the runtime in front of a squashfs
// image of an AppDir. It is taken, and started again from the same path.
TEST_F(NativeUpdate, AnAppImageFromThePackToolIsInstalledAndStarted) {
  const std::string appdir = dir + "/AppDir";
  ASSERT_EQ(::mkdir(appdir.c_str(), 0755), 0);
  // The shell variables are escaped by neither string nor packing: they are filled in when the
  // packed release starts, so the marker shows the path and the arguments it really received.
  write_whole(appdir + "/AppRun", "#!/bin/sh\necho \"packed release|$APPIMAGE|$*\" > \"$TILLRO_RELEASE_MARKER\"\n");
  ASSERT_EQ(::chmod((appdir + "/AppRun").c_str(), 0755), 0);
  const std::string packed = dir + "/packed.AppImage";
  auto pack = testing::run_program_in(
      "", {TILLRO_SOURCE_DIR "/tools/appimage/pack.sh", appdir, APPIMAGE_RUNTIME_PATH, packed});
  ASSERT_TRUE(pack.ok) << pack.err;
  const std::string release = read_whole(packed);
  // The bytes are in memory by now. The folder and the packed file go away before the install, so
  // leftovers() reports what the updater leaves and nothing of the preparation.
  testing::remove_tree(appdir);
  std::filesystem::remove(packed);
  publish("1.0.5", release, release);

  const std::string marker = dir + "/marker";
  Environment e = env();
  e.restart = restart_in_child(marker, {appimage, "--again"});
  auto result = install(e);
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(read_whole(appimage), release);
  struct stat st {};
  ASSERT_EQ(::stat(appimage.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0750u);
  EXPECT_EQ(read_whole(marker), "packed release|" + appimage + "|--again\n");
  EXPECT_EQ(leftovers(), std::vector<std::string>{});
}

TEST_F(NativeUpdate, AReleaseArchiveIsUnpackedAfterItsSignatureIsChecked) {
  const std::string release = fake_appimage("archived release");
  const std::string work = dir + "/pack";
  ASSERT_EQ(::mkdir(work.c_str(), 0700), 0);
  write_whole(work + "/README", "not this one");
  // The name differs from the installed one, and a README precedes it in the archive. The updater
  // has to pick the AppImage out by its name and still put it at the old path.
  write_whole(work + "/Tillro_1.0.5_amd64.AppImage", release);
  ASSERT_TRUE(testing::run_program(
      {"tar", "-czf", work + "/release.tar.gz", "-C", work, "README", "Tillro_1.0.5_amd64.AppImage"}));
  std::string archive = read_whole(work + "/release.tar.gz");
  testing::remove_tree(work);

  // The signature covers the archive, not the AppImage inside it. The address still ends in
  // Tillro.AppImage, so the bytes themselves have to show that this is an archive.
  publish("1.0.5", archive, archive);
  auto result = install(env());
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(read_whole(appimage), release);
  EXPECT_EQ(restarts, 1);
  EXPECT_EQ(leftovers(), std::vector<std::string>{});

  // An archive without an AppImage is refused and leaves nothing behind.
  write_whole(appimage, old_bytes);
  events.clear();
  restarts = 0;
  installing = false;
  ASSERT_EQ(::mkdir(work.c_str(), 0700), 0);
  write_whole(work + "/README", "only this");
  ASSERT_TRUE(testing::run_program({"tar", "-czf", work + "/release.tar.gz", "-C", work, "README"}));
  archive = read_whole(work + "/release.tar.gz");
  testing::remove_tree(work);
  publish("1.0.5", archive, archive);
  result = install(env());
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "could not unpack the release: the archive holds no AppImage");
  expect_untouched();
}

TEST_F(NativeUpdate, ASignedFileThatIsNotAnAppImageLeavesTheOldOne) {
  std::string far_table = elf_front();
  // Moves the section header table to byte 1048576 while the whole file has 224 bytes, as if most
  // of the program were lost.
  put_le(far_table, 40, 1 << 20, 8);
  std::string archive;
  {
    const std::string work = dir + "/pack";
    ASSERT_EQ(::mkdir(work.c_str(), 0700), 0);
    // The name gets this file chosen from the archive, and its content must then be refused. The
    // shape check thus applies to what was unpacked, not just to what was downloaded.
    write_whole(work + "/Tillro.AppImage", "#!/bin/sh\necho named like one\n");
    ASSERT_TRUE(testing::run_program({"tar", "-czf", work + "/r.tar.gz", "-C", work, "Tillro.AppImage"}));
    archive = read_whole(work + "/r.tar.gz");
    testing::remove_tree(work);
  }
  // Each file carries a valid signature, so its shape alone is at fault. The cut image states 96 +
  // 1000 = 1096 bytes but has 96 + 500 = 596, and must be told apart from a file with no image at
  // all.
  struct Case {
    const char* name;
    std::string served;
    const char* error;
  } cases[] = {
      {"empty", "", "the release is not an AppImage (not a program file)"},
      {"a script", "#!/bin/sh\necho hello\n", "the release is not an AppImage (not a program file)"},
      {"a web page", "<!doctype html><title>Not found</title>", "the release is not an AppImage (not a program file)"},
      {"an archive holding a script", archive, "the release is not an AppImage (not a program file)"},
      {"a program without the mark", read_whole(TILLRO_RELEASE_PROGRAM),
       "the release is not an AppImage (no AppImage mark)"},
      {"for another machine", elf_front(183) + superblock(96), "the release is not an AppImage for 64-bit x86"},
      {"a section table past the end", far_table + superblock(96),
       "the release is not a whole AppImage (its program is cut off)"},
      {"nothing after the program", elf_front(), "the release is not an AppImage (no file system image after its program)"},
      {"something else after the program", elf_front() + std::string(200, 'z'),
       "the release is not an AppImage (no file system image after its program)"},
      {"an image cut off", elf_front() + superblock(96 + 1000) + std::string(500, 'i'),
       "the release is not a whole AppImage (its file system image is cut off)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    events.clear();
    installing = false;
    publish("1.0.5", c.served, c.served);
    auto result = install(env());
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), c.error);
    // The full size has arrived before the refusal. For the empty file this is the opening event
    // with 0 bytes.
    EXPECT_EQ(progress().back()["downloaded"], c.served.size());
    expect_untouched();
  }
}

// Root passes every file permission check; while this lives the calling
// thread does not, so a folder without write permission is one to it too.
class WithoutPermissionOverride {
 public:
  WithoutPermissionOverride() {
    // If the capabilities cannot be read, active_ stays false and the destructor has nothing to
    // undo.
    if (::syscall(SYS_capget, &header_, saved_) != 0) return;
    __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
    // Both capabilities have numbers below 32, so they lie in the first of the two words. Only the
    // effective set is lowered; the permitted set keeps them, which is what allows the destructor
    // to raise them again.
    lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
    active_ = ::syscall(SYS_capset, &header_, lowered) == 0;
  }
  ~WithoutPermissionOverride() {
    // Restores the saved sets, and only if they were really lowered. This must happen on the same
    // thread, as capabilities belong to a thread.
    if (active_) ::syscall(SYS_capset, &header_, saved_);
  }
  // A copy would restore the capabilities at the end of its own life, while the first guard still
  // counts on them being lowered.
  WithoutPermissionOverride(const WithoutPermissionOverride&) = delete;
  WithoutPermissionOverride& operator=(const WithoutPermissionOverride&) = delete;

 private:
  // Version 3 of the interface spreads the sets over two 32-bit words, hence the arrays of two.
  // The pid 0 means the calling thread.
  __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct saved_[2]{};
  bool active_ = false;
};

TEST_F(NativeUpdate, AFolderTheUserCannotWriteIsRefusedBeforeTheDownload) {
  const std::string release = fake_appimage("new");
  publish("1.0.5", release, release);
  // The folder can still be read and entered, so the running AppImage is found and just the
  // creation of a new file fails.
  ASSERT_EQ(::chmod(dir.c_str(), 0555), 0);
  // Lives outside the guard's block so that it can be judged after the capabilities are back. It
  // starts as a success, so the check below would fail if the install had not replaced it.
  Result<Json> result = Json(nullptr);
  {
    WithoutPermissionOverride guard;
    // The folder really is closed to this thread.
    ASSERT_LT(::open((dir + "/probe").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600), 0);
    ASSERT_EQ(errno, EACCES);
    result = install(env());
  }
  // Done before the result is checked: an ASSERT that ends the test early would otherwise leave
  // TearDown a folder it may not be able to empty.
  ASSERT_EQ(::chmod(dir.c_str(), 0700), 0);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "could not write the new AppImage into the folder " + dir + ": Permission denied");
  // The folder is tried after the feed was read but before the release is fetched, so the user
  // does not wait for a download that cannot be stored.
  EXPECT_EQ(requested(), std::vector<std::string>{"/app-releases/latest.json"});
  expect_untouched();
  EXPECT_FALSE(installing);
}

// The menu entry names the AppImage's path, and the update puts the new
// release at that very path: the entry starts the new release.
TEST_F(NativeUpdate, TheMenuEntryStartsTheUpdatedAppImage) {
  const std::string home = dir + "/home";
  ASSERT_EQ(::mkdir(home.c_str(), 0700), 0);
  auto shortcut = desktop_shortcut::install({appimage, home, desktop_shortcut::icon_png()});
  ASSERT_TRUE(shortcut.ok()) << shortcut.error();
  const std::string entry = home + "/.local/share/applications/tillro.desktop";
  // Kept to show that the update does not rewrite the entry. It goes on working because the path
  // in it stays the same.
  const std::string before = read_whole(entry);

  const std::string release = program_appimage();
  publish("1.0.5", release, release);
  auto result = install(env());
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(read_whole(entry), before);
  EXPECT_EQ(desktop_shortcut::status({appimage, home, desktop_shortcut::icon_png()})->at("installed"), true);

  const std::string marker = dir + "/marker";
  GDesktopAppInfo* info = g_desktop_app_info_new_from_filename(entry.c_str());
  ASSERT_NE(info, nullptr);
  GAppLaunchContext* context = g_app_launch_context_new();
  // Sets the marker variable for the launched program alone, not for the test process.
  g_app_launch_context_setenv(context, "TILLRO_RELEASE_MARKER", marker.c_str());
  GError* e = nullptr;
  GPid pid = 0;
  // Without G_SPAWN_DO_NOT_REAP_CHILD GLib would see to the child itself, and the waitpid() below
  // could not collect its exit status. The callback stores the process id for that wait.
  EXPECT_TRUE(g_desktop_app_info_launch_uris_as_manager(info, nullptr, context, G_SPAWN_DO_NOT_REAP_CHILD, nullptr,
                                                        nullptr, [](GDesktopAppInfo*, GPid p, gpointer out) {
                                                          *static_cast<GPid*>(out) = p;
                                                        },
                                                        &pid, &e))
      << (e ? e->message : "");
  if (e) g_error_free(e);
  g_object_unref(context);
  g_object_unref(info);
  ASSERT_GT(pid, 0);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  // The entry is launched without any files, so the part after the last bar is empty.
  EXPECT_EQ(read_whole(marker), "new release|" + appimage + "|\n");
}

TEST_F(NativeUpdate, AMissingAppImageFileFailsBeforeTheDownload) {
  publish("1.0.5", "new", "new");
  Environment e = env();
  // An empty path passes the check for an AppImage, so the feed is still asked. The install then
  // stops when it cannot open the file whose mode and place the new one would take.
  e.appimage = "";
  auto result = install(e);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "could not read the running AppImage: No such file or directory");
  EXPECT_EQ(requested(), std::vector<std::string>{"/app-releases/latest.json"});
  EXPECT_EQ(restarting_events(), 0);
}

// An update killed mid-download leaves its file beside the AppImage, and the
// next start removes it; but never the file of an update still running
// (here in another process, as in a second window of the app), nor anything
// else that merely looks like one.
TEST_F(NativeUpdate, AStartRemovesWhatAKilledDownloadLeftAndKeepsOneInUse) {
  const std::string release = fake_appimage(std::string(256 * 1024, 'k'));
  const std::size_t received = 64 * 1024;
  // Filled in by hand instead of coming from a feed. The address is never contacted, because the
  // child's fetch function ignores it, but its last part must still match the signed file name.
  Release offer;
  offer.version_text = "1.0.5";
  offer.version = *parse_version("1.0.5");
  offer.url = "https://updates.example/Tillro.AppImage";
  offer.signature = key.sign(release, true, "timestamp:1\tversion:1.0.5\tfile:Tillro.AppImage");

  // Not the updater's: another AppImage's, other names, and a link and a
  // folder under a name it could have made.
  const std::vector<std::string> others = {".Other.AppImage.update-a1B2c3", "Tillro.AppImage.update-a1B2c3",
                                           ".Tillro.AppImage.update-notes", ".Tillro.AppImage.update-a1B2c3.txt"};
  for (const auto& name : others) write_whole(dir + "/" + name, "kept");
  // The link points at the AppImage itself, so the comparison with old_bytes at the end would also
  // show a clean-up that wrote or deleted through it.
  ASSERT_EQ(::symlink(appimage.c_str(), (dir + "/.Tillro.AppImage.update-L1nk00").c_str()), 0);
  ASSERT_EQ(::mkdir((dir + "/.Tillro.AppImage.update-F0lder").c_str(), 0700), 0);
  const std::vector<std::string> kept_names = [&] {
    auto all = others;
    all.push_back(".Tillro.AppImage.update-L1nk00");
    all.push_back(".Tillro.AppImage.update-F0lder");
    // Sorted because downloads() looks names up by binary search, and because the sorted leftovers
    // are compared with this list at the end.
    std::sort(all.begin(), all.end());
    return all;
  }();
  auto downloads = [&] {
    std::vector<std::string> names;
    for (const auto& name : leftovers())
      if (!std::binary_search(kept_names.begin(), kept_names.end(), name)) names.push_back(name);
    return names;
  };

  // The real updater in a child, stopped after its first chunk is written.
  int ready[2];
  // The child writes one byte into this pipe once its first chunk is stored, so the parent need
  // not guess how long that takes.
  ASSERT_EQ(::pipe2(ready, O_CLOEXEC), 0);
  pid_t child = ::fork();
  if (child == 0) {
    UpdaterOptions o;
    o.endpoints = {"https://updates.example/latest.json"};
    o.pubkey = key.public_base64();
    o.current_version = "1.0.4";
    // Announces the full 262368 bytes, delivers 65536 and then sleeps for good, which holds the
    // update in mid-download until the signal comes.
    o.fetch = [&](const std::string&, std::uint64_t, const FetchSink& sink) -> Status {
      sink.on_start(release.size());
      // The child leaves through _exit with a code for each step. A normal exit would run the
      // clean-up that the child inherited from the test process.
      if (!sink.on_chunk({reinterpret_cast<const std::uint8_t*>(release.data()), received})) ::_exit(2);
      char c = 'r';
      if (::write(ready[1], &c, 1) != 1) ::_exit(3);
      for (;;) ::pause();
    };
    auto updater = Updater::create(o);
    // Does not return as long as the fetch function sleeps. If it does return, the child has to
    // end right there instead of running the rest of the test a second time.
    if (updater) (void)updater->download_and_install(offer, appimage, {});
    ::_exit(4);
  }
  ::close(ready[1]);
  // Ends the sleeping child when an ASSERT leaves the test early. Once the test has waited for the
  // child itself, it sets pid to 0, since that number may by then belong to another process.
  struct KillOnExit {
    pid_t pid;
    ~KillOnExit() {
      if (pid > 0 && ::kill(pid, SIGKILL) == 0) ::waitpid(pid, nullptr, 0);
    }
  } killer{child};
  pollfd p{ready[0], POLLIN, 0};
  char c = 0;
  ASSERT_EQ(::poll(&p, 1, 60000), 1);  // the bound only catches a hang
  // If the child ended early, the poll above wakes up too, because the parent closed its own
  // writing end. The read then returns 0 and the test fails here at once.
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  ::close(ready[0]);

  auto in_progress = downloads();
  ASSERT_EQ(in_progress.size(), 1u);
  // The chunk is already in the file and not held in a buffer, so the leftover is a real partial
  // download.
  EXPECT_EQ(std::filesystem::file_size(dir + "/" + in_progress[0]), received);
  // The child is alive at this point, and its file has to survive a clean-up made by another
  // process.
  remove_abandoned_downloads(appimage);
  EXPECT_EQ(downloads(), in_progress) << "the file of a running update was removed";

  ASSERT_EQ(::kill(child, SIGKILL), 0);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  killer.pid = 0;
  // Makes sure the signal ended the child and not one of its own exits, so no code of the updater
  // had a chance to tidy up.
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
  EXPECT_EQ(downloads(), in_progress) << "the kill itself leaves the file";

  // The same call as before with the same file: the one thing that changed is that its owner is
  // gone.
  remove_abandoned_downloads(appimage);
  EXPECT_EQ(downloads(), std::vector<std::string>{});
  auto left = leftovers();
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, kept_names);
  for (const auto& name : others) EXPECT_EQ(read_whole(dir + "/" + name), "kept");
  EXPECT_EQ(read_whole(appimage), old_bytes);
}

}  // namespace native_update_test
}  // namespace tillro::native_update

namespace tillro::native_update {
namespace native_update_test {

// The commands as the page reaches them: tasks off the main thread, the
// program's own configuration.
TEST(NativeUpdateCommands, AnswerThroughTheDispatcher) {
  // The commands read the real environment here, so a test run started from inside an AppImage
  // must not pass its own path on.
  unsetenv("APPIMAGE");
  App app(Context{default_config(), nullptr}, {});
  // Sends one command and blocks until its answer arrives, marking it as success or failure in
  // front of the text so that one comparison covers both.
  auto call = [&](const std::string& cmd) {
    std::mutex mu;
    std::condition_variable cv;
    std::optional<std::string> answer;
    Invocation inv{cmd, Json::object(), "main", nullptr, Responder([&](bool ok, std::string text) {
                     // The answer comes from another thread. Notifying with the lock still held
                     // keeps the waiting side from returning and destroying the condition variable
                     // while it is in use.
                     std::lock_guard lock(mu);
                     answer = (ok ? "ok:" : "err:") + text;
                     cv.notify_all();
                   })};
    EXPECT_TRUE(dispatch(app, inv));
    std::unique_lock lock(mu);
    // The condition is tested before waiting, so an answer that came first is not missed. After
    // ten seconds the call gives up and returns "no answer", which matches none of the
    // expectations.
    cv.wait_for(lock, std::chrono::seconds(10), [&] { return answer.has_value(); });
    return answer.value_or("no answer");
  };
  // The expected text comes from calling the functions directly with the built-in version, so this
  // test fixes the route through the dispatcher and need not change with each release.
  EXPECT_EQ(call("native_update_check"), "ok:" + check(Environment{.current_version = build::kVersion})->dump());
  EXPECT_EQ(call("native_update_download"), "ok:" + download(build::kVersion).dump());
  EXPECT_EQ(call("native_update_install"), "err:This build cannot install a native update.");
}

}  // namespace native_update_test
}  // namespace tillro::native_update

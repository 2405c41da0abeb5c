// save_document and download_document on a temporary home folder, downloads
// against a loopback HTTPS server with the test's own CA.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <thread>

#include "documents/documents.h"
#include "documents/file_names.h"
#include "support/asset_fixtures.h"
#include "support/loopback_server.h"

namespace tillro::documents {
namespace documents_store_test {

using testing::list_dir;
using testing::LoopbackServer;
using testing::read_file;
using testing::Reply;
using testing::SeenRequest;
using testing::TempDir;
using testing::test_pki;

struct Events {
  struct Seen {
    Json payload;
  };
  std::mutex mu;
  std::vector<Seen> seen;
  ProgressSink sink() {
    return [this](const Json& j) {
      std::lock_guard lock(mu);
      seen.push_back({j});
    };
  }
  std::vector<std::string> states() {
    std::vector<std::string> s;
    for (const auto& e : seen) s.push_back(e.payload["state"]);
    return s;
  }
};

std::vector<std::uint8_t> bytes_of(const std::string& s) { return {s.begin(), s.end()}; }

class DocStore : public ::testing::Test {
 protected:
  std::string home() const { return home_.path().string(); }
  std::filesystem::path folder() const { return home_.path() / "tillro"; }
  std::vector<std::string> stored() const { return list_dir(folder()); }
  TempDir home_;
};

TEST_F(DocStore, SaveStoresTheBytesAndAnswersTheResultRecord) {
  Events ev;
  auto r = save_document_in(home(), "Invoice 7.pdf", bytes_of("%PDF-1.4 body"), ev.sink());
  ASSERT_TRUE(r.ok()) << r.error();
  const std::string path = (folder() / "Invoice 7.pdf").string();
  EXPECT_EQ(r->dump(), Json({{"path", path},
                             {"fileName", "Invoice 7.pdf"},
                             {"folder", "~/tillro"},
                             {"platform", "desktop"},
                             {"shared", false}})
                           .dump());
  EXPECT_EQ(read_file(path), "%PDF-1.4 body");
  ASSERT_EQ(ev.seen.size(), 2u);
  EXPECT_EQ(ev.seen[0].payload.dump(),
            R"({"fileName":"Invoice 7.pdf","downloaded":13,"total":13,"percent":100,"state":"downloading"})");
  EXPECT_EQ(ev.seen[1].payload.dump(),
            R"({"fileName":"Invoice 7.pdf","downloaded":13,"total":13,"percent":100,"state":"done"})");
}

TEST_F(DocStore, SavingOneNameAgainNumbersIt) {
  Events ev;
  std::vector<std::string> names;
  for (int i = 1; i <= 3; ++i) {
    auto r = save_document_in(home(), "report.pdf", bytes_of("v" + std::to_string(i)), ev.sink());
    ASSERT_TRUE(r.ok()) << r.error();
    names.push_back((*r)["fileName"]);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"report.pdf", "report (2).pdf", "report (3).pdf"}));
  EXPECT_EQ(read_file(folder() / "report (2).pdf"), "v2");
  // The events carry the requested name, before numbering.
  for (const auto& e : ev.seen) EXPECT_EQ(e.payload["fileName"], "report.pdf");
}

TEST_F(DocStore, AnEmptySaveStoresAnEmptyFileAndAnOversizedOneNothing) {
  Events ev;
  auto r = save_document_in(home(), "  ", {}, ev.sink());
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ((*r)["fileName"], "document");
  EXPECT_EQ(read_file(folder() / "document"), "");
  ASSERT_EQ(ev.seen.size(), 2u);
  EXPECT_EQ(ev.seen[0].payload.dump(),
            R"({"fileName":"document","downloaded":0,"total":0,"percent":null,"state":"downloading"})");
  EXPECT_EQ(ev.seen[1].payload["percent"], 100);

  Events none;
  auto big = save_document_in(home(), "big.bin", bytes_of(std::string(11, 'x')), none.sink(), 10);
  ASSERT_FALSE(big.ok());
  EXPECT_EQ(big.error(), "document is larger than the 200 MB limit");
  EXPECT_TRUE(none.seen.empty());
  EXPECT_EQ(stored(), (std::vector<std::string>{"document"}));
}

// Runs in a child process: a file size limit there makes the write fail.
void save_over_a_file_size_limit(const std::filesystem::path& home) {
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit lim{4096, 4096};
  setrlimit(RLIMIT_FSIZE, &lim);
  Events ev;
  auto r = save_document_in(home.string(), "big.pdf", bytes_of(std::string(10000, 'x')), ev.sink());
  std::string files;
  for (const auto& f : list_dir(home / "tillro")) files += "[" + f + "]";
  std::fprintf(stderr, "result=%s events=%s files=%s\n", r.ok() ? "ok" : r.error().c_str(),
               ev.seen.empty() ? "none" : ev.seen[0].payload.dump().c_str(), files.c_str());
  std::error_code ec;
  std::filesystem::remove_all(home, ec);
  _exit(0);
}

TEST_F(DocStore, AFailedWriteStillReportsItsBytesAndLeavesNothing) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(save_over_a_file_size_limit(home_.path()), ::testing::ExitedWithCode(0),
              "result=could not save document: File too large "
              "events=\\{\"fileName\":\"big.pdf\",\"downloaded\":10000,\"total\":10000,\"percent\":100,"
              "\"state\":\"downloading\"\\} files=\n");
}

TEST_F(DocStore, ParallelSavesOfOneNameGiveDistinctCompleteFiles) {
  constexpr int kSaves = 16;
  std::vector<std::string> bodies, names(kSaves);
  for (int i = 0; i < kSaves; ++i) bodies.push_back(std::string(50000 + i, static_cast<char>('A' + i)));
  std::vector<std::thread> threads;
  for (int i = 0; i < kSaves; ++i)
    threads.emplace_back([&, i] {
      auto r = save_document_in(home(), "report.pdf", bytes_of(bodies[i]), nullptr);
      names[i] = r ? (*r)["fileName"].get<std::string>() : "error: " + r.error();
    });
  for (auto& t : threads) t.join();

  std::set<std::string> distinct(names.begin(), names.end());
  EXPECT_EQ(distinct.size(), static_cast<std::size_t>(kSaves));
  for (int i = 0; i < kSaves; ++i) {
    ASSERT_FALSE(names[i].starts_with("error")) << names[i];
    EXPECT_EQ(read_file(folder() / names[i]), bodies[i]) << names[i];
  }
  EXPECT_EQ(stored().size(), static_cast<std::size_t>(kSaves)) << "no temporary file is left";
}

// Downloads: the policy of a build whose service host is api.tillro.test.
DownloadPolicy test_policy(bool plain_http_loopback = false) {
  DownloadPolicy p;
  p.https_hosts = {"api.tillro.test", "www.api.tillro.test"};
  p.plain_http_loopback = plain_http_loopback;
  p.trust.ca_file = test_pki().ca_file;
  return p;
}

TEST(DocUrls, OnlyTheServiceAndLoopbackHostsAreAllowed) {
  const std::string ok = "";
  const std::string host = "document URL host is not allowed";
  const std::string https = "document URL must use HTTPS";
  struct Case {
    const char* url;
    bool plain;
    std::string expected;
  } cases[] = {
      {"https://api.tillro.test/uploads/a.pdf", false, ok},
      {"https://API.Tillro.TEST/uploads/a.pdf", false, ok},
      {"https://www.api.tillro.test/a.pdf", false, ok},
      {"https://api.tillro.test:8443/a.pdf", false, ok},
      {"http://api.tillro.test/a.pdf", true, https},
      {"ftp://api.tillro.test/a.pdf", false, https},
      {"https://127.0.0.1:9/a.pdf", false, ok},
      {"https://localhost/a.pdf", false, ok},
      {"https://[::1]/a.pdf", false, ok},
      {"https://[0:0:0:0:0:0:0:1]/a.pdf", false, ok},
      {"http://localhost:8080/x", true, ok},
      {"http://[::1]/x", true, ok},
      {"http://127.0.0.1/x", false, https},
      {"http://[::1]/x", false, https},
      {"https://evil.test/a.pdf", false, host},
      {"https://api.tillro.test.evil.test/a.pdf", false, host},
      {"https://evil-api.tillro.test/a.pdf", false, host},
      {"https://wwwapi.tillro.test/a.pdf", false, host},
      {"https://api.tillro.test@evil.test/a.pdf", false, host},
      {"https://127.0.0.1@evil.test/a.pdf", false, host},
      {"https://localhost:443@evil.test/a.pdf", false, host},
      {"https://evil.test/@127.0.0.1/a.pdf", false, host},
      {"https://evil.test#@api.tillro.test", false, host},
      {"https://127.0.0.1.evil.test/a.pdf", false, host},
      {"https://localhost.evil.test/a.pdf", false, host},
      {"https://\xD0\xB0pi.tillro.test/a.pdf", false, host},  // a Cyrillic "a"
      {"https://127.1/a.pdf", false, host},
      {"https://[::ffff:127.0.0.1]/a.pdf", false, host},
      {"https://10.0.0.1/a.pdf", false, host},
      {"file:///etc/passwd", false, host},
  };
  for (const auto& c : cases) {
    auto u = http::parse_url(c.url);
    ASSERT_TRUE(u.ok()) << c.url << ": " << u.error();
    auto st = check_document_url(*u, test_policy(c.plain));
    EXPECT_EQ(st.ok() ? "" : st.error(), c.expected) << c.url;
  }
}

TEST(DocUrls, TheBuildPolicyNamesTheServiceHost) {
  AppConfig config;
  config.service_host = "127.0.0.1:47443";
  config.extra_ca_file = "/x/ca.pem";
  auto p = download_policy(config);
  EXPECT_EQ(p.https_hosts, (std::vector<std::string>{"127.0.0.1", "www.127.0.0.1"}));
  EXPECT_EQ(p.trust.ca_file, "/x/ca.pem");
  config.service_host = "Api.Tillro.Africa";
  EXPECT_EQ(download_policy(config).https_hosts, (std::vector<std::string>{"api.tillro.africa", "www.api.tillro.africa"}));
}

class DocDownload : public DocStore {
 protected:
  Result<Json> download(const std::string& url, std::optional<std::string> name = std::nullopt,
                        DownloadPolicy policy = test_policy()) {
    return download_document_in(home(), url, name, policy, ev.sink());
  }
  // Nothing but the given stored files, and no temporary file.
  void expect_only(const std::vector<std::string>& files) { EXPECT_EQ(stored(), files); }
  LoopbackServer server;
  Events ev;
};

TEST_F(DocDownload, StoresTheBodyWithProgressAndTheShellsHeaders) {
  const std::string body(150000, 'p');
  server.route("/uploads/inv.pdf", [&](const SeenRequest&, Reply& r) { r.send(200, {}, body); });
  auto r = download(server.url("/uploads/inv.pdf"), "Invoice 9.pdf");
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ((*r)["fileName"], "Invoice 9.pdf");
  EXPECT_EQ(read_file(folder() / "Invoice 9.pdf"), body);
  expect_only({"Invoice 9.pdf"});

  auto seen = server.requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].header("User-Agent"), std::string("Tillro/") + build::kVersion);
  EXPECT_EQ(seen[0].header("Cache-Control"), "no-cache");

  ASSERT_GE(ev.seen.size(), 2u);
  EXPECT_EQ(ev.seen.front().payload["state"], "downloading");
  const Json& last_piece = ev.seen[ev.seen.size() - 2].payload;
  EXPECT_EQ(last_piece.dump(),
            R"({"fileName":"Invoice 9.pdf","downloaded":150000,"total":150000,"percent":100,"state":"downloading"})");
  EXPECT_EQ(ev.seen.back().payload.dump(),
            R"({"fileName":"Invoice 9.pdf","downloaded":150000,"total":150000,"percent":100,"state":"done"})");
}

TEST_F(DocDownload, NamesComeFromTheUrlWhenNoneIsGiven) {
  server.route("/files/Q1%20report.pdf", [](const SeenRequest&, Reply& r) { r.send(200, {}, "q1"); });
  server.route("/files/", [](const SeenRequest&, Reply& r) { r.send(200, {}, "index"); });
  auto a = download(server.url("/files/Q1%20report.pdf"));
  ASSERT_TRUE(a.ok()) << a.error();
  EXPECT_EQ((*a)["fileName"], "Q1 report.pdf");
  auto b = download(server.url("/files/"), std::string("   "));
  ASSERT_TRUE(b.ok()) << b.error();
  EXPECT_EQ((*b)["fileName"], "document");
  expect_only({"Q1 report.pdf", "document"});
}

TEST_F(DocDownload, RefusedHostsAndSchemesSendNoRequest) {
  server.route("/a.pdf", [](const SeenRequest&, Reply& r) { r.send(200, {}, "a"); });
  const std::string port = std::to_string(server.port());
  struct Case {
    std::string url;
    std::string expected;
  } cases[] = {
      {"https://127.0.0.1@evil.invalid:" + port + "/a.pdf", "document URL host is not allowed"},
      {"https://api.tillro.test.evil.invalid:" + port + "/a.pdf", "document URL host is not allowed"},
      {"http://127.0.0.1:" + port + "/a.pdf", "document URL must use HTTPS"},
      {"not a url", "invalid document URL: "},
      {"https://[::1/a.pdf", "invalid document URL: "},
  };
  for (const auto& c : cases) {
    auto r = download(c.url);
    ASSERT_FALSE(r.ok()) << c.url;
    EXPECT_TRUE(r.error().starts_with(c.expected)) << c.url << " gave " << r.error();
  }
  EXPECT_TRUE(server.requests().empty());
  EXPECT_TRUE(ev.seen.empty());
  expect_only({});
}

TEST_F(DocDownload, PlainHttpOnLoopbackOnlyWhenThePolicyAllowsIt) {
  LoopbackServer plain(LoopbackServer::Scheme::Http);
  plain.route("/dev.pdf", [](const SeenRequest&, Reply& r) { r.send(200, {}, "dev"); });
  auto refused = download(plain.url("/dev.pdf"));
  EXPECT_EQ(refused.ok() ? "" : refused.error(), "document URL must use HTTPS");
  auto allowed = download(plain.url("/dev.pdf"), std::nullopt, test_policy(true));
  ASSERT_TRUE(allowed.ok()) << allowed.error();
  EXPECT_EQ(read_file(folder() / "dev.pdf"), "dev");
}

TEST_F(DocDownload, FailuresLeaveNoFileBehind) {
  server.route("/announced-big", [](const SeenRequest&, Reply& r) {
    r.send(200, {{"Content-Length", "1001"}}, std::string(1001, 'b'));
  });
  server.route("/limit-exceeded", [](const SeenRequest&, Reply& r) {
    r.write("HTTP/1.1 200 OK\r\nContent-Length: 209715201\r\nConnection: close\r\n\r\n");
  });
  server.route("/unannounced-big", [](const SeenRequest&, Reply& r) { r.send(200, {}, std::string(3000, 'u'), false); });
  server.route("/short", [](const SeenRequest&, Reply& r) { r.send(200, {{"Content-Length", "900"}}, std::string(400, 's')); });
  server.route("/missing", [](const SeenRequest&, Reply& r) { r.send(404, {}, "gone"); });
  server.route("/hop-away", [](const SeenRequest&, Reply& r) {
    r.send(302, {{"Location", "https://evil.invalid/x.pdf"}}, "");
  });
  server.route("/hop-plain", [&](const SeenRequest&, Reply& r) {
    r.send(302, {{"Location", "http://127.0.0.1:" + std::to_string(server.port()) + "/x.pdf"}}, "");
  });

  DownloadPolicy small = test_policy();
  small.limit = 1000;
  DownloadPolicy untrusted = test_policy();
  untrusted.trust.ca_file = test_pki().other_ca_file;
  struct Case {
    std::string path;
    DownloadPolicy policy;
    std::string expected;
  } cases[] = {
      {"/announced-big", small, "document is larger than the 200 MB limit"},
      {"/limit-exceeded", test_policy(), "document is larger than the 200 MB limit"},
      {"/unannounced-big", small, "document is larger than the 200 MB limit"},
      {"/short", test_policy(), "document download was incomplete"},
      {"/missing", test_policy(), "document request failed: HTTP status 404 Error"},
      {"/hop-away", test_policy(), "document request failed: document URL host is not allowed"},
      {"/hop-plain", test_policy(), "document request failed: document URL must use HTTPS"},
      {"/a.pdf", untrusted, "document request failed: "},
  };
  for (const auto& c : cases) {
    auto r = download(server.url(c.path), std::nullopt, c.policy);
    ASSERT_FALSE(r.ok()) << c.path;
    EXPECT_TRUE(r.error().starts_with(c.expected)) << c.path << " gave " << r.error();
    expect_only({});
  }
  for (const auto& e : ev.seen) EXPECT_EQ(e.payload["state"], "downloading") << "no done event after a failure";
}

TEST_F(DocDownload, BodiesUpToTheLimitAndWithoutALengthAreStored) {
  server.route("/exact", [](const SeenRequest&, Reply& r) { r.send(200, {}, std::string(1000, 'e')); });
  server.route("/stream", [](const SeenRequest&, Reply& r) { r.send(200, {}, std::string(700, 'n'), false); });
  DownloadPolicy small = test_policy();
  small.limit = 1000;
  auto exact = download(server.url("/exact"), std::nullopt, small);
  ASSERT_TRUE(exact.ok()) << exact.error();

  ev.seen.clear();
  auto stream = download(server.url("/stream"), std::nullopt, small);
  ASSERT_TRUE(stream.ok()) << stream.error();
  EXPECT_EQ(read_file(folder() / "stream"), std::string(700, 'n'));
  ASSERT_GE(ev.seen.size(), 2u);
  for (std::size_t i = 0; i + 1 < ev.seen.size(); ++i) {
    EXPECT_TRUE(ev.seen[i].payload["total"].is_null());
    EXPECT_TRUE(ev.seen[i].payload["percent"].is_null());
  }
  EXPECT_EQ(ev.seen.back().payload.dump(),
            R"({"fileName":"stream","downloaded":700,"total":700,"percent":100,"state":"done"})");
}

// The server sends one piece at a time and the next only once the download
// has read the clock for the one before, so every piece is read on its own;
// the test's clock says each piece comes 50 ms after the one before.
TEST_F(DocDownload, ProgressIsSentAtMostOncePerIntervalAndAlwaysAtTheEnd) {
  constexpr int kPieces = 12;
  constexpr auto kStep = std::chrono::milliseconds(50);
  std::mutex mu;
  std::condition_variable read;
  int reads = 0;
  const auto start = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
  DownloadPolicy policy = test_policy();
  policy.clock = [&] {
    std::lock_guard lock(mu);
    const auto now = start + kStep * reads++;
    read.notify_all();
    return now;
  };
  server.route("/slow", [&](const SeenRequest&, Reply& r) {
    r.write("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(kPieces * 1000) + "\r\nConnection: close\r\n\r\n");
    for (int i = 0; i < kPieces; ++i) {
      if (!r.write(std::string(1000, 's'))) return;
      std::unique_lock lock(mu);
      // A safety net for a broken download, never a pace.
      if (!read.wait_for(lock, std::chrono::seconds(30), [&] { return reads > i; })) return;
    }
  });
  auto r = download(server.url("/slow"), std::nullopt, policy);
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(reads, kPieces) << "one clock reading per piece";
  std::vector<int> told;
  for (const auto& e : ev.seen)
    if (e.payload["state"] == "downloading") told.push_back(e.payload["downloaded"].get<int>());
  // At 0, 150, 300 and 450 ms (120 ms apart at least), then the last piece at
  // 550 ms, which is always told.
  EXPECT_EQ(told, (std::vector<int>{1000, 4000, 7000, 10000, 12000}));
  EXPECT_EQ(ev.states().back(), "done");
}

}  // namespace documents_store_test
}  // namespace tillro::documents

// The shell's blocking HTTP client against a loopback HTTPS server made in
// the test: trust, headers, streaming, the byte limit, short bodies and
// redirects checked hop by hop.
#include "framework/http.h"

#include <gtest/gtest.h>

#include <thread>

#include "support/loopback_server.h"

namespace tillro {
namespace http_client_test {

using testing::LoopbackServer;
using testing::Reply;
using testing::SeenRequest;
using testing::test_pki;

// A request that trusts the test CA, without which the server's certificate would be refused. The
// other fields keep their defaults, and tests change them on the returned copy.
http::Request get(const LoopbackServer& s, const std::string& path) {
  http::Request r;
  r.url = s.url(path);
  r.trust.ca_file = test_pki().ca_file;
  return r;
}

// Records what a fetch hands to its handlers. The counts and the body are not reset between
// fetches, so a test that compares them exactly needs a fresh object or has to read them before
// the next fetch.
struct Collected {
  std::vector<std::size_t> pieces;
  std::string body;
  int responses = 0;
  // The lambdas hold this, so the object must stay alive and in place until the fetch is over.
  http::Handlers handlers() {
    http::Handlers h;
    h.on_response = [this](const http::Response&) {
      ++responses;
      return ok_status();
    };
    h.on_data = [this](std::span<const std::uint8_t> p) {
      pieces.push_back(p.size());
      body.append(reinterpret_cast<const char*>(p.data()), p.size());
      return ok_status();
    };
    return h;
  }
};

TEST(HttpClient, SendsTheHeadersAndStreamsTheBodyInBoundedPieces) {
  LoopbackServer s;
  const std::string big(200000, 'x');
  s.route("/doc", [&](const SeenRequest&, Reply& r) {
    r.send(200, {{"Content-Type", "application/pdf"}, {"X-Extra", "1"}}, big);
  });
  auto req = get(s, "/doc?x=1");
  req.headers = {{"User-Agent", "Tillro/1.0.4"}, {"Cache-Control", "no-cache"}};
  // This is the upper bound for one on_data piece. 200000 bytes in pieces of at most 65536 need at
  // least 4 calls, since three carry no more than 196608.
  req.read_size = 65536;
  Collected c;
  auto o = http::fetch(req, c.handlers());
  ASSERT_TRUE(o.ok()) << o.message;
  EXPECT_EQ(o.response.status, 200u);
  EXPECT_EQ(o.response.content_length, big.size());
  // The server sent this name as "Content-Type", and it is found by its lower-case form.
  EXPECT_EQ(o.response.header("content-type"), "application/pdf");
  EXPECT_EQ(o.response.header("x-extra"), "1");
  EXPECT_EQ(c.body, big);
  EXPECT_EQ(o.received, big.size());
  EXPECT_EQ(c.responses, 1);
  for (auto n : c.pieces) EXPECT_LE(n, 65536u);
  EXPECT_GE(c.pieces.size(), 4u);

  auto seen = s.requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "GET");
  EXPECT_EQ(seen[0].target, "/doc?x=1");
  EXPECT_EQ(seen[0].header("User-Agent"), "Tillro/1.0.4");
  EXPECT_EQ(seen[0].header("Cache-Control"), "no-cache");
  EXPECT_EQ(seen[0].header("Accept-Encoding"), "") << "bodies are taken as sent, never decoded";
}

TEST(HttpClient, TrustsOnlyTheGivenAuthorityOrTheSystemStore) {
  LoopbackServer s;
  s.route("/a", [](const SeenRequest&, Reply& r) { r.send(200, {}, "ok"); });
  struct Case {
    const char* what;
    std::string ca_file;
    bool ok;
  } cases[] = {
      {"the server's own CA", test_pki().ca_file, true},
      {"the system store, which does not know the test CA", "", false},
      {"another CA", test_pki().other_ca_file, false},
  };
  for (const auto& c : cases) {
    auto req = get(s, "/a");
    req.trust.ca_file = c.ca_file;
    auto o = http::fetch(req);
    EXPECT_EQ(o.ok(), c.ok) << c.what << ": " << o.message;
    if (!c.ok) {
      // A certificate that is not trusted counts as a failed request and has no failure kind of
      // its own.
      EXPECT_EQ(o.failure, http::Failure::Request) << c.what;
    }
  }
  // The certificate names 127.0.0.1 and localhost; the name is checked too.
  auto req = get(s, "/a");
  req.url = "https://localhost:" + std::to_string(s.port()) + "/a";
  EXPECT_TRUE(http::fetch(req).ok());

  auto missing = get(s, "/a");
  missing.trust.ca_file = "/nonexistent/ca.pem";
  auto o = http::fetch(missing);
  EXPECT_EQ(o.failure, http::Failure::Request);
  // An unreadable CA file has to be named in the message, which tells this failure apart from a
  // certificate that was merely refused.
  EXPECT_NE(o.message.find("/nonexistent/ca.pem"), std::string::npos) << o.message;
}

TEST(HttpClient, TheLimitHoldsForTheAnnouncedAndTheReceivedLength) {
  LoopbackServer s;
  s.route("/announced", [](const SeenRequest&, Reply& r) { r.send(200, {{"Content-Length", "101"}}, std::string(101, 'a')); });
  s.route("/unannounced", [](const SeenRequest&, Reply& r) { r.send(200, {}, std::string(5000, 'b'), false); });
  s.route("/exact", [](const SeenRequest&, Reply& r) { r.send(200, {}, std::string(100, 'c'), false); });
  s.route("/plus-length", [](const SeenRequest&, Reply& r) {
    r.send(200, {{"Content-Length", "+10"}}, std::string(10, 'd'), false);
  });
  s.route("/odd-length", [](const SeenRequest&, Reply& r) {
    r.send(200, {{"Content-Length", "1e3"}}, std::string(10, 'd'), false);
  });

  // An announced 101 is over the limit of 100, so the fetch fails before on_response. An
  // unannounced 5000 is only noticed while reading, after on_response has run and up to 100 bytes
  // may have been handed on. Exactly 100 bytes pass, so the limit is inclusive. "+10" is read as
  // 10, while "1e3" is refused before any handler runs.
  struct Case {
    const char* path;
    http::Failure failure;
    int responses;        // on_response calls
    std::uint64_t most;   // the most bytes handed on
  } cases[] = {
      {"/announced", http::Failure::TooLarge, 0, 0},
      {"/unannounced", http::Failure::TooLarge, 1, 100},
      {"/exact", http::Failure::None, 1, 100},
      {"/plus-length", http::Failure::None, 1, 10},
      {"/odd-length", http::Failure::Request, 0, 0},  // no framing can be trusted
  };
  for (const auto& c : cases) {
    auto req = get(s, c.path);
    req.limit = 100;
    // The limit falls inside the second piece: 64 bytes and then 36 make 100. Handing on a full
    // second piece would give 128 and break the bound in the table.
    req.read_size = 64;
    Collected col;
    auto o = http::fetch(req, col.handlers());
    EXPECT_EQ(o.failure, c.failure) << c.path << ": " << o.message;
    EXPECT_EQ(col.responses, c.responses) << c.path;
    EXPECT_LE(col.body.size(), c.most) << c.path;
  }
  auto plus = http::fetch(get(s, "/plus-length"));
  EXPECT_EQ(plus.response.content_length, 10u);
}

TEST(HttpClient, ABodyShorterThanAnnouncedIsIncompleteAndAnErrorStatusFails) {
  LoopbackServer s;
  s.route("/short", [](const SeenRequest&, Reply& r) {
    r.send(200, {{"Content-Length", "1000"}}, std::string(300, 's'));
  });
  s.route("/gone", [](const SeenRequest&, Reply& r) { r.send(404, {}, "no such document"); });
  Collected col;
  auto o = http::fetch(get(s, "/short"), col.handlers());
  EXPECT_EQ(o.failure, http::Failure::Incomplete) << o.message;
  // The 300 bytes that did arrive were handed on before the failure was known. A caller that saves
  // pieces as they come may only treat them as a whole document once the outcome is ok.
  EXPECT_EQ(col.body.size(), 300u);

  auto gone = http::fetch(get(s, "/gone"));
  EXPECT_EQ(gone.failure, http::Failure::Request);
  EXPECT_EQ(gone.message, "HTTP status 404 Error");

  auto req = get(s, "/gone");
  // With this off, a 404 is an ordinary answer: the fetch is ok and the body is delivered, so the
  // caller has to look at the status itself.
  req.fail_on_error_status = false;
  std::string body;
  // An empty on_response is allowed, and the body still reaches on_data.
  auto kept = http::fetch(req, {.on_response = {}, .on_data = [&](std::span<const std::uint8_t> p) {
                                  body.append(reinterpret_cast<const char*>(p.data()), p.size());
                                  return ok_status();
                                }});
  EXPECT_TRUE(kept.ok());
  EXPECT_EQ(kept.response.status, 404u);
  EXPECT_EQ(body, "no such document");
}

TEST(HttpClient, RedirectsAreCheckedHopByHop) {
  LoopbackServer s;
  // One hop uses a relative Location and the next an absolute one, so both forms are covered.
  s.route("/r1", [&](const SeenRequest&, Reply& r) { r.send(302, {{"Location", "/r2"}}, ""); });
  s.route("/r2", [&](const SeenRequest&, Reply& r) { r.send(301, {{"Location", s.url("/final")}}, ""); });
  s.route("/final", [](const SeenRequest&, Reply& r) { r.send(200, {}, "landed"); });
  s.route("/away", [](const SeenRequest&, Reply& r) { r.send(307, {{"Location", "https://elsewhere.invalid/x"}}, ""); });
  s.route("/loop", [](const SeenRequest&, Reply& r) { r.send(302, {{"Location", "/loop"}}, ""); });

  std::vector<std::string> hops;
  auto req = get(s, "/r1");
  // The check gets the resolved address: for the relative "/r2" the host is already 127.0.0.1. It
  // runs for redirect targets and not for the first address, which is why "/r1" is missing from
  // hops.
  req.check_redirect = [&](const http::Url& next) {
    hops.push_back(next.path);
    return next.host == "127.0.0.1" ? ok_status() : Status(err("redirect refused"));
  };
  Collected col;
  auto o = http::fetch(req, col.handlers());
  ASSERT_TRUE(o.ok()) << o.message;
  EXPECT_EQ(col.body, "landed");
  EXPECT_EQ(hops, (std::vector<std::string>{"/r2", "/final"}));
  // The response carries the address that finally answered, not the one that was asked for.
  EXPECT_EQ(o.response.url, s.url("/final"));

  // The request is reused with its check still set, so the redirect to the other host is refused
  // and the check's own text becomes the message.
  req.url = s.url("/away");
  auto refused = http::fetch(req, col.handlers());
  EXPECT_EQ(refused.failure, http::Failure::Request);
  EXPECT_EQ(refused.message, "redirect refused");

  req.url = s.url("/loop");
  // Three redirects may be followed, so the loop is requested four times: once at first and then
  // once for each redirect.
  req.max_redirects = 3;
  auto endless = http::fetch(req);
  EXPECT_EQ(endless.failure, http::Failure::Request);
  EXPECT_EQ(endless.message, "too many redirects");
  // The first chain took 3 requests, the refused redirect 1 and the loop 4. A count of 8 also
  // shows that no request was repeated.
  EXPECT_EQ(s.requests().size(), 3u + 1u + 4u);
}

TEST(HttpClient, AHandlerCanStopTheTransferWithItsOwnText) {
  LoopbackServer s;
  s.route("/doc", [](const SeenRequest&, Reply& r) { r.send(200, {}, std::string(10000, 'z')); });
  int pieces = 0;
  auto o = http::fetch(get(s, "/doc"), {.on_response = {}, .on_data = [&](std::span<const std::uint8_t>) {
                                          ++pieces;
                                          return Status(err("could not save document: disk full"));
                                        }});
  // An error from on_data is reported as Handler, unlike a refused redirect, which is reported as
  // Request. The text is passed on unchanged, and one call shows that no further piece is handed
  // over after the error.
  EXPECT_EQ(o.failure, http::Failure::Handler);
  EXPECT_EQ(o.message, "could not save document: disk full");
  EXPECT_EQ(pieces, 1);
}

TEST(HttpClient, HttpGetReturnsTheBodyOrTheCallersTexts) {
  LoopbackServer s;
  s.route("/manifest.json", [](const SeenRequest& q, Reply& r) {
    // The reply repeats the two request headers in its body, so the returned bytes show what
    // http_get sends by itself.
    r.send(200, {}, q.header("Accept") + "|" + q.header("Cache-Control"));
  });
  s.route("/big", [](const SeenRequest&, Reply& r) { r.send(200, {}, std::string(5000, 'b')); });
  s.route("/missing", [](const SeenRequest&, Reply& r) { r.send(404, {}, ""); });
  const http::Trust trust{test_pki().ca_file};

  auto body = http::http_get(s.url("/manifest.json"), 1000, trust);
  ASSERT_TRUE(body.ok()) << body.error();
  EXPECT_EQ(std::string(body->begin(), body->end()), "*/*|no-cache");

  auto big = http::http_get(s.url("/big"), 4096, trust);
  ASSERT_FALSE(big.ok());
  // The opening words tell the two stages apart: a body over the limit is a response that could
  // not be read, while an error status is a failed request. Only the start is compared, as the
  // cause follows it.
  EXPECT_TRUE(big.error().starts_with("could not read response from " + s.url("/big") + ": ")) << big.error();

  auto missing = http::http_get(s.url("/missing"), 4096, trust);
  ASSERT_FALSE(missing.ok());
  EXPECT_TRUE(missing.error().starts_with("request failed for " + s.url("/missing") + ": ")) << missing.error();

  // Without a trust argument the test CA is unknown. The request fails at the connection, so the
  // body's size, also over the limit, never comes into play.
  auto untrusted = http::http_get(s.url("/big"), 4096);
  ASSERT_FALSE(untrusted.ok());
  EXPECT_TRUE(untrusted.error().starts_with("request failed for ")) << untrusted.error();
}

TEST(HttpClient, CallsOnManyThreadsAtOnceEachGetTheirOwnAnswer) {
  LoopbackServer s;
  s.route("/echo", [](const SeenRequest& q, Reply& r) { r.send(200, {}, q.target); });
  std::vector<std::thread> threads;
  // All eight slots exist before the first thread starts. Each thread writes only its own, so no
  // lock is needed and the vector never grows under them.
  std::vector<std::string> got(8);
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&, i] {
      auto b = http::http_get(s.url("/echo?n=" + std::to_string(i)), 100, {test_pki().ca_file});
      // On failure the error text goes into the slot, so the comparison below prints the reason.
      got[i] = b ? std::string(b->begin(), b->end()) : b.error();
    });
  // The threads use s and got by reference, so they have to be joined before the results are read
  // and before either goes out of scope.
  for (auto& t : threads) t.join();
  for (int i = 0; i < 8; ++i) EXPECT_EQ(got[i], "/echo?n=" + std::to_string(i));
}

}  // namespace http_client_test
}  // namespace tillro

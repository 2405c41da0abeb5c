// The web view trusts the local stand-in's certificate for its one host,
// and nothing else.
#include <gtest/gtest.h>

#include "support/loopback_server.h"
#include "support/window_harness.h"

namespace tillro {
namespace tls_trust_test {

using testing::LoopbackServer;
using testing::production_context;
using testing::test_pki;
using testing::WindowHarness;

// How one navigation ended, as the view's own signals tell it: its page
// committed and finished, it was refused for its certificate, or it failed
// otherwise. Told by events rather than by polling the view's state, which
// can answer for the page before while the new load has not yet started.
struct LoadOutcome {
  bool committed = false;
  bool finished = false;
  bool tls_error = false;
  std::string failure;

  std::string told() const {
    if (tls_error) return "refused for its certificate";
    if (!failure.empty()) return "failed: " + failure;
    return finished ? "loaded" : "did not end";
  }
};

LoadOutcome load(WindowHarness& h, const std::string& url) {
  struct Watch {
    std::string url;
    LoadOutcome outcome;
  } w{url, {}};
  WebKitWebView* view = h.app().webview("main");
  gulong tls = g_signal_connect(view, "load-failed-with-tls-errors",
                                G_CALLBACK(+[](WebKitWebView*, char*, GTlsCertificate*, GTlsCertificateFlags,
                                               gpointer data) -> gboolean {
                                  static_cast<Watch*>(data)->outcome.tls_error = true;
                                  return FALSE;
                                }),
                                &w);
  gulong failed = g_signal_connect(
      view, "load-failed",
      G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent, char* uri, GError* error, gpointer data) -> gboolean {
        auto* w = static_cast<Watch*>(data);
        // The page this navigation replaces may end as cancelled.
        if (uri && w->url == uri && !w->outcome.tls_error &&
            !g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED))
          w->outcome.failure = error && error->message ? error->message : "unknown error";
        return FALSE;
      }),
      &w);
  gulong changed = g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView* v, WebKitLoadEvent event, gpointer data) {
                                      auto* w = static_cast<Watch*>(data);
                                      const char* uri = webkit_web_view_get_uri(v);
                                      if (!uri || w->url != uri) return;
                                      if (event == WEBKIT_LOAD_COMMITTED) w->outcome.committed = true;
                                      if (event == WEBKIT_LOAD_FINISHED && w->outcome.committed) w->outcome.finished = true;
                                    }),
                                    &w);
  webkit_web_view_load_uri(view, url.c_str());
  h.wait_until([&] { return w.outcome.tls_error || !w.outcome.failure.empty() || w.outcome.finished; });
  for (gulong id : {tls, failed, changed}) g_signal_handler_disconnect(view, id);
  return w.outcome;
}

class TlsTrust : public ::testing::Test {
 protected:
  void SetUp() override {
    server.route("/", [](const auto&, auto& reply) {
      reply.send(200, {{"Content-Type", "text/html"}}, "<title>stand-in</title>");
    });
  }
  LoopbackServer server;
};

TEST_F(TlsTrust, TheServiceCertificateIsTrustedForItsHost) {
  Context ctx = production_context();
  ctx.config.trusted_certificate_file = test_pki().cert_file;
  ctx.config.trusted_certificate_host = "127.0.0.1";
  WindowHarness h(std::move(ctx));
  ASSERT_TRUE(h.setup().ok());
  ASSERT_TRUE(h.wait_for_page([](const std::string& u) { return !u.empty(); }));
  auto outcome = load(h, server.url("/"));
  ASSERT_TRUE(outcome.finished && !outcome.tls_error) << "the page " << outcome.told();
  ASSERT_FALSE(server.requests().empty());
  EXPECT_EQ(server.requests().front().target, "/");
  auto title = h.run_js("return document.title");
  ASSERT_TRUE(title.ok());
  EXPECT_EQ(title.value(), "\"stand-in\"");
}

TEST_F(TlsTrust, AnUntrustedCertificateIsRefused) {
  Context ctx = production_context();
  ctx.config.trusted_certificate_file = test_pki().cert_file;
  ctx.config.trusted_certificate_host = "localhost";  // another host than the one served
  WindowHarness h(std::move(ctx));
  ASSERT_TRUE(h.setup().ok());
  ASSERT_TRUE(h.wait_for_page([](const std::string& u) { return !u.empty(); }));
  auto outcome = load(h, server.url("/"));
  EXPECT_TRUE(outcome.tls_error) << "the page " << outcome.told();
  // Refused in the handshake: no request ever reached the server.
  EXPECT_TRUE(server.requests().empty());
}

}  // namespace tls_trust_test
}  // namespace tillro

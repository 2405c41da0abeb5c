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

struct LoadOutcome {
  bool finished = false;
  bool tls_error = false;
};

LoadOutcome load(WindowHarness& h, const std::string& url) {
  LoadOutcome outcome;
  WebKitWebView* view = h.app().webview("main");
  gulong tls = g_signal_connect(view, "load-failed-with-tls-errors",
                                G_CALLBACK(+[](WebKitWebView*, char*, GTlsCertificate*, GTlsCertificateFlags,
                                               gpointer data) -> gboolean {
                                  static_cast<LoadOutcome*>(data)->tls_error = true;
                                  return FALSE;
                                }),
                                &outcome);
  webkit_web_view_load_uri(view, url.c_str());
  h.wait_until([&] { return outcome.tls_error || (!webkit_web_view_is_loading(view) && h.uri() == url); });
  outcome.finished = !outcome.tls_error;
  g_signal_handler_disconnect(view, tls);
  return outcome;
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
  EXPECT_TRUE(outcome.finished);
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
  EXPECT_TRUE(load(h, server.url("/")).tls_error);
}

}  // namespace tls_trust_test
}  // namespace tillro

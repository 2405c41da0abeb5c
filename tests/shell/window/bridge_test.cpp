// The page bridge in a real window: calls by name from the app's own pages,
// the access rules for framework modules, events, and other origins.
#include <gtest/gtest.h>

#include "support/window_harness.h"

namespace tillro {
namespace {

using testing::production_context;
using testing::WindowHarness;

class Bridge : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(h.setup().ok());
    ASSERT_TRUE(h.wait_for_page([](const std::string& u) { return u.starts_with("tillro://localhost/"); }));
  }
  // Calls a command from the page; the result is "ok:<json>" or "err:<text>".
  std::string call(const std::string& cmd, const std::string& args_js = "{}") {
    auto r = h.run_js("return window.__TILLRO_SHELL__.invoke(" + Json(cmd).dump() + ", " + args_js +
                      ").then(v => 'ok:' + JSON.stringify(v), e => 'err:' + e)");
    if (!r.ok()) return "script failed: " + r.error();
    return Json::parse(r.value()).get<std::string>();
  }
  WindowHarness h{production_context()};
};

TEST_F(Bridge, CallsAreAnsweredByNameOrRefusedWithTheExactText) {
  struct Case {
    const char* cmd;
    const char* expected;
  } cases[] = {
      {"no_such_command", "err:Command no_such_command not found"},
      {"Restart_app", "err:Command Restart_app not found"},
      {"plugin:app|version", "ok:\"1.0.4\""},
      {"plugin:app|name", "ok:\"Tillro\""},
      {"plugin:window|title", "ok:\"Tillro\""},
      {"plugin:window|set_size", "err:Command plugin:window|set_size not allowed by ACL"},
      {"plugin:window|close", "err:Command plugin:window|close not allowed by ACL"},
      {"plugin:updater|check", "err:Command plugin:updater|check not allowed by ACL"},
      {"plugin:docshare|print_pdf", "err:Command plugin:docshare|print_pdf not allowed by ACL"},
      {"plugin:native-installer|install_apk", "err:Command plugin:native-installer|install_apk not allowed by ACL"},
  };
  for (const auto& c : cases) EXPECT_EQ(call(c.cmd), c.expected) << c.cmd;
}

TEST_F(Bridge, AFreshInstallReportsTheBaselineRecordWithItsKeysInOrder) {
  EXPECT_EQ(call("asset_status"),
            R"(ok:{"available":true,"shellVersion":"1.0.4","shellApi":1,"activeGeneration":0,)"
            R"("activeLabel":"Bundled baseline","source":"baseline","pendingGeneration":null,"pendingLabel":null,)"
            R"("updateAvailable":false,"fullUpdateRequired":false,"checking":false,)"
            R"("message":"Using the bundled baseline assets."})");
}

TEST_F(Bridge, APageReceivesTheShellEventsItListensTo) {
  auto listening = h.run_js(R"(
    window.received = [];
    await window.__TILLRO_SHELL__.listen('tillro-download-progress', e => window.received.push(e.payload));
    return true)");
  ASSERT_TRUE(listening.ok()) << listening.error();
  h.app().emit("native-update-progress", Json{{"ignored", true}});
  h.app().emit("tillro-download-progress", Json{{"fileName", "a.pdf"}, {"state", "done"}});
  ASSERT_TRUE(h.wait_until([&] {
    auto r = h.run_js("return window.received.length");
    return r.ok() && r.value() == "1";
  }));
  auto got = h.run_js("return JSON.stringify(window.received[0])");
  ASSERT_TRUE(got.ok());
  EXPECT_EQ(Json::parse(got.value()).get<std::string>(), R"({"fileName":"a.pdf","state":"done"})");
}

TEST_F(Bridge, APageCanEmitToListenersThroughTheEventModule) {
  auto r = h.run_js(R"(
    const got = new Promise(resolve => window.__TILLRO_SHELL__.listen('page-note', e => resolve(e.payload)));
    await new Promise(r => setTimeout(r, 50));
    await window.__TILLRO_SHELL__.emit('page-note', { n: 1 });
    return await got)");
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(r.value(), R"({"n":1})");
}

TEST_F(Bridge, APageOfAnotherOriginGetsNoBridgeAndCannotCall) {
  WebKitWebView* view = h.app().webview("main");
  webkit_web_view_load_html(view, "<html><body>elsewhere</body></html>", "https://elsewhere.example/");
  ASSERT_TRUE(h.wait_for_page([](const std::string& u) { return u.starts_with("https://elsewhere.example/"); }));
  auto bridge = h.run_js("return typeof window.__TILLRO_SHELL__");
  ASSERT_TRUE(bridge.ok());
  EXPECT_EQ(bridge.value(), "\"undefined\"");
  // Even a page that reaches the message channel directly is refused.
  auto forged = h.run_js(R"(
    const ch = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.tillro;
    if (!ch) return 'no channel';
    const reply = JSON.parse(await ch.postMessage(JSON.stringify({ t: 'guess', cmd: 'restart_app', args: {} })));
    return reply.ok ? 'accepted' : reply.error)");
  ASSERT_TRUE(forged.ok()) << forged.error();
  EXPECT_TRUE(forged.value() == "\"no channel\"" ||
              forged.value() == "\"Command calls are only accepted from the app's own pages\"")
      << forged.value();
}

}  // namespace
}  // namespace tillro

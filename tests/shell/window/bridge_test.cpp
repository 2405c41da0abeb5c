// The page bridge in a real window: calls by name from the app's own pages,
// the access rules for framework modules, events, other origins, and the
// sub-frames and scripts of the app's page that must never reach the shell.
#include <gtest/gtest.h>

#include "app_version.h"
#include "framework/bridge_script.h"
#include "support/window_harness.h"

namespace tillro {
namespace bridge_test {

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
    std::string expected;
  } cases[] = {
      {"no_such_command", "err:Command no_such_command not found"},
      {"Restart_app", "err:Command Restart_app not found"},
      {"plugin:app|version", "ok:\"" + std::string(build::kVersion) + "\""},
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
            R"(ok:{"available":true,"shellVersion":")" + std::string(build::kVersion) + R"(","shellApi":1,"activeGeneration":0,)"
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
  ASSERT_TRUE(h.poll([&] {
    auto r = h.run_js("return window.received.length");
    return r.ok() && r.value() == "1";
  }));
  auto got = h.run_js("return JSON.stringify(window.received[0])");
  ASSERT_TRUE(got.ok());
  EXPECT_EQ(Json::parse(got.value()).get<std::string>(), R"({"fileName":"a.pdf","state":"done"})");
}

TEST_F(Bridge, APageCanEmitToListenersThroughTheEventModule) {
  auto r = h.run_js(R"(
    let heard;
    const got = new Promise(resolve => { heard = resolve; });
    await window.__TILLRO_SHELL__.listen('page-note', e => heard(e.payload));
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

TEST_F(Bridge, ThePageObjectIsNarrowAndTheChannelIsOutOfThePagesReach) {
  auto r = h.run_js(R"(
    const channel = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.tillro;
    return JSON.stringify({ keys: Object.getOwnPropertyNames(window.__TILLRO_SHELL__).sort(),
                            channel: channel ? 'reachable' : 'none' }))");
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(Json::parse(r.value()).get<std::string>(), R"({"keys":["emit","invoke","listen"],"channel":"none"})");
}

// A script of the page wraps JSON.stringify, JSON.parse and dispatchEvent to
// collect everything a call shows it, then hands all of it to sub-frames that
// try every way they have: a message channel of their own, a page object of
// their own, replaying the collected call events in their own window, and
// (for the sandboxed frame) on the page. The shell's events say whether any
// of it got through: a "probe" event is emitted once by the page, and every
// call that got through would emit it again before the closing "done".
TEST_F(Bridge, ASubFrameOfTheAppPageCannotCallEvenWithEverythingThePageSaw) {
  auto r = h.run_js(R"(
    const seen = [];
    const events = [];
    const stringify = JSON.stringify;
    JSON.stringify = function (...a) {
      const text = stringify.apply(JSON, a);
      if (typeof text === 'string') seen.push(text);
      return text;
    };
    const parse = JSON.parse;
    JSON.parse = function (text, ...rest) {
      if (typeof text === 'string') seen.push(text);
      return parse.call(JSON, text, ...rest);
    };
    const dispatch = EventTarget.prototype.dispatchEvent;
    EventTarget.prototype.dispatchEvent = function (e) {
      if (typeof e.detail === 'string') events.push({ type: e.type, detail: e.detail });
      return dispatch.call(this, e);
    };

    const shell = window.__TILLRO_SHELL__;
    let probes = 0;
    let closed;
    const finished = new Promise(resolve => { closed = resolve; });
    await shell.listen('probe', () => { probes++; });
    await shell.listen('done', () => closed());
    const version = await shell.invoke('plugin:app|version', {});
    await shell.emit('probe', { from: 'page' });

    function frameMain() {
      window.addEventListener('message', async (e) => {
        const results = [];
        const channel = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.tillro;
        results.push(channel ? 'channel' : 'no channel');
        results.push(typeof window.__TILLRO_SHELL__);
        if (channel) {
          for (const text of e.data.seen) {
            try {
              if (JSON.parse(await channel.postMessage(text)).ok) results.push('accepted');
            } catch (err) {}
          }
        }
        for (const ev of e.data.events) {
          window.dispatchEvent(new CustomEvent(ev.type, { detail: ev.detail }));
          if (e.data.reachParent) {
            try {
              parent.dispatchEvent(new CustomEvent(ev.type, { detail: ev.detail }));
              results.push('reached the page');
            } catch (err) {}
          }
        }
        parent.postMessage({ results }, '*');
      });
      parent.postMessage('ready', '*');
    }

    function fromFrame(frame, accept) {
      return new Promise(resolve => window.addEventListener('message', function heard(e) {
        if (e.source !== frame.contentWindow || !accept(e.data)) return;
        window.removeEventListener('message', heard);
        resolve(e.data);
      }));
    }

    async function attackFrom(sandbox, reachParent) {
      const frame = document.createElement('iframe');
      if (sandbox !== null) frame.setAttribute('sandbox', sandbox);
      frame.srcdoc = '<script>(' + frameMain.toString() + ')()<' + '/script>';
      const ready = fromFrame(frame, d => d === 'ready');
      document.body.appendChild(frame);
      await ready;
      const report = fromFrame(frame, d => d && Array.isArray(d.results));
      frame.contentWindow.postMessage({ seen: seen.slice(), events: events.slice(), reachParent }, '*');
      return (await report).results;
    }

    // A frame of the page's own origin may script its parent, as the page
    // itself can; what it must not have is a way of its own.
    const sameOrigin = await attackFrom(null, false);
    const sandboxed = await attackFrom('allow-scripts', true);
    await shell.emit('done', null);
    await finished;
    return stringify({ version, probes, sameOrigin, sandboxed, collected: seen.length + events.length > 0 }))");
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(Json::parse(r.value()).get<std::string>(), R"({"version":")" + std::string(build::kVersion) + R"(","probes":1,"sameOrigin":["no channel","undefined"],)"
                       R"("sandboxed":["no channel","undefined"],"collected":true})");
}

// Only the bridge's own script knows the run's token: a message in the
// bridge's world without it is refused, and one with it but no arguments
// text is no call.
TEST_F(Bridge, TheShellAnswersOnlyMessagesThatCarryTheRunsToken) {
  auto forged = h.run_js(R"(
    const channel = window.webkit.messageHandlers.tillro;
    const reply = JSON.parse(await channel.postMessage(JSON.stringify({ t: 'guess', cmd: 'plugin:app|version', args: '{}' })));
    return reply.ok ? 'accepted' : reply.error)",
                         20000, kBridgeWorld);
  ASSERT_TRUE(forged.ok()) << forged.error();
  EXPECT_EQ(forged.value(), "\"Command calls are only accepted from the app's own pages\"");
}

}  // namespace bridge_test
}  // namespace tillro

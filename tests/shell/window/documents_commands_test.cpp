// save_document and download_document called from the app's own page: the
// arguments as the page sends them, the answer, and the progress events the
// page receives.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/window_harness.h"

namespace tillro {
namespace documents_commands_test {

namespace fs = std::filesystem;
using testing::production_context;
using testing::WindowHarness;

// Calls the two document commands from script in the app's own page and checks what comes back to
// it. The fixture loads the page and subscribes it to progress events, which collect in a page
// array that each call empties first. A test then compares the command's answer, those events and
// the files under the home folder.
class DocCommands : public ::testing::Test {
 protected:
  // The listener goes in only once the app's page has loaded, since a page load discards script
  // state such as window.progress.
  void SetUp() override {
    ASSERT_TRUE(h.setup().ok());
    ASSERT_TRUE(h.wait_for_page([](const std::string& u) { return u.starts_with("tillro://localhost/"); }));
    auto listening = h.run_js(R"(
      window.progress = [];
      await window.__TILLRO_SHELL__.listen('tillro-download-progress', e => window.progress.push(e.payload));
      return true)");
    ASSERT_TRUE(listening.ok()) << listening.error();
  }
  // args_js is pasted in as JavaScript source, so it must be an object literal. Both outcomes of
  // the promise become a string prefixed ok: or err:, and the parse removes the JSON quoting
  // run_js adds.
  std::string call(const std::string& cmd, const std::string& args_js) {
    auto r = h.run_js("window.progress.length = 0; return window.__TILLRO_SHELL__.invoke(" + Json(cmd).dump() + ", " +
                      args_js + ").then(v => 'ok:' + JSON.stringify(v), e => 'err:' + e)");
    if (!r.ok()) return "script failed: " + r.error();
    return Json::parse(r.value()).get<std::string>();
  }
  // Waits up to 5 s for n events. A timeout is not reported here: the shorter list comes back and
  // fails the caller's comparison.
  std::string progress_text(std::size_t n) {
    h.poll([&] {
      auto r = h.run_js("return window.progress.length");
      return r.ok() && std::stoul(r.value()) >= n;
    }, 5000);
    auto r = h.run_js("return JSON.stringify(window.progress)");
    return r.ok() ? Json::parse(r.value()).get<std::string>() : r.error();
  }
  static fs::path folder() { return fs::path(g_getenv("HOME")) / "tillro"; }
  WindowHarness h{production_context()};
};

TEST_F(DocCommands, SaveFromThePageStoresTheBytesAndSendsTheEvents) {
  // The colon and the question mark each become a hyphen in the stored name; bytes 104, 105, 10
  // are "hi" and a newline, hence the 3 in the events.
  std::string answer = call("save_document", "{ fileName: 'Statement: May?.csv', data: [104, 105, 10], mimeType: null }");
  const std::string path = (folder() / "Statement- May-.csv").string();
  EXPECT_EQ(answer, "ok:" + Json({{"path", path},
                                  {"fileName", "Statement- May-.csv"},
                                  {"folder", "~/tillro"},
                                  {"platform", "desktop"},
                                  {"shared", false}})
                                .dump());
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  EXPECT_EQ(bytes.str(), "hi\n");
  EXPECT_EQ(progress_text(2),
            R"([{"fileName":"Statement- May-.csv","downloaded":3,"total":3,"percent":100,"state":"downloading"},)"
            R"({"fileName":"Statement- May-.csv","downloaded":3,"total":3,"percent":100,"state":"done"}])");
}

TEST_F(DocCommands, ArgumentsAreCheckedInOrderBeforeAnythingIsWritten) {
  struct Case {
    const char* cmd;
    const char* args;
    const char* expected;
  } cases[] = {
      {"save_document", "{ data: [1] }", "err:command save_document missing required key fileName"},
      {"save_document", "{ fileName: 'a.pdf' }", "err:command save_document missing required key data"},
      {"save_document", "{ fileName: 'a.pdf', data: [256] }",
       "err:invalid args `data` for command `save_document`: "},
      {"download_document", "{ fileName: 'a.pdf' }", "err:command download_document missing required key url"},
      {"download_document", "{ url: 'https://evil.invalid/a.pdf' }", "err:document URL host is not allowed"},
      {"download_document", "{ url: 'https://127.0.0.1@evil.invalid/a.pdf', fileName: null }",
       "err:document URL host is not allowed"},
  };
  for (const auto& c : cases) {
    std::string got = call(c.cmd, c.args);
    // Only the start must match, as the message about data goes on with details not fixed here.
    EXPECT_EQ(got.rfind(c.expected, 0), 0u) << c.cmd << " " << c.args << " gave " << got;
  }
  EXPECT_FALSE(fs::exists(folder() / "a.pdf"));
}

}  // namespace documents_commands_test
}  // namespace tillro

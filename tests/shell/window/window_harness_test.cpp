// The harness's wait for a page ends only when the load asked for has ended:
// a test that loads a page right after it must never race a load still under
// way, which would cancel one of the two.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/window_harness.h"

namespace tillro {
namespace window_harness_test {

using testing::production_context;
using testing::WindowHarness;

TEST(WindowHarness, WaitForPageEndsOnlyOnceTheLoadAskedForHasFinished) {
  WindowHarness h(production_context());
  // The addresses whose loads the main view has finished, as its own events
  // tell, watched from before its first load.
  std::vector<std::string> finished;
  h.app().on_web_view([&finished](WebKitWebView* view) {
    g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView* v, WebKitLoadEvent event, gpointer data) {
                       const char* uri = webkit_web_view_get_uri(v);
                       if (event == WEBKIT_LOAD_FINISHED && uri)
                         static_cast<std::vector<std::string>*>(data)->push_back(uri);
                     }),
                     &finished);
  });
  ASSERT_TRUE(h.setup().ok());

  const std::string first = "tillro://localhost/native/setup.html";
  const std::string markup = "tillro://localhost/harness-check.html";
  struct Step {
    const char* what;
    std::function<void(WebKitWebView*)> ask;  // nothing: the first page, which setup() asked for
    std::string expected;
  };
  const Step steps[] = {
      {"the first page", nullptr, first},
      {"markup loaded over it", [&](WebKitWebView* v) { webkit_web_view_load_html(v, "<p>check</p>", markup.c_str()); },
       markup},
      {"an address loaded again", [&](WebKitWebView* v) { webkit_web_view_load_uri(v, first.c_str()); }, first},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    if (step.ask) step.ask(h.app().webview("main"));
    const size_t before = step.ask ? finished.size() : 0;
    ASSERT_TRUE(h.wait_for_page([&](const std::string& u) { return u == step.expected; })) << h.uri();
    ASSERT_GT(finished.size(), before) << "the wait ended before the load did";
    EXPECT_EQ(finished.back(), step.expected);
    auto href = h.run_js("return location.href");
    ASSERT_TRUE(href.ok()) << href.error();
    EXPECT_EQ(href.value(), "\"" + step.expected + "\"");
  }
}

}  // namespace window_harness_test
}  // namespace tillro

// New windows and navigation in the real window: a web address asked for in
// a new window opens in the system browser (a launcher of the test's own
// here) and no view is made; any other address opens nowhere (the app's own
// blob: and data: documents are downloads, in page_downloads_test.cpp); a
// page never takes the window off the app, and a web page a link or a form
// asks for opens in the browser instead.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/window_harness.h"

namespace tillro {
namespace navigation_test {

using testing::production_context;
using testing::WindowHarness;

class Navigation : public ::testing::Test {
 protected:
  void SetUp() override {
    h.app().set_uri_launcher([this](const std::string& address) { launched.push_back(address); });
    h.app().on_navigation_refused([this](const std::string& uri) { refused.push_back(uri); });
    ASSERT_TRUE(h.setup().ok());
    ASSERT_TRUE(h.wait_for_page([](const std::string& u) { return u.starts_with("tillro://localhost/"); }));
    start_uri = h.uri();
  }

  std::string js(const std::string& body) {
    auto r = h.run_js(body);
    return r.ok() ? r.value() : "error: " + r.error();
  }
  int web_views() {
    int n = 0;
    GList* all = gtk_window_list_toplevels();
    for (GList* l = all; l; l = l->next) {
      if (!GTK_IS_CONTAINER(l->data)) continue;
      GList* children = gtk_container_get_children(GTK_CONTAINER(l->data));
      for (GList* c = children; c; c = c->next) n += WEBKIT_IS_WEB_VIEW(c->data) ? 1 : 0;
      g_list_free(children);
    }
    g_list_free(all);
    return n;
  }

  std::vector<std::string> launched, refused;
  std::string start_uri;
  WindowHarness h{production_context()};  // last: it goes first, before what its hooks fill
};

TEST_F(Navigation, AWebAddressAskedForInANewWindowOpensInTheBrowserAndNoViewIsMade) {
  EXPECT_EQ(js("return String(window.open('https://example.org/x'))"), "\"null\"");
  EXPECT_EQ(launched, std::vector<std::string>{"https://example.org/x"});

  // A link that opens its photo in a new tab, clicked.
  js("const a = document.createElement('a'); a.href = 'https://example.org/uploads/meter-7.webp';"
     "a.target = '_blank'; a.rel = 'noopener noreferrer'; a.textContent = 'Open the original image';"
     "document.body.append(a); a.click(); return true");
  ASSERT_TRUE(h.wait_until([&] { return launched.size() == 2; }));
  EXPECT_EQ(launched[1], "https://example.org/uploads/meter-7.webp");
  EXPECT_EQ(web_views(), 1);
  EXPECT_EQ(h.uri(), start_uri);
  EXPECT_EQ(refused, std::vector<std::string>{});
}

TEST_F(Navigation, AnyOtherAddressAskedForInANewWindowOpensNowhere) {
  const char* addresses[] = {
      "javascript:document.title='ran'",
      "file:///etc/passwd",
      "tillro://localhost/index.html",
  };
  for (const char* address : addresses) {
    const std::size_t before = refused.size();
    EXPECT_EQ(js("return String(window.open(" + Json(address).dump() + "))"), "\"null\"") << address;
    ASSERT_TRUE(h.wait_until([&] { return refused.size() > before; })) << address;
    EXPECT_EQ(refused.back(), address);
  }
  EXPECT_EQ(launched, std::vector<std::string>{});
  EXPECT_EQ(web_views(), 1);
  EXPECT_EQ(js("return document.title === 'ran'"), "false");
}

TEST_F(Navigation, APageNeverTakesTheWindowOffTheApp) {
  // A link followed or a form sent asks for that page: it opens in the
  // browser; a script moving the page asks for nothing.
  struct Case {
    const char* what;
    const char* script;
    const char* target;
    const char* launched;
  } cases[] = {
      {"location.href", "location.href = 'https://example.org/'; return true", "https://example.org/", nullptr},
      {"a link in the same window",
       "const a = document.createElement('a'); a.href = 'http://example.net/page'; document.body.append(a); a.click();"
       "return true",
       "http://example.net/page", "http://example.net/page"},
      {"a form", R"(
         const f = document.createElement('form'); f.method = 'get'; f.action = 'https://example.org/collect';
         document.body.append(f); f.submit(); return true)",
       "https://example.org/collect?", "https://example.org/collect?"},
  };
  std::vector<std::string> opened;
  for (const auto& c : cases) {
    const std::size_t before = refused.size();
    EXPECT_EQ(js(c.script), "true") << c.what;
    ASSERT_TRUE(h.wait_until([&] { return refused.size() > before; })) << c.what;
    EXPECT_EQ(refused.back(), c.target) << c.what;
    EXPECT_EQ(h.uri(), start_uri) << c.what;
    if (c.launched) opened.push_back(c.launched);
    EXPECT_EQ(launched, opened) << c.what;
  }
  // The page is still there, and may still move within the app.
  js("location.href = '/index.html'; return true");
  EXPECT_TRUE(h.wait_for_page([](const std::string& u) { return u == "tillro://localhost/index.html"; }));
}

}  // namespace navigation_test
}  // namespace tillro

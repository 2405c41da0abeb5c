// Which addresses leave the app: the origin of an address, the web addresses
// that a new window may open in the browser, and the navigations a view of
// the app may make.
#include <gtest/gtest.h>

#include <string>

#include "framework/navigation.h"
#include "framework/url.h"

namespace tillro {
namespace navigation_test {

constexpr const char* kApp = "tillro://localhost";

TEST(Navigation, TheOriginOfAnAddress) {
  struct Case {
    const char* uri;
    const char* origin;
  } cases[] = {
      {"tillro://localhost/index.html?x=1#y", "tillro://localhost"},
      {"https://example.org:8443/a", "https://example.org:8443"},
      {"HTTPS://Example.org/", "https://Example.org"},
      {"file:///etc/passwd", ""},
      {"about:blank", ""},
      {"javascript:alert(1)", ""},
      {"not an address", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(origin_of(c.uri), c.origin) << c.uri;
  EXPECT_EQ(origin_of(nullptr), "");
}

TEST(Navigation, OnlyHttpAndHttpsAddressesWithAHostGoToTheBrowser) {
  struct Case {
    const char* uri;
    const char* address;
  } cases[] = {
      {"https://example.org/x", "https://example.org/x"},
      {"http://example.org/photo.webp?size=2", "http://example.org/photo.webp?size=2"},
      {"HTTPS://example.org/x", "https://example.org/x"},
      {"https:///no-host", ""},
      {"javascript:alert(document.cookie)", ""},
      {"JavaScript://example.org/%0Aalert(1)", ""},
      {"file:///etc/passwd", ""},
      {"data:text/html,<script>alert(1)</script>", ""},
      {"tillro://localhost/index.html", ""},
      {"blob:https://example.org/5c1e", ""},
      {"ftp://example.org/a", ""},
      {"mailto:till@example.org", ""},
      {"/relative/path", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(web_address(c.uri), c.address) << c.uri;
}

TEST(Navigation, AViewOfTheAppStaysOnTheAppUnlessTheShellLoadsAnotherAddress) {
  struct Case {
    const char* target;
    const char* active;
    bool allowed;
  } cases[] = {
      {"tillro://localhost/index.html", "tillro://localhost/native/setup.html", true},
      {"tillro://localhost/4500/auth", nullptr, true},
      {"about:blank", "tillro://localhost/index.html", true},
      {"about:srcdoc", "tillro://localhost/index.html", true},
      {"blob:tillro://localhost/2f1c", "tillro://localhost/index.html", true},
      // A page's own navigation away: the active address is still the page's.
      {"https://example.org/", "tillro://localhost/index.html", false},
      {"http://127.0.0.1:47443/", "tillro://localhost/index.html", false},
      {"file:///etc/passwd", "tillro://localhost/index.html", false},
      {"data:text/html,hello", "tillro://localhost/index.html", false},
      {"blob:https://example.org/2f1c", "tillro://localhost/index.html", false},
      {"tillro://otherhost/index.html", "tillro://localhost/index.html", false},
      {"https://example.org/", nullptr, false},
      // The shell's own load of another address: WebKit shows it as active at once.
      {"https://elsewhere.example/", "https://elsewhere.example/", true},
      // And from a page of another origin, only the app.
      {"https://example.org/next", "https://elsewhere.example/", false},
      {"tillro://localhost/index.html", "https://elsewhere.example/", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(navigation_allowed(c.target, kApp, c.active), c.allowed) << c.target << " from " << (c.active ? c.active : "(none)");
}

}  // namespace navigation_test
}  // namespace tillro

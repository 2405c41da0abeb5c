// Documents the app's page hands over, in the real window against the
// stand-in. The KRA road: from the sidebar, a building's month is generated
// and ~/tillro/<its file name> holds exactly the bytes the stand-in sent,
// with the toast "Saved to ~/tillro". Then links made and clicked in the
// app's page: a blob: link with `download` is stored in ~/tillro under a free
// name with nothing half-written left; a web address asked for in a new
// window or by a plain link reaches the opener (the test's own launcher)
// and nothing else happens; file: and javascript: addresses open nothing.
#include <glib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "support/stand_in_window.h"

namespace tillro {
namespace page_downloads_test {

namespace fs = std::filesystem;
using testing::kPageStore;
using testing::WindowHarness;

std::vector<std::uint8_t> bytes_of(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::set<std::string> names_in(const fs::path& dir) {
  std::set<std::string> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) out.insert(e.path().filename().string());
  return out;
}

// Chooses an option of one of the kit's selects as a mouse would.
std::string choose(const std::string& test_id, const std::string& option) {
  return "const t = document.querySelector('[data-testid=" + test_id + "]');"
         "if (!t) return false;"
         "const o = [...document.querySelectorAll('[role=option]')].find((x) => x.textContent.trim() === " +
         Json(option).dump() +
         ");"
         "if (!o) { t.dispatchEvent(new PointerEvent('pointerdown', { bubbles: true, button: 0, pointerType: 'mouse' })); return false }"
         "o.dispatchEvent(new PointerEvent('pointerup', { bubbles: true, button: 0, pointerType: 'mouse' })); o.click();"
         "return t.textContent.trim() === " +
         Json(option).dump();
}

class PageDownloads : public testing::StandInWindowTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(open("tillro-page-downloads", true, [this](WindowHarness& h) {
      h.app().set_uri_launcher([this](const std::string& address) { launched.push_back(address); });
    }));
    folder = fs::path(g_getenv("HOME")) / "tillro";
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

  std::vector<std::string> launched;
  fs::path folder;
};

TEST_F(PageDownloads, TheKraRoadLeavesTheStandInsWorkbookInTheDocumentsFolder) {
  ASSERT_NO_FATAL_FAILURE(sign_in());
  js("document.querySelector('[data-testid=menu-tile][data-business=\"3\"]').click(); return true");
  ASSERT_EQ(until("const b = document.querySelector('[data-testid=sidebar-entry][data-id=kra] button'); b?.click(); return !!b", true), true);
  ASSERT_EQ(until("return !!document.querySelector('[data-testid=kra-generate]')", true), true);

  // The stand-in's reply, as the page receives it, kept for the comparison.
  ASSERT_EQ(js(std::string(kPageStore) + R"(
    const b = s.business.getBusiness(3); const send = b.GLOBAL_REQUEST;
    b.GLOBAL_REQUEST = (code, body, ok, fail) => send(code, body, (r) => {
      if (code === 114) window.__kra = { name: r.getUtfString('filename'), bytes: Array.from(r.getByteArray('report') ?? []) };
      return ok(r);
    }, fail);
    return true)"), true);

  const std::string year = std::to_string(1900 + [] { std::time_t t = std::time(nullptr); return std::localtime(&t)->tm_year; }());
  ASSERT_EQ(until(choose("kra-building", "Block A"), true), true);
  ASSERT_EQ(until(choose("kra-year", year), true), true);
  ASSERT_EQ(until(choose("kra-month", "January"), true), true);
  ASSERT_EQ(until("const b = document.querySelector('[data-testid=kra-generate]'); return !!b && !b.disabled", true), true);
  watch("saved", "document.querySelector('[data-testid=download-toast]')?.textContent.includes('Saved to ~/tillro')");
  js("document.querySelector('[data-testid=kra-generate]').click(); return true");

  ASSERT_EQ(until("return !!window.__kra", true), true);
  const Json kra = js("return window.__kra");
  const std::string name = kra["name"].get<std::string>();
  const auto want = kra["bytes"].get<std::vector<std::uint8_t>>();
  ASSERT_FALSE(want.empty());
  ASSERT_TRUE(h_->wait_until([&] { return fs::exists(folder / name); }, 30000)) << name;
  EXPECT_EQ(bytes_of(folder / name), want);
  EXPECT_EQ(until(seen("saved"), true), true);
}

TEST_F(PageDownloads, LinksInTheAppsPage) {
  // The app's page itself, where its toast is.
  ASSERT_NO_FATAL_FAILURE(sign_in());
  const std::string start = h_->uri();
  // A blob: link with `download`, clicked twice: two documents under free names.
  const std::string blob_link = R"(
    const a = document.createElement('a');
    a.href = URL.createObjectURL(new Blob(['PK rent of January'], { type: 'application/octet-stream' }));
    a.download = 'Rent Jan.xlsx'; document.body.append(a); a.click(); a.remove(); return true)";
  watch("saved", "document.querySelector('[data-testid=download-toast]')?.textContent.includes('Saved to ~/tillro')");
  js(blob_link);
  ASSERT_TRUE(h_->wait_until([&] { return fs::exists(folder / "Rent Jan.xlsx"); }, 30000));
  EXPECT_EQ(until(seen("saved"), true), true);
  js(blob_link);
  ASSERT_TRUE(h_->wait_until([&] { return fs::exists(folder / "Rent Jan (2).xlsx"); }, 30000));
  const std::string body = "PK rent of January";
  EXPECT_EQ(bytes_of(folder / "Rent Jan.xlsx"), std::vector<std::uint8_t>(body.begin(), body.end()));
  EXPECT_EQ(bytes_of(folder / "Rent Jan (2).xlsx"), std::vector<std::uint8_t>(body.begin(), body.end()));
  ASSERT_TRUE(h_->wait_until([&] {
    for (const auto& n : names_in(folder))
      if (n.ends_with(".part") || n.ends_with(".wkdownload")) return false;
    return true;
  }));
  EXPECT_EQ(h_->uri(), start);

  // Web addresses reach the opener exactly; nothing else moves.
  struct Case {
    const char* what;
    const char* script;
    const char* opened;
  } cases[] = {
      {"target=_blank to https",
       "const a = document.createElement('a'); a.href = 'https://example.org/lease?unit=A4#terms'; a.target = '_blank';"
       "document.body.append(a); a.click(); a.remove(); return true",
       "https://example.org/lease?unit=A4#terms"},
      {"a plain link to https",
       "const a = document.createElement('a'); a.href = 'https://example.org/kra/itax'; document.body.append(a); a.click();"
       "a.remove(); return true",
       "https://example.org/kra/itax"},
  };
  std::vector<std::string> want;
  for (const auto& c : cases) {
    EXPECT_EQ(js(c.script), true) << c.what;
    want.push_back(c.opened);
    ASSERT_TRUE(h_->wait_until([&] { return launched.size() == want.size(); })) << c.what;
    EXPECT_EQ(launched, want) << c.what;
    EXPECT_EQ(web_views(), 1) << c.what;
    EXPECT_EQ(h_->uri(), start) << c.what;
  }

  // file: and javascript: in a new window: nothing opened, nothing navigated, nothing run.
  for (const char* href : {"file:///etc/passwd", "javascript:document.title='ran'"}) {
    js("const a = document.createElement('a'); a.href = " + Json(href).dump() +
       "; a.target = '_blank'; document.body.append(a); a.click(); a.remove(); return true");
  }
  // A last web link shows that the two before it were handled, and handled as nothing.
  js("window.open('https://example.org/last'); return true");
  want.push_back("https://example.org/last");
  ASSERT_TRUE(h_->wait_until([&] { return launched.size() == want.size(); }));
  EXPECT_EQ(launched, want);
  EXPECT_EQ(web_views(), 1);
  EXPECT_EQ(h_->uri(), start);
  EXPECT_EQ(js("return document.title === 'ran'"), false);
}

}  // namespace page_downloads_test
}  // namespace tillro

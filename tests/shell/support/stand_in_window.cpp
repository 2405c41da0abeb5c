#include "support/stand_in_window.h"

#include <glib.h>
#include <unistd.h>

#include "build_config.h"

namespace tillro::testing {

namespace fs = std::filesystem;

int profile_port() {
  const std::string host = tillro::build::kServiceHost;
  return std::stoi(host.substr(host.rfind(':') + 1));
}

// Declares the constants `app` and `s`, so it can appear only once in a snippet's scope.
const char* const kPageStore =
    "const app = document.querySelector('#app')?.__vue_app__;"
    "const s = app?.config.globalProperties.$pinia?._s.get('tlrState');";

std::string receipt_shown_after(const std::string& action) {
  // The observer is in place before the action runs, so the new frame cannot be missed. The
  // `watched` mark makes a later call pass over a frame that an earlier one has already handled.
  return R"(
    const seen = new Promise((resolve) => {
      const watch = new MutationObserver(() => {
        const frame = document.getElementById('velto-receipt-print');
        if (!frame || frame.dataset.watched) return;
        frame.dataset.watched = '1';
        watch.disconnect();
        frame.addEventListener('load', () => {
          const d = frame.contentDocument;
          resolve({
            number: d.getElementById('receipt-number').textContent,
            lines: [...d.querySelectorAll('#product-rows .item-name')].map((e) => e.textContent),
            total: d.getElementById('total-amount').textContent,
          });
        }, { once: true });
      });
      watch.observe(document.body, { childList: true });
    });
)" + action + R"(
    return await seen)";
}

std::string day_text(bool utc) {
  GDateTime* now = utc ? g_date_time_new_now_utc() : g_date_time_new_now_local();
  gchar* text = g_date_time_format(now, "%Y-%m-%d");
  std::string day = text;
  g_free(text);
  g_date_time_unref(now);
  return day;
}

std::string business_store(int id, const std::string& name) {
  // Brings in kPageStore, so two of these in one scope would declare `app` twice.
  return std::string(kPageStore) + "const " + name + " = s?.business.getBusiness(" + std::to_string(id) + ");";
}

std::vector<fs::path> pdfs_in(const fs::path& dir) {
  std::vector<fs::path> out;
  std::error_code ec;
  // With the error code, a missing folder gives an empty list instead of an exception.
  for (const auto& e : fs::directory_iterator(dir, ec))
    if (e.path().extension() == ".pdf") out.push_back(e.path());
  return out;
}

void StandInWindowTest::open(const std::string& name, bool console,
                             const std::function<void(WindowHarness&)>& prepare) {
  // The process id keeps parallel test runs apart; leftovers under the same name are cleared
  // first.
  work_ = fs::path(g_get_tmp_dir()) / (name + "-" + std::to_string(getpid()));
  fs::remove_all(work_);
  fs::create_directories(work_);
  // Returns only once the service is listening, so the page has something to talk to.
  peer_ = std::make_unique<PeerProcess>(PeerOptions{.port = profile_port(), .feed_dir = work_ / "feed", .console = console});
  h_ = std::make_unique<WindowHarness>(production_context());
  if (prepare) prepare(*h_);
  ASSERT_TRUE(h_->setup().ok());
  ASSERT_TRUE(h_->wait_for_page([](const std::string& u) { return u.starts_with("tillro://localhost/"); }));
}

void StandInWindowTest::TearDown() {
  // The window goes before the service it uses, and the folder only after both.
  h_.reset();
  peer_.reset();
  if (!work_.empty()) fs::remove_all(work_);
}

Json StandInWindowTest::js(const std::string& body, int timeout_ms) {
  auto r = h_->run_js("window.dispatchEvent(new Event('velto:activity'));\n" + body, timeout_ms);
  // An error becomes a string value: a comparison then fails showing the reason, and `until`
  // simply polls on, for instance across a page reload.
  if (!r.ok()) return "error: " + r.error();
  return Json::parse(r.value());
}

Json StandInWindowTest::until(const std::string& body, const Json& want, int timeout_ms) {
  Json last;
  // The last value is returned even on timeout, so the caller's assertion can print it.
  h_->poll([&] { return (last = js(body)) == want; }, timeout_ms);
  return last;
}

void StandInWindowTest::watch(const std::string& name, const std::string& condition) {
  // Dumping the name as JSON yields a quoted JavaScript literal; `condition` is pasted in as code.
  const std::string key = Json(name).dump();
  // The flag stays true once set, so something shown only briefly is still noticed. The condition
  // is tested on later changes to the page, not at once, and a reload loses the flag.
  js("window.__seen = window.__seen || {}; window.__seen[" + key + "] = false;" +
     "new MutationObserver(() => { if (" + condition + ") window.__seen[" + key + "] = true; })" +
     ".observe(document.documentElement, { subtree: true, childList: true, characterData: true });" +
     "return true");
}

std::string StandInWindowTest::seen(const std::string& name) {
  return "return window.__seen?.[" + Json(name).dump() + "] === true";
}

void StandInWindowTest::sign_in(const std::string& pin, const std::string& ready) {
  // The first-run page keeps the business code and opens the client.
  js("localStorage.setItem('tillro.businessCode', '4500'); location.replace('/index.html'); return true");
  ASSERT_EQ(until("return !!document.querySelector('[data-testid=pin-form]')", true), true);
  // Clicks one key per character: "12" presses key-1, then key-2.
  js("for (const d of " + Json(pin).dump() + ") document.querySelector(`[data-testid=key-${d}]`).click();"
     "document.querySelector('[data-testid=sign-in-submit]').click(); return true");
  // Signing in reloads the page into the staff shell.
  ASSERT_EQ(until("return !!document.querySelector('[data-testid=staff-shell]')", true), true);
  ASSERT_EQ(until(ready, true), true);
}

bool StandInWindowTest::print_to(const std::string& click, const fs::path& pdf, int timeout_ms) {
  js(click);
  // The file can exist before its content does, hence the size check. A PDF left from an earlier
  // print would pass at once, so the path must be new.
  return h_->wait_until([&] { return fs::exists(pdf) && fs::file_size(pdf) > 0; }, timeout_ms);
}

}  // namespace tillro::testing

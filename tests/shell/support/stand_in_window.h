#pragma once
// A window test against the stand-in service: the stand-in on the port of the
// service host this build names (the page can reach no other), the real
// window on its first page, and the steps every such test takes to drive the
// page and sign in.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/json.h"
#include "support/peer_process.h"
#include "support/window_harness.h"

namespace tillro::testing {

// The port of the service host this build names ("127.0.0.1:47443").
int profile_port();

// The client store of the page as `s`, reached the way developer tools reach it.
extern const char* const kPageStore;

// A script body that runs `action` (statements) and then answers what the
// client's receipt frame showed — {number, lines, total} — read in the
// frame's load, right after the client filled it.
std::string receipt_shown_after(const std::string& action);

// Today as "YYYY-MM-DD", in local time or in UTC, as file names carry it.
std::string day_text(bool utc = false);

// Statements that hold, after kPageStore, the page's store of business `id`
// as `name`: "const shop = s?.business.getBusiness(2);".
std::string business_store(int id, const std::string& name);

// The PDFs directly in `dir` (none when it does not exist).
std::vector<std::filesystem::path> pdfs_in(const std::filesystem::path& dir);

class StandInWindowTest : public ::testing::Test {
 protected:
  // Starts the stand-in (feeds under a fresh temporary folder named `name`)
  // and then the window; `prepare` runs after the application is built and
  // before its setup hook, for state the test puts in.
  void open(const std::string& name, bool console = true,
            const std::function<void(WindowHarness&)>& prepare = {});
  void TearDown() override;

  // Runs a script body in the page; its JSON result, or "error: …". Each
  // script counts as the user's activity, as a person at the window would:
  // the signed-in client signs out after a minute without any.
  Json js(const std::string& body, int timeout_ms = 20000);
  // Waits until the script's result equals `want`; the last result.
  Json until(const std::string& body, const Json& want, int timeout_ms = 30000);
  // Starts keeping whether the script expression `condition` is ever true
  // from now on, checked at each change of the page. A notice that goes again
  // after a few seconds is then still seen by a check that comes late on a
  // busy machine: call before the step that shows it, then
  // `until(seen(name), true)`.
  void watch(const std::string& name, const std::string& condition);
  static std::string seen(const std::string& name);

  // Keeps the demo company's code, types `pin` and waits for the staff shell
  // and then for `ready` to answer true. Call through ASSERT_NO_FATAL_FAILURE.
  void sign_in(const std::string& pin = "2580",
               const std::string& ready = std::string(kPageStore) + "return s?.device.appReady === true");

  // Runs `click` and waits until the print's file is in place; a print is
  // renamed into place once written, so the name appearing means it is whole.
  bool print_to(const std::string& click, const std::filesystem::path& pdf, int timeout_ms = 90000);

  std::filesystem::path work_;
  std::unique_ptr<PeerProcess> peer_;
  std::unique_ptr<WindowHarness> h_;
};

}  // namespace tillro::testing

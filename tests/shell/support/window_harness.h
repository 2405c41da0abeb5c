#pragma once
// Runs the real application in this process, under the display that the test
// runner provides, and lets a test drive its page.
#include <functional>
#include <memory>
#include <string>

#include "framework/app.h"

namespace tillro::testing {

class WindowHarness {
 public:
  // Builds the application exactly as the program does, with `ctx`.
  explicit WindowHarness(Context ctx);
  ~WindowHarness();

  App& app() { return *app_; }
  Builder& builder() { return builder_; }
  Status setup();  // the setup hook, as the loop's ready callback runs it

  // Runs the main loop until `done` holds or the time runs out; `done` is
  // looked at after each event the loop dispatches, so it must be cheap.
  bool wait_until(const std::function<bool()>& done, int timeout_ms = 20000);
  // The same for a check that costs work of its own (a script run in the
  // page): looked at every kPollMs while the loop keeps dispatching, rather
  // than back to back, where it would hold up the page it waits on.
  bool poll(const std::function<bool()>& check, int timeout_ms = 20000);
  static constexpr int kPollMs = 25;
  // Waits until the main view has finished loading a page whose URI passes
  // `accept`, as its load events tell: a load that was asked for but has not
  // yet started (the first page right after setup(), or one a test has just
  // asked for) does not count, so a load the test starts next is the only
  // one under way.
  bool wait_for_page(const std::function<bool(const std::string&)>& accept, int timeout_ms = 20000);
  std::string uri();

  // Runs an async function body in the page's main world (or the script
  // world of that name) and returns the JSON text of its awaited result, or
  // the error message.
  Result<std::string> run_js(const std::string& body, int timeout_ms = 20000, const char* world = nullptr);

 private:
  Builder builder_;
  std::unique_ptr<App> app_;
};

// The production context: this build's configuration and baseline.
Context production_context();

}  // namespace tillro::testing

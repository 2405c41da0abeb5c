#include "support/window_harness.h"

#include <jsc/jsc.h>

#include <chrono>
#include <stdexcept>

#include "framework/owned.h"
#include "lib/run.h"

namespace tillro::testing {

Context production_context() { return Context{default_config(), &baseline_files()}; }

// The test's thread holds the main context for the harness's whole life, as
// the GTK main loop does in the program: work that a task hands to the main
// thread then always runs there, never on the task's own thread while the
// test happens to be between two iterations.
WindowHarness::WindowHarness(Context ctx) : builder_(make_builder()) {
  g_main_context_acquire(nullptr);
  auto built = builder_.build(std::move(ctx), {"tillro"});
  if (!built) {
    g_main_context_release(nullptr);
    throw std::runtime_error("build failed: " + built.error());
  }
  app_ = std::move(built.value());
}

WindowHarness::~WindowHarness() {
  app_.reset();
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  g_main_context_release(nullptr);
}

Status WindowHarness::setup() { return builder_.run_setup(*app_); }

bool WindowHarness::wait_until(const std::function<bool()>& done, int timeout_ms) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    g_main_context_iteration(nullptr, FALSE);
    if (!g_main_context_pending(nullptr)) g_usleep(2000);
  }
  return true;
}

std::string WindowHarness::uri() {
  WebKitWebView* view = app_->webview("main");
  const char* u = view ? webkit_web_view_get_uri(view) : nullptr;
  return u ? u : "";
}

bool WindowHarness::wait_for_page(const std::function<bool(const std::string&)>& accept, int timeout_ms) {
  return wait_until(
      [&] {
        WebKitWebView* view = app_->webview("main");
        return view && !webkit_web_view_is_loading(view) && accept(uri());
      },
      timeout_ms);
}

Result<std::string> WindowHarness::run_js(const std::string& body, int timeout_ms, const char* world) {
  WebKitWebView* view = app_->webview("main");
  if (!view) return err("no main web view");
  struct Outcome {
    bool done = false;
    bool ok = false;
    std::string text;
  } outcome;
  webkit_web_view_call_async_javascript_function(
      view, body.c_str(), -1, nullptr, world, nullptr, nullptr,
      [](GObject* source, GAsyncResult* res, gpointer data) {
        auto* o = static_cast<Outcome*>(data);
        ErrorPtr error;
        GPtr<JSCValue> value(
            webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), res, out_ptr(error)));
        if (!value) {
          o->text = message_of(error, "unknown error");
        } else {
          CharPtr json(jsc_value_is_undefined(value.get()) ? nullptr : jsc_value_to_json(value.get(), 0));
          o->text = json ? json.get() : "null";
          o->ok = true;
        }
        o->done = true;
      },
      &outcome);
  if (!wait_until([&] { return outcome.done; }, timeout_ms)) return err("script timed out");
  if (!outcome.ok) return err(outcome.text);
  return outcome.text;
}

}  // namespace tillro::testing

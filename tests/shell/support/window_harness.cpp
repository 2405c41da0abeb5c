#include "support/window_harness.h"

#include <jsc/jsc.h>

#include <chrono>
#include <stdexcept>

#include "framework/owned.h"
#include "lib/run.h"

namespace tillro::testing {

Context production_context() { return Context{default_config(), &baseline_files()}; }

namespace {

// What a view's load events last told. Its loading flag and its address
// alone cannot tell this: right after a load is asked for, the view already
// answers with the new address while the flag still says idle, until the
// web process reports that the load has started.
struct LoadEvents {
  bool finished = false;     // the last load event was its end
  std::string finished_uri;  // the address the view showed at that end
};

constexpr const char* kLoadEventsKey = "tillro-test-load-events";

void watch_loads(WebKitWebView* view) {
  g_object_set_data_full(G_OBJECT(view), kLoadEventsKey, new LoadEvents,
                         [](gpointer p) { delete static_cast<LoadEvents*>(p); });
  g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView* v, WebKitLoadEvent event, gpointer) {
                     auto* seen = static_cast<LoadEvents*>(g_object_get_data(G_OBJECT(v), kLoadEventsKey));
                     seen->finished = event == WEBKIT_LOAD_FINISHED;
                     const char* uri = webkit_web_view_get_uri(v);
                     seen->finished_uri = seen->finished && uri ? uri : "";
                   }),
                   nullptr);
}

}  // namespace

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
  // Before setup() makes the views, so that no load event of theirs is missed.
  app_->on_web_view(watch_loads);
}

WindowHarness::~WindowHarness() {
  app_.reset();
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  g_main_context_release(nullptr);
}

Status WindowHarness::setup() { return builder_.run_setup(*app_); }

namespace {

// How long the loop may sleep with nothing to dispatch before the condition
// is looked at again: it may hang on something outside the loop (a file
// another process writes).
constexpr guint kWakeMs = 10;

// Dispatches what the main context has ready, or sleeps in it until
// something arrives or kWakeMs pass.
void iterate_or_sleep() {
  GSource* wake = g_timeout_source_new(kWakeMs);
  g_source_set_callback(wake, [](gpointer) { return G_SOURCE_REMOVE; }, nullptr, nullptr);
  g_source_attach(wake, nullptr);
  g_main_context_iteration(nullptr, TRUE);
  g_source_destroy(wake);
  g_source_unref(wake);
}

}  // namespace

bool WindowHarness::wait_until(const std::function<bool()>& done, int timeout_ms) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    iterate_or_sleep();
  }
  return true;
}

bool WindowHarness::poll(const std::function<bool()>& check, int timeout_ms) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    if (check()) return true;
    const auto next = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPollMs);
    if (next > deadline) return check();
    while (std::chrono::steady_clock::now() < next) iterate_or_sleep();
  }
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
        if (!view || webkit_web_view_is_loading(view)) return false;
        const auto* seen = static_cast<const LoadEvents*>(g_object_get_data(G_OBJECT(view), kLoadEventsKey));
        return seen && seen->finished && accept(seen->finished_uri) && accept(uri());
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

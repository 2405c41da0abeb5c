#pragma once
// Our web-view application layer: a builder with plug-ins, one URL scheme
// handler, a setup hook and a command dispatcher, run on the GTK main loop.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "framework/config.h"
#include "framework/embedded.h"
#include "framework/json.h"
#include "framework/owned.h"
#include "framework/result.h"
#include "framework/scheme.h"
#include "framework/state.h"

namespace tillro {

class App;

// Answers one page call exactly once, from any thread; the answer reaches the
// page on the main thread. Answers after the first are ignored.
class Responder {
 public:
  using Sink = std::function<void(bool ok, std::string text)>;  // text: JSON value or error
  explicit Responder(Sink sink);
  void resolve(const Json& value) const;
  void reject(std::string message) const;
  void respond(const Result<Json>& result) const;
  bool answered() const;

 private:
  struct Shared {
    Sink sink;
    std::atomic<bool> done{false};
  };
  std::shared_ptr<Shared> shared_;
};

// One call of a command from a page.
struct Invocation {
  std::string cmd;
  Json args;  // always an object
  std::string window_label;
  WebKitWebView* webview = nullptr;
  Responder responder;
};

using SchemeHandler = std::function<SchemeResponse(App&, const std::string& webview_label, const SchemeRequest&)>;
using SetupHook = std::function<Status(App&)>;
// Returns false when no command of that name exists; when it returns true it
// has taken over answering the invocation.
using Dispatcher = std::function<bool(App&, Invocation&)>;

struct Plugin {
  std::string name;
  std::function<Status(App&)> setup;
};

// What the framework needs to build the application, made once per process.
struct Context {
  AppConfig config;
  const EmbeddedFiles* files = nullptr;
};

class App {
 public:
  App(Context ctx, std::vector<std::string> argv);
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  const AppConfig& config() const { return ctx_.config; }
  const EmbeddedFiles* files() const { return ctx_.files; }
  ManagedState& state() { return state_; }

  // The per-user data folder of this application and the user's home folder.
  std::string app_data_dir() const;
  std::string home_dir() const;

  // Sends an event to every web view whose page listens to it. Safe from any
  // thread; a failure to deliver is ignored.
  void emit(const std::string& event, const Json& payload);
  void emit_to(const std::string& webview_label, const std::string& event, const Json& payload);

  // Runs for every web view the application makes, before its first load,
  // in the order the hooks were added.
  void on_web_view(std::function<void(WebKitWebView*)> hook) { view_hooks_.push_back(std::move(hook)); }

  // Opens a web address in the system browser; a test puts a launcher of
  // its own in place of the browser.
  using UriLauncher = std::function<void(const std::string& address)>;
  void set_uri_launcher(UriLauncher launcher) { launcher_ = std::move(launcher); }
  void open_in_browser(const std::string& address);
  // A navigation or new window a page asked for and did not get; the hooks
  // hear of each, on the main thread.
  void navigation_refused(const std::string& uri);
  void on_navigation_refused(std::function<void(const std::string& uri)> hook) {
    refusal_hooks_.push_back(std::move(hook));
  }

  Status create_window(const WindowConfig& window);
  GtkWindow* window(const std::string& label) const;
  WebKitWebView* webview(const std::string& label) const;
  std::string label_of(WebKitWebView* view) const;
  WebKitWebContext* web_context() const { return web_context_.get(); }

  // Runs work off the main thread; tasks run side by side with no queue.
  void spawn(std::function<void()> task);
  // Runs work on the main thread (at once when already there).
  static void run_on_main(std::function<void()> fn);

  // Runs clean-up, then replaces the process with a new one of the program:
  // $APPIMAGE when set, else the running executable, with the same arguments.
  [[noreturn]] void restart();
  void on_cleanup(std::function<void()> fn) { cleanup_.push_back(std::move(fn)); }

 private:
  friend class Builder;
  friend class PageBridge;

  // Calls from pages, as the page bridge hands them over.
  void handle_invocation(Invocation inv);
  void handle_plugin_command(Invocation& inv);
  Result<Json> event_command(const std::string& cmd, const Invocation& inv);

  // Which events each page listens to; main thread only.
  void subscribe(WebKitWebView* view, const std::string& event);
  void unsubscribe(WebKitWebView* view, const std::string& event);
  void forget_subscriptions(WebKitWebView* view);
  void deliver(WebKitWebView* view, const std::string& event, const Json& payload);

  // The steps of create_window.
  GtkWindow* new_window(const WindowConfig& window) const;
  WebKitWebView* new_web_view(const WindowConfig& window);
  void track(GtkWindow* window, WebKitWebView* view, const std::string& label);

  Context ctx_;
  std::vector<std::string> argv_;
  ManagedState state_;
  GPtr<WebKitWebContext> web_context_;
  Dispatcher dispatcher_;
  std::string bridge_token_;
  std::map<std::string, std::pair<GtkWindow*, WebKitWebView*>> windows_;
  std::map<WebKitWebView*, std::multiset<std::string>> subscriptions_;  // main thread only
  std::vector<std::function<void()>> cleanup_;
  std::vector<std::function<void(WebKitWebView*)>> view_hooks_;
  UriLauncher launcher_;
  std::vector<std::function<void(const std::string&)>> refusal_hooks_;
};

class Builder {
 public:
  Builder& plugin(Plugin p);
  Builder& register_uri_scheme(std::string scheme, SchemeHandler handler);
  Builder& setup(SetupHook hook);
  Builder& invoke_handler(Dispatcher dispatcher);

  // Builds the application (plug-ins set up in order, scheme registered) and
  // returns it without running the setup hook or the loop.
  Result<std::unique_ptr<App>> build(Context ctx, std::vector<std::string> argv = {});
  // The setup hook, as the loop's ready callback runs it.
  Status run_setup(App& app);
  // Builds, runs the setup hook when the loop is ready and runs the loop
  // until the main window closes. A failing setup hook ends the process with
  // "Failed to setup app: " and its text.
  Result<int> run(Context ctx, std::vector<std::string> argv = {});

 private:
  std::vector<Plugin> plugins_;
  std::string scheme_;
  SchemeHandler scheme_handler_;
  SetupHook setup_;
  Dispatcher dispatcher_;
};

}  // namespace tillro

/*
 * Holds the running application together: its labelled windows and web views, the events sent to
 * them, the answers to their commands, and its start and restart. Builder collects plugins, a URI
 * scheme, a setup hook and a dispatcher; run builds an App from them, runs the hook from the main
 * loop and stays in gtk_main. A command enters at handle_invocation and is answered through its
 * Responder. An event passes from emit through run_on_main to the subscribed views, so that the
 * window and subscription maps, which take no lock here, are read on the main thread.
 */
#include "framework/app.h"

#include <glib/gstdio.h>
#include <sodium.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

#include "framework/appimage_env.h"
#include "framework/log.h"
#include "framework/owned.h"
#include "framework/page_bridge.h"

namespace tillro {

// ---- Responder -------------------------------------------------------------

Responder::Responder(Sink sink) : shared_(std::make_shared<Shared>()) { shared_->sink = std::move(sink); }

void Responder::resolve(const Json& value) const {
  // The flag sits in the shared state and exchange sets and reads it in one step, so of two racing
  // answers the first reaches the sink and the later one is dropped silently.
  if (shared_->done.exchange(true)) return;
  shared_->sink(true, value.dump());
}

void Responder::reject(std::string message) const {
  if (shared_->done.exchange(true)) return;
  // The message goes out as plain text, where resolve sends serialized JSON; the sink's first
  // argument tells the two apart.
  shared_->sink(false, std::move(message));
}

void Responder::respond(const Result<Json>& result) const {
  if (result.ok())
    resolve(result.value());
  else
    reject(result.error());
}

bool Responder::answered() const { return shared_->done.load(); }

// ---- App -------------------------------------------------------------------

namespace {

// The 24 random bytes become 48 hex digits, and the 49th char holds the terminator. The App
// constructor draws the token, so build initialises libsodium before making an App.
std::string random_token() {
  unsigned char raw[24];
  randombytes_buf(raw, sizeof raw);
  char hex[sizeof raw * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, raw, sizeof raw);
  return hex;
}

}  // namespace

App::App(Context ctx, std::vector<std::string> argv)
    : ctx_(std::move(ctx)), argv_(std::move(argv)), bridge_token_(random_token()) {}

App::~App() {
  // A window's "destroy" handler erases it from windows_: walk a copy.
  const auto windows = windows_;
  for (const auto& [label, pair] : windows)
    if (pair.first) gtk_widget_destroy(GTK_WIDGET(pair.first));
}

std::string App::app_data_dir() const {
  return std::string(g_get_user_data_dir()) + "/" + ctx_.config.package.identifier;
}

std::string App::home_dir() const {
  const char* home = std::getenv("HOME");
  if (home && *home) return home;
  return g_get_home_dir();
}

// On the thread that owns the default main context the function runs before this returns; from
// another thread it is queued for the running loop. It is boxed on the heap because it may outlive
// the call, and the destroy callback frees it.
void App::run_on_main(std::function<void()> fn) {
  auto* boxed = new std::function<void()>(std::move(fn));
  g_main_context_invoke_full(
      nullptr, G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      boxed, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

// Nothing joins the thread, so whatever the task refers to must live as long as the task, and an
// exception leaving it ends the process.
void App::spawn(std::function<void()> task) {
  std::thread([task = std::move(task)]() mutable {
    task();
  }).detach();
}

GtkWindow* App::window(const std::string& label) const {
  auto it = windows_.find(label);
  return it == windows_.end() ? nullptr : it->second.first;
}

WebKitWebView* App::webview(const std::string& label) const {
  auto it = windows_.find(label);
  return it == windows_.end() ? nullptr : it->second.second;
}

std::string App::label_of(WebKitWebView* view) const {
  for (const auto& [label, pair] : windows_)
    if (pair.second == view) return label;
  // An empty label means the view belongs to no known window; the receipt reader refuses such a
  // view.
  return {};
}

void App::subscribe(WebKitWebView* view, const std::string& event) { subscriptions_[view].insert(event); }

void App::unsubscribe(WebKitWebView* view, const std::string& event) {
  auto it = subscriptions_.find(view);
  if (it == subscriptions_.end()) return;
  auto one = it->second.find(event);
  // Erasing by iterator removes a single entry; erasing by name would drop all equal ones if the
  // collection holds duplicates.
  if (one != it->second.end()) it->second.erase(one);
}

void App::forget_subscriptions(WebKitWebView* view) { subscriptions_.erase(view); }

void App::deliver(WebKitWebView* view, const std::string& event, const Json& payload) {
  auto it = subscriptions_.find(view);
  if (it == subscriptions_.end() || !it->second.contains(event)) return;
  PageBridge::post_event(view, event, payload);
}

void App::emit(const std::string& event, const Json& payload) {
  run_on_main([this, event, payload] {
    for (const auto& [label, pair] : windows_) deliver(pair.second, event, payload);
  });
}

void App::emit_to(const std::string& webview_label, const std::string& event, const Json& payload) {
  // The label is looked up when the closure runs, so a window closed in the meantime is skipped.
  run_on_main([this, webview_label, event, payload] {
    if (auto* view = webview(webview_label)) deliver(view, event, payload);
  });
}

void App::restart() {
  // Cleanup runs first because a successful execv replaces the process without running
  // destructors.
  for (auto& fn : cleanup_) fn();
  std::string exe;
  // Inside an AppImage the running executable lies in a temporary mount, so the image file itself
  // is started again.
  if (const char* appimage = std::getenv("APPIMAGE"); appimage && *appimage) {
    exe = appimage;
  } else {
    exe = "/proc/self/exe";
  }
  std::vector<std::string> args = argv_.empty() ? std::vector<std::string>{exe} : argv_;
  std::vector<char*> cargs;
  // These pointers reach into the strings of args, which must stay unchanged until execv.
  for (auto& a : args) cargs.push_back(a.data());
  cargs.push_back(nullptr);
  // Buffered stdio output would be lost with the old process image.
  std::fflush(nullptr);
  execv(exe.c_str(), cargs.data());
  // Reached only when execv failed, since it does not return on success.
  log::warn("tillro::framework", std::string("restart failed: ") + g_strerror(errno));
  std::_Exit(0);
}

void App::handle_invocation(Invocation inv) {
  if (inv.cmd.starts_with("plugin:")) {
    handle_plugin_command(inv);
    return;
  }
  // A false return means the dispatcher did not take the command; after true, the answer is left
  // to it.
  if (dispatcher_ && dispatcher_(*this, inv)) return;
  inv.responder.reject("Command " + inv.cmd + " not found");
}

// ---- Builder ---------------------------------------------------------------

Builder& Builder::plugin(Plugin p) {
  plugins_.push_back(std::move(p));
  return *this;
}

Builder& Builder::register_uri_scheme(std::string scheme, SchemeHandler handler) {
  // One scheme is kept: a second call replaces the first, whereas plugins add up.
  scheme_ = std::move(scheme);
  scheme_handler_ = std::move(handler);
  return *this;
}

Builder& Builder::setup(SetupHook hook) {
  setup_ = std::move(hook);
  return *this;
}

Builder& Builder::invoke_handler(Dispatcher dispatcher) {
  dispatcher_ = std::move(dispatcher);
  return *this;
}

void register_scheme(App& app, WebKitWebContext* ctx, const std::string& scheme, SchemeHandler handler);  // scheme.cpp

// The local profile's stand-in serves TLS with a certificate of our own CA:
// the web view accepts exactly that certificate, for exactly that host.
Status trust_certificate(App& app) {
  const auto& cfg = app.config();
  if (cfg.trusted_certificate_file.empty() || cfg.trusted_certificate_host.empty()) return ok_status();
  ErrorPtr error;
  GPtr<GTlsCertificate> cert(g_tls_certificate_new_from_file(cfg.trusted_certificate_file.c_str(), out_ptr(error)));
  if (!cert)
    return err("cannot read the service certificate " + cfg.trusted_certificate_file + ": " +
               message_of(error, "unknown error"));
  webkit_web_context_allow_tls_certificate_for_host(app.web_context(), cert.get(),
                                                    cfg.trusted_certificate_host.c_str());
  return ok_status();
}

Result<std::unique_ptr<App>> Builder::build(Context ctx, std::vector<std::string> argv) {
  // A repeated initialisation returns 1, which counts as success; only negative values are
  // failures.
  if (sodium_init() < 0) return err("libsodium could not be initialised");
  if (!gtk_init_check(nullptr, nullptr)) return err("cannot open a display");
  auto app = std::make_unique<App>(std::move(ctx), std::move(argv));

  // Plugins are set up in the order added, before the web context and dispatcher are in place, so
  // their hooks cannot rely on either. The first failure abandons the build.
  for (auto& p : plugins_) {
    if (!p.setup) continue;
    auto st = p.setup(*app);
    if (!st) return err("plugin " + p.name + " failed to initialise: " + st.error());
  }

  std::string data_dir = app->app_data_dir();
  std::string cache_dir = std::string(g_get_user_cache_dir()) + "/" + app->config().package.identifier;
  GPtr<WebKitWebsiteDataManager> data(webkit_website_data_manager_new(
      "base-data-directory", data_dir.c_str(), "base-cache-directory", cache_dir.c_str(), nullptr));
  app->web_context_.reset(webkit_web_context_new_with_website_data_manager(data.get()));
  webkit_web_context_set_cache_model(app->web_context(), WEBKIT_CACHE_MODEL_DOCUMENT_BROWSER);
  appimage::sandbox_pages_in_image(app->web_context());
  if (auto st = trust_certificate(*app); !st) return err(st.error());

  app->dispatcher_ = dispatcher_;
  if (!scheme_.empty()) register_scheme(*app, app->web_context(), scheme_, scheme_handler_);
  return app;
}

Status Builder::run_setup(App& app) {
  if (!setup_) return ok_status();
  return setup_(app);
}

Result<int> Builder::run(Context ctx, std::vector<std::string> argv) {
  auto built = build(std::move(ctx), std::move(argv));
  if (!built) return err(built.error());
  std::unique_ptr<App> app = std::move(built.value());

  // The idle callback receives a pointer to this local, which stays valid because gtk_main runs
  // below in the same frame.
  struct Ready {
    Builder* builder;
    App* app;
  } ready{this, app.get()};
  g_idle_add_full(
      G_PRIORITY_HIGH,
      [](gpointer data) -> gboolean {
        auto* r = static_cast<Ready*>(data);
        auto st = r->builder->run_setup(*r->app);
        if (!st) {
          std::fprintf(stderr, "Failed to setup app: %s\n", st.error().c_str());
          std::fflush(stderr);
          // Leaves at once with status 101, without unwinding out of the GLib callback or running
          // destructors.
          std::_Exit(101);
        }
        return G_SOURCE_REMOVE;
      },
      &ready, nullptr);
  gtk_main();
  return 0;
}

}  // namespace tillro

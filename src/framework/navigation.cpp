#include "framework/navigation.h"

#include "framework/app.h"
#include "framework/appimage_env.h"
#include "framework/log.h"
#include "framework/owned.h"
#include "framework/url.h"

namespace tillro {
namespace {

constexpr const char* kTarget = "tillro::framework::navigation";

// Lower case, or empty when the text has no scheme.
std::string scheme_of(const std::string& uri) {
  const char* scheme = g_uri_peek_scheme(uri.c_str());
  return scheme ? scheme : "";
}

const char* request_uri(WebKitNavigationAction* action) {
  WebKitURIRequest* request = action ? webkit_navigation_action_get_request(action) : nullptr;
  return request ? webkit_uri_request_get_uri(request) : nullptr;
}

// A document of the app's own page: a blob: address of the app's origin, or
// a data: address asked for by a view that shows the app.
bool app_document(const std::string& uri, WebKitWebView* view, const std::string& app_origin) {
  const std::string scheme = scheme_of(uri);
  if (scheme == "blob") return origin_of(uri.substr(scheme.size() + 1).c_str()) == app_origin;
  if (scheme != "data" || !view) return false;
  const char* page = webkit_web_view_get_uri(view);
  return page && origin_of(page) == app_origin;
}

// A new window: a web address goes to the browser, a document of the app's
// page is downloaded (stored in the documents folder), anything else goes
// nowhere.
void new_window_request(App& app, WebKitWebView* view, const char* uri) {
  const std::string text = uri ? uri : "";
  if (view && app_document(text, view, app.config().capability.local_origin)) {
    webkit_web_view_download_uri(view, text.c_str());
    return;
  }
  const std::string address = web_address(text);
  if (address.empty()) {
    app.navigation_refused(text);
    return;
  }
  app.open_in_browser(address);
}

// A link followed or a form sent: what the person asked for.
bool by_the_user(WebKitNavigationAction* action) {
  if (!action) return false;
  const WebKitNavigationType type = webkit_navigation_action_get_navigation_type(action);
  return type == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED || type == WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED;
}

gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer data) {
  auto& app = *static_cast<App*>(data);
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = request_uri(action);
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    new_window_request(app, view, uri);
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  if (uri && navigation_allowed(uri, app.config().capability.local_origin, webkit_web_view_get_uri(view)))
    return FALSE;
  webkit_policy_decision_ignore(decision);
  app.navigation_refused(uri ? uri : "");
  // The window stays on the app; a web page the person asked for opens in the browser.
  if (const std::string address = web_address(uri ? uri : ""); !address.empty() && by_the_user(action))
    app.open_in_browser(address);
  return TRUE;
}

// window.open(): no view is ever made.
GtkWidget* on_create(WebKitWebView* view, WebKitNavigationAction* action, gpointer data) {
  new_window_request(*static_cast<App*>(data), view, request_uri(action));
  return nullptr;
}

}  // namespace

std::string web_address(std::string_view uri) {
  const std::string text(uri);
  UriPtr parsed(g_uri_parse(text.c_str(), G_URI_FLAGS_NONE, nullptr));
  if (!parsed) return {};
  const std::string scheme = g_uri_get_scheme(parsed.get());
  const char* host = g_uri_get_host(parsed.get());
  if ((scheme != "http" && scheme != "https") || !host || !*host) return {};
  return take_string(g_uri_to_string(parsed.get()));
}

bool navigation_allowed(std::string_view target, std::string_view app_origin, const char* active_uri) {
  const std::string text(target);
  if (origin_of(text.c_str()) == app_origin) return true;
  const std::string scheme = scheme_of(text);
  if (scheme == "about") return true;
  if (scheme == "blob" && origin_of(text.substr(scheme.size() + 1).c_str()) == app_origin) return true;
  return active_uri && text == active_uri;
}

void guard_navigation(App& app, WebKitWebView* view) {
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), &app);
  g_signal_connect(view, "create", G_CALLBACK(on_create), &app);
}

void App::open_in_browser(const std::string& address) {
  log::info(kTarget, "opening " + address + " in the browser");
  if (launcher_) {
    launcher_(address);
    return;
  }
  // From the AppImage, the browser gets the host's environment, not the
  // image's libraries and modules.
  GPtr<GAppLaunchContext> context(appimage::new_host_launch_context());
  g_app_info_launch_default_for_uri_async(
      address.c_str(), context.get(), nullptr,
      [](GObject*, GAsyncResult* result, gpointer) {
        ErrorPtr error;
        if (!g_app_info_launch_default_for_uri_finish(result, out_ptr(error)))
          log::warn(kTarget, "the browser could not be opened: " + message_of(error, "unknown error"));
      },
      nullptr);
}

void App::navigation_refused(const std::string& uri) {
  log::info(kTarget, "refused to leave the app for " + (uri.empty() ? std::string("an empty address") : uri));
  for (const auto& hook : refusal_hooks_) hook(uri);
}

}  // namespace tillro

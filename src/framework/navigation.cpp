#include "framework/navigation.h"

#include "framework/app.h"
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

// A new window: a web address goes to the browser, anything else nowhere.
void new_window_request(App& app, const char* uri) {
  const std::string address = web_address(uri ? uri : "");
  if (address.empty()) {
    app.navigation_refused(uri ? uri : "");
    return;
  }
  app.open_in_browser(address);
}

gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer data) {
  auto& app = *static_cast<App*>(data);
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = request_uri(action);
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    new_window_request(app, uri);
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  if (uri && navigation_allowed(uri, app.config().capability.local_origin, webkit_web_view_get_uri(view)))
    return FALSE;
  app.navigation_refused(uri ? uri : "");
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

// window.open(): no view is ever made.
GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction* action, gpointer data) {
  new_window_request(*static_cast<App*>(data), request_uri(action));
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
  g_app_info_launch_default_for_uri_async(
      address.c_str(), nullptr, nullptr,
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

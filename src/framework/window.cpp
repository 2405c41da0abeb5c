// Windows from configuration, each with its web view and page bridge.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <jsc/jsc.h>

#include "framework/app.h"
#include "framework/bridge_script.h"
#include "framework/log.h"

namespace tillro {
namespace {

struct BridgeData {
  App* app;
  std::string label;
  std::string origin;  // "tillro://localhost"
};

// The origin (scheme://host) of a URI, or empty.
std::string origin_of(const char* uri) {
  if (!uri) return {};
  GUri* parsed = g_uri_parse(uri, G_URI_FLAGS_NONE, nullptr);
  if (!parsed) return {};
  std::string out;
  if (const char* scheme = g_uri_get_scheme(parsed)) {
    out = scheme;
    out += "://";
    if (const char* host = g_uri_get_host(parsed)) out += host;
    if (int port = g_uri_get_port(parsed); port > 0) out += ":" + std::to_string(port);
  }
  g_uri_unref(parsed);
  return out;
}

gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer user_data) {
  auto* data = static_cast<BridgeData*>(user_data);
  App& app = *data->app;
  WebKitWebView* view = app.webview(data->label);

  webkit_script_message_reply_ref(reply);
  JSCContext* js = JSC_CONTEXT(g_object_ref(jsc_value_get_context(value)));
  Responder responder([reply, js](bool ok, std::string text) {
    App::run_on_main([reply, js, ok, text = std::move(text)] {
      std::string envelope = ok ? "{\"ok\":true,\"value\":" + text + "}" : Json{{"ok", false}, {"error", text}}.dump();
      JSCValue* result = jsc_value_new_string(js, envelope.c_str());
      webkit_script_message_reply_return_value(reply, result);
      g_object_unref(result);
      g_object_unref(js);
      webkit_script_message_reply_unref(reply);
    });
  });

  // Only pages of the app's own origin that received the bridge (and so know
  // this run's token) may call the shell.
  if (!view || origin_of(webkit_web_view_get_uri(view)) != data->origin || !jsc_value_is_string(value)) {
    responder.reject("Command calls are only accepted from the app's own pages");
    return TRUE;
  }
  char* raw = jsc_value_to_string(value);
  Json message = Json::parse(raw, nullptr, false);
  g_free(raw);
  if (message.is_discarded() || !message.is_object() || !message.contains("t") || message["t"] != app.bridge_token()) {
    responder.reject("Command calls are only accepted from the app's own pages");
    return TRUE;
  }
  if (!message.contains("cmd") || !message["cmd"].is_string()) {
    responder.reject("invalid command call");
    return TRUE;
  }
  Json args = message.contains("args") ? message["args"] : Json::object();
  if (args.is_null()) args = Json::object();
  app.handle_invocation(Invocation{message["cmd"].get<std::string>(), std::move(args), data->label, view,
                                   std::move(responder)});
  return TRUE;
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer user_data) {
  // A new page starts with no listeners of its own.
  if (event == WEBKIT_LOAD_COMMITTED) static_cast<BridgeData*>(user_data)->app->forget_subscriptions(view);
}

GdkRGBA to_gdk(const Rgba& c) { return GdkRGBA{c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0}; }

}  // namespace

Status App::create_window(const WindowConfig& wc) {
  if (windows_.contains(wc.label)) return err("a window labelled '" + wc.label + "' already exists");
  if (!web_context_) return err("the application has no web context");

  GtkWidget* win = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_widget_set_name(win, ("tillro-" + wc.label).c_str());
  gtk_window_set_title(GTK_WINDOW(win), wc.title.c_str());
  gtk_window_set_default_size(GTK_WINDOW(win), wc.width, wc.height);
  gtk_window_set_resizable(GTK_WINDOW(win), wc.resizable);
  gtk_window_set_decorated(GTK_WINDOW(win), wc.decorations);
  gtk_window_set_deletable(GTK_WINDOW(win), wc.closable);
  gtk_window_set_keep_above(GTK_WINDOW(win), wc.always_on_top);
  gtk_window_set_keep_below(GTK_WINDOW(win), wc.always_on_bottom);
  gtk_window_set_skip_taskbar_hint(GTK_WINDOW(win), wc.skip_taskbar);
  gtk_window_set_accept_focus(GTK_WINDOW(win), wc.focusable);
  gtk_window_set_focus_on_map(GTK_WINDOW(win), wc.focus);
  if (wc.visible_on_all_workspaces) gtk_window_stick(GTK_WINDOW(win));
  if (wc.min_width > 0 || wc.min_height > 0) {
    GdkGeometry geometry{};
    geometry.min_width = wc.min_width;
    geometry.min_height = wc.min_height;
    gtk_window_set_geometry_hints(GTK_WINDOW(win), nullptr, &geometry, GDK_HINT_MIN_SIZE);
  }
  if (wc.center) gtk_window_set_position(GTK_WINDOW(win), GTK_WIN_POS_CENTER);
  if (const unsigned char* rgba = window_icon_rgba()) {
    GdkPixbuf* icon = gdk_pixbuf_new_from_data(rgba, GDK_COLORSPACE_RGB, TRUE, 8, 32, 32, 32 * 4, nullptr, nullptr);
    gtk_window_set_icon(GTK_WINDOW(win), icon);
    g_object_unref(icon);
  }

  // The window and the view show the configured colour until the page paints.
  GtkCssProvider* css = gtk_css_provider_new();
  char* rule = g_strdup_printf("#tillro-%s { background-color: rgba(%d,%d,%d,%.3f); }", wc.label.c_str(),
                               wc.background.r, wc.background.g, wc.background.b, wc.background.a / 255.0);
  gtk_css_provider_load_from_data(css, rule, -1, nullptr);
  g_free(rule);
  gtk_style_context_add_provider(gtk_widget_get_style_context(win), GTK_STYLE_PROVIDER(css),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(css);

  WebKitUserContentManager* ucm = webkit_user_content_manager_new();
  // The bridge goes only to content of the capability's local origin.
  const std::string& origin = config().capability.local_origin;
  const std::string pattern = origin + "/*";
  const char* allow[] = {pattern.c_str(), nullptr};
  WebKitUserScript* script =
      webkit_user_script_new(bridge_script(bridge_token_).c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
  webkit_user_content_manager_add_script(ucm, script);
  webkit_user_script_unref(script);
  auto* bridge = new BridgeData{this, wc.label, origin};
  g_signal_connect_data(ucm, "script-message-with-reply-received::tillro", G_CALLBACK(on_message), bridge,
                        [](gpointer p, GClosure*) { delete static_cast<BridgeData*>(p); }, GConnectFlags(0));
  webkit_user_content_manager_register_script_message_handler_with_reply(ucm, "tillro", nullptr);

  GtkWidget* view_widget =
      GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context_, "user-content-manager", ucm, nullptr));
  g_object_unref(ucm);
  WebKitWebView* view = WEBKIT_WEB_VIEW(view_widget);
  GdkRGBA bg = to_gdk(wc.background);
  webkit_web_view_set_background_color(view, &bg);
  WebKitSettings* settings = webkit_web_view_get_settings(view);
  webkit_settings_set_javascript_can_access_clipboard(settings, TRUE);
  webkit_settings_set_enable_media_stream(settings, TRUE);
  webkit_settings_set_enable_developer_extras(settings, TRUE);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), bridge);

  gtk_container_add(GTK_CONTAINER(win), view_widget);
  windows_[wc.label] = {GTK_WINDOW(win), view};
  g_signal_connect(win, "destroy", G_CALLBACK(+[](GtkWidget* w, gpointer self) {
                     auto* app = static_cast<App*>(self);
                     for (auto it = app->windows_.begin(); it != app->windows_.end(); ++it) {
                       if (GTK_WIDGET(it->second.first) == w) {
                         app->forget_subscriptions(it->second.second);
                         app->windows_.erase(it);
                         break;
                       }
                     }
                     if (app->windows_.empty() && gtk_main_level() > 0) gtk_main_quit();
                   }),
                   this);

  if (wc.fullscreen) gtk_window_fullscreen(GTK_WINDOW(win));
  if (wc.maximized) gtk_window_maximize(GTK_WINDOW(win));
  webkit_web_view_load_uri(view, wc.url.c_str());
  if (wc.visible) gtk_widget_show_all(win);
  log::info("tillro::framework", "window '" + wc.label + "' opened on " + wc.url);
  return ok_status();
}

}  // namespace tillro

// Windows from configuration, each with its web view and page bridge.
#include <gdk-pixbuf/gdk-pixbuf.h>

#include "framework/app.h"
#include "framework/log.h"
#include "framework/navigation.h"
#include "framework/permissions.h"
#include "framework/owned.h"
#include "framework/page_bridge.h"

namespace tillro {
namespace {

// Scales channels from 0..255 to GDK's 0..1: 255 becomes 1.0 and 51 becomes 0.2.
GdkRGBA to_gdk(const Rgba& c) { return GdkRGBA{c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0}; }

void set_icon(GtkWindow* win) {
  const unsigned char* rgba = window_icon_rgba();
  if (!rgba) return;
  // The pixbuf uses the pixels in place and has no function to free them, so the buffer must
  // outlive the icon. It must hold 32 rows of 128 bytes, four bytes per pixel, 4096 in all.
  GPtr<GdkPixbuf> icon(
      gdk_pixbuf_new_from_data(rgba, GDK_COLORSPACE_RGB, TRUE, 8, 32, 32, 32 * 4, nullptr, nullptr));
  gtk_window_set_icon(win, icon.get());
}

// The window shows the configured colour until the page paints.
void set_background(GtkWindow* win, const WindowConfig& wc) {
  GPtr<GtkCssProvider> css(gtk_css_provider_new());
  // The selector must match the widget name set in new_window: label "main" gives "#tillro-main"
  // here and "tillro-main" there. The label therefore has to be valid inside a CSS id.
  const std::string rule = take_string(g_strdup_printf("#tillro-%s { background-color: rgba(%d,%d,%d,%.3f); }",
                                                       wc.label.c_str(), wc.background.r, wc.background.g,
                                                       wc.background.b, wc.background.a / 255.0));
  gtk_css_provider_load_from_data(css.get(), rule.c_str(), -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(GTK_WIDGET(win)), GTK_STYLE_PROVIDER(css.get()),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

}  // namespace

GtkWindow* App::new_window(const WindowConfig& wc) const {
  // GTK itself owns a toplevel until it is destroyed, so the returned pointer carries no reference
  // for the caller to release.
  GtkWindow* win = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_widget_set_name(GTK_WIDGET(win), ("tillro-" + wc.label).c_str());
  gtk_window_set_title(win, wc.title.c_str());
  gtk_window_set_default_size(win, wc.width, wc.height);
  gtk_window_set_resizable(win, wc.resizable);
  gtk_window_set_decorated(win, wc.decorations);
  gtk_window_set_deletable(win, wc.closable);
  gtk_window_set_keep_above(win, wc.always_on_top);
  gtk_window_set_keep_below(win, wc.always_on_bottom);
  gtk_window_set_skip_taskbar_hint(win, wc.skip_taskbar);
  gtk_window_set_accept_focus(win, wc.focusable);
  gtk_window_set_focus_on_map(win, wc.focus);
  if (wc.visible_on_all_workspaces) gtk_window_stick(win);
  // One positive side is enough to set the hint; the other is passed as configured.
  if (wc.min_width > 0 || wc.min_height > 0) {
    GdkGeometry geometry{};
    geometry.min_width = wc.min_width;
    geometry.min_height = wc.min_height;
    gtk_window_set_geometry_hints(win, nullptr, &geometry, GDK_HINT_MIN_SIZE);
  }
  if (wc.center) gtk_window_set_position(win, GTK_WIN_POS_CENTER);
  set_icon(win);
  set_background(win, wc);
  return win;
}

WebKitWebView* App::new_web_view(const WindowConfig& wc) {
  GPtr<WebKitUserContentManager> ucm = PageBridge::content_manager(*this, wc.label);
  // The context and the content manager can only be given at construction, hence g_object_new. The
  // new view has a floating reference, which the container takes over in create_window.
  auto* view = WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context_.get(), "user-content-manager", ucm.get(), nullptr));
  // The view too shows the configured colour until the page paints.
  GdkRGBA bg = to_gdk(wc.background);
  webkit_web_view_set_background_color(view, &bg);
  WebKitSettings* settings = webkit_web_view_get_settings(view);
  webkit_settings_set_javascript_can_access_clipboard(settings, TRUE);
  // Lets pages ask for media capture at all; guard_permissions then decides each request.
  webkit_settings_set_enable_media_stream(settings, TRUE);
  webkit_settings_set_enable_developer_extras(settings, TRUE);
  PageBridge::watch(*this, view);
  guard_navigation(*this, view);
  // Connected before the hooks run. Its handler returns TRUE, which ends the signal, so a
  // permission handler connected normally by a hook is not reached.
  guard_permissions(*this, view);
  for (const auto& hook : view_hooks_) hook(view);
  return view;
}

// Known by its label until it is destroyed; the last window closing ends
// the main loop.
void App::track(GtkWindow* win, WebKitWebView* view, const std::string& label) {
  // Assigning would overwrite an entry with the same label; create_window rules that out
  // beforehand.
  windows_[label] = {win, view};
  g_signal_connect(win, "destroy", G_CALLBACK(+[](GtkWidget* w, gpointer self) {
                     auto* app = static_cast<App*>(self);
                     for (auto it = app->windows_.begin(); it != app->windows_.end(); ++it) {
                       if (GTK_WIDGET(it->second.first) == w) {
                         // Must come before the erase, which invalidates `it`; the break then
                         // leaves the loop without touching it again.
                         app->forget_subscriptions(it->second.second);
                         app->windows_.erase(it);
                         break;
                       }
                     }
                     // gtk_main_quit is only valid while a main loop runs, and a window may be
                     // destroyed before one starts.
                     if (app->windows_.empty() && gtk_main_level() > 0) gtk_main_quit();
                   }),
                   this);
}

Status App::create_window(const WindowConfig& wc) {
  // Both checks come before any widget is made, so a failed call leaves nothing to clean up.
  if (windows_.contains(wc.label)) return err("a window labelled '" + wc.label + "' already exists");
  if (!web_context_) return err("the application has no web context");

  GtkWindow* win = new_window(wc);
  WebKitWebView* view = new_web_view(wc);
  gtk_container_add(GTK_CONTAINER(win), GTK_WIDGET(view));
  // Registered before the load begins, so the window can already be found by its label when its
  // page starts making requests.
  track(win, view, wc.label);

  // Asked for before the window is shown, so that it can appear in that state at once.
  if (wc.fullscreen) gtk_window_fullscreen(win);
  if (wc.maximized) gtk_window_maximize(win);
  webkit_web_view_load_uri(view, wc.url.c_str());
  // The view is a child widget and starts hidden, so the whole tree is shown. With `visible` off
  // the page is loaded all the same.
  if (wc.visible) gtk_widget_show_all(GTK_WIDGET(win));
  log::info("tillro::framework", "window '" + wc.label + "' opened on " + wc.url);
  return ok_status();
}

}  // namespace tillro

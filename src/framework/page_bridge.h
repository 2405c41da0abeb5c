#pragma once
// The page bridge, inside the framework: how the app's own pages call the
// shell's commands and hear its events.
//
// The message channel exists only in the bridge's script world
// (kBridgeWorld), whose script runs only in the top frame of pages of the
// app's origin; the page's own world gets a page object that asks that world
// by DOM event. No script of the page, and nothing in any sub-frame, can
// reach the channel or learn the run's token. The shell accepts a call only
// with that token, while the web view shows a page of the app's origin.
#include <webkit2/webkit2.h>

#include <string>

#include "framework/json.h"
#include "framework/owned.h"

namespace tillro {

class App;

class PageBridge {
 public:
  // A content manager that gives the bridge to the pages of the web view of
  // window `label`.
  static GPtr<WebKitUserContentManager> content_manager(App& app, const std::string& label);
  // Keeps the view's event subscriptions to the page that made them.
  static void watch(App& app, WebKitWebView* view);
  // Hands one event to the page shown in `view`.
  static void post_event(WebKitWebView* view, const std::string& event, const Json& payload);

 private:
  static gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                             gpointer user_data);
};

}  // namespace tillro

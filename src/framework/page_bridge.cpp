#include "framework/page_bridge.h"

#include <jsc/jsc.h>

#include <memory>

#include "framework/app.h"
#include "framework/bridge_script.h"
#include "framework/log.h"
#include "framework/url.h"

namespace tillro {
namespace {

constexpr const char* kHandler = "tillro";
constexpr const char* kRefused = "Command calls are only accepted from the app's own pages";

struct BridgeData {
  App* app;
  std::string label;
  std::string origin;  // "tillro://localhost"
};

// A reference that may be copied and dropped on any thread (a command's
// task holds its responder) but is given back on the main thread, where
// WebKit's objects live.
template <class T>
std::shared_ptr<T> main_thread_ref(T* object, void (*unref)(T*)) {
  return std::shared_ptr<T>(object, [unref](T* p) { App::run_on_main([p, unref] { unref(p); }); });
}

// Answers on the main thread, as `{"ok":true,"value":…}` or
// `{"ok":false,"error":"…"}` text; the value is already JSON text. A call
// that is never answered still lets go of its reply, which WebKit then
// answers with nothing.
Responder responder_for(WebKitScriptMessageReply* reply, JSCValue* value) {
  auto held = main_thread_ref(webkit_script_message_reply_ref(reply), webkit_script_message_reply_unref);
  auto js = main_thread_ref(JSC_CONTEXT(g_object_ref(jsc_value_get_context(value))),
                            +[](JSCContext* c) { g_object_unref(c); });
  return Responder([held, js](bool ok, std::string text) {
    App::run_on_main([held, js, ok, text = std::move(text)] {
      std::string envelope = ok ? "{\"ok\":true,\"value\":" + text + "}" : Json{{"ok", false}, {"error", text}}.dump();
      GPtr<JSCValue> result(jsc_value_new_string(js.get(), envelope.c_str()));
      webkit_script_message_reply_return_value(held.get(), result.get());
    });
  });
}

// The call a message carries, when it comes from this run's bridge world:
// {"t": token, "cmd": name, "args": JSON text}.
struct Call {
  std::string cmd;
  Json args;
};
enum class Refusal { None, Stranger, Malformed };

Refusal read_call(JSCValue* value, const std::string& token, Call& call) {
  if (!jsc_value_is_string(value)) return Refusal::Stranger;
  Json message = Json::parse(take_string(jsc_value_to_string(value)), nullptr, false);
  if (message.is_discarded() || !message.is_object() || !message.contains("t") || message["t"] != token)
    return Refusal::Stranger;
  if (!message.contains("cmd") || !message["cmd"].is_string() || !message.contains("args") ||
      !message["args"].is_string())
    return Refusal::Malformed;
  Json args = Json::parse(message["args"].get<std::string>(), nullptr, false);
  if (args.is_discarded()) return Refusal::Malformed;
  call.cmd = message["cmd"].get<std::string>();
  call.args = args.is_null() ? Json::object() : std::move(args);
  return Refusal::None;
}

}  // namespace

GPtr<WebKitUserContentManager> PageBridge::content_manager(App& app, const std::string& label) {
  GPtr<WebKitUserContentManager> ucm(webkit_user_content_manager_new());
  const std::string& origin = app.config().capability.local_origin;
  const std::string pattern = origin + "/*";
  const char* allow[] = {pattern.c_str(), nullptr};
  // The bridge's world first, so that its listener is in place before the
  // page object can send anything.
  const std::string world_script = bridge_world_script(app.bridge_token_);
  g_autoptr(WebKitUserScript) bridge =
      webkit_user_script_new_for_world(world_script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                       WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kBridgeWorld, allow, nullptr);
  webkit_user_content_manager_add_script(ucm.get(), bridge);
  const std::string own_script = page_script();
  g_autoptr(WebKitUserScript) page = webkit_user_script_new(own_script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                            WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
  webkit_user_content_manager_add_script(ucm.get(), page);

  auto* data = new BridgeData{&app, label, origin};
  const std::string signal = std::string("script-message-with-reply-received::") + kHandler;
  g_signal_connect_data(ucm.get(), signal.c_str(), G_CALLBACK(PageBridge::on_message), data,
                        [](gpointer p, GClosure*) { delete static_cast<BridgeData*>(p); }, GConnectFlags(0));
  // The channel exists in the bridge's world alone, never in the page's.
  webkit_user_content_manager_register_script_message_handler_with_reply(ucm.get(), kHandler, kBridgeWorld);
  return ucm;
}

gboolean PageBridge::on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                                         gpointer user_data) {
  auto* data = static_cast<BridgeData*>(user_data);
  App& app = *data->app;
  WebKitWebView* view = app.webview(data->label);
  Responder responder = responder_for(reply, value);

  // The token lives only in the bridge's world of the top frame of the app's
  // pages, so a message that carries it comes from there; the view must
  // still show a page of the app's origin when it arrives.
  Call call;
  const bool app_page = view && origin_of(webkit_web_view_get_uri(view)) == data->origin;
  const Refusal refusal = app_page ? read_call(value, app.bridge_token_, call) : Refusal::Stranger;
  if (refusal == Refusal::Stranger) {
    responder.reject(kRefused);
    return TRUE;
  }
  if (refusal == Refusal::Malformed) {
    responder.reject("invalid command call");
    return TRUE;
  }
  app.handle_invocation(Invocation{std::move(call.cmd), std::move(call.args), data->label, view, std::move(responder)});
  return TRUE;
}

void PageBridge::watch(App& app, WebKitWebView* view) {
  g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView* v, WebKitLoadEvent event, gpointer self) {
                     // A new page starts with no listeners of its own.
                     if (event == WEBKIT_LOAD_COMMITTED) static_cast<App*>(self)->forget_subscriptions(v);
                     // The start benchmark times the app to this line.
                     if (event == WEBKIT_LOAD_FINISHED) log::info("tillro::framework", "page loaded");
                   }),
                   &app);
}

void PageBridge::post_event(WebKitWebView* view, const std::string& event, const Json& payload) {
  Json message = {{"event", event}, {"payload", payload}};
  // The message goes in as a JSON string literal, so no page text can change
  // what the script does.
  const std::string script =
      "window.__tillroDeliver&&window.__tillroDeliver(" + Json(message.dump()).dump() + ")";
  webkit_web_view_evaluate_javascript(view, script.c_str(), static_cast<gssize>(script.size()), kBridgeWorld, nullptr,
                                      nullptr, nullptr, nullptr);
}

}  // namespace tillro

// The app's URL scheme: every request is answered synchronously, on the
// calling (main) thread, with the complete response the handler builds.
#include <libsoup/soup.h>

#include "framework/app.h"
#include "framework/owned.h"

namespace tillro {
namespace {

struct SchemeData {
  App* app;
  SchemeHandler handler;
};

void answer(WebKitURISchemeRequest* request, const SchemeResponse& res) {
  g_autoptr(GBytes) bytes = g_bytes_new(res.body.data(), res.body.size());
  GPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes));
  GPtr<WebKitURISchemeResponse> response(
      webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(res.body.size())));
  webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(res.status), nullptr);
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& [name, value] : res.headers) {
    soup_message_headers_append(headers, name.c_str(), value.c_str());
    if (g_ascii_strcasecmp(name.c_str(), "Content-Type") == 0)
      webkit_uri_scheme_response_set_content_type(response.get(), value.c_str());
  }
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

void on_request(WebKitURISchemeRequest* request, gpointer user_data) {
  auto* data = static_cast<SchemeData*>(user_data);
  SchemeRequest req;
  if (const char* m = webkit_uri_scheme_request_get_http_method(request)) req.method = m;
  if (const char* u = webkit_uri_scheme_request_get_uri(request)) req.uri = u;
  if (const char* p = webkit_uri_scheme_request_get_path(request)) req.path = p;
  if (req.path.empty()) req.path = "/";
  WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
  std::string label = view ? data->app->label_of(view) : std::string();
  answer(request, data->handler ? data->handler(*data->app, label, req)
                                : SchemeResponse{404, {{"Content-Type", "text/plain; charset=utf-8"}}, "Not found"});
}

}  // namespace

void register_scheme(App& app, WebKitWebContext* ctx, const std::string& scheme, SchemeHandler handler) {
  webkit_web_context_register_uri_scheme(ctx, scheme.c_str(), on_request, new SchemeData{&app, std::move(handler)},
                                         [](gpointer p) { delete static_cast<SchemeData*>(p); });
  // Secure and CORS-enabled, so that clipboard, camera, fetch and storage
  // behave as on https. It is deliberately not registered as "local": WebKit
  // then refuses the page's own CORS-mode loads (module scripts, fetch) from
  // the scheme.
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(ctx);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace tillro

#include "framework/http.h"

#include <gio/gio.h>
#include <libsoup/soup.h>

#include <algorithm>
#include <memory>

namespace tillro::http {
namespace {

struct GObjectUnref {
  void operator()(gpointer p) const {
    if (p) g_object_unref(p);
  }
};
template <class T>
using GPtr = std::unique_ptr<T, GObjectUnref>;

struct UriUnref {
  void operator()(GUri* u) const {
    if (u) g_uri_unref(u);
  }
};
using UriPtr = std::unique_ptr<GUri, UriUnref>;

struct ErrorFree {
  void operator()(GError* e) const {
    if (e) g_error_free(e);
  }
};
using ErrorPtr = std::unique_ptr<GError, ErrorFree>;

// The same flags libsoup parses with, so the URL we check is the URL it uses.
constexpr GUriFlags kUriFlags = static_cast<GUriFlags>(SOUP_HTTP_URI_FLAGS);

std::string ascii_lower(std::string s) {
  for (auto& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

bool iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

Url url_of(GUri* uri) {
  Url u;
  const char* scheme = g_uri_get_scheme(uri);
  const char* host = g_uri_get_host(uri);
  const char* path = g_uri_get_path(uri);
  u.scheme = ascii_lower(scheme ? scheme : "");
  u.host = ascii_lower(host ? host : "");
  u.port = g_uri_get_port(uri);
  u.path = path ? path : "";
  u.has_userinfo = g_uri_get_userinfo(uri) != nullptr;
  char* text = g_uri_to_string(uri);
  u.text = text ? text : "";
  g_free(text);
  return u;
}

// Content-Length only when it is plain decimal digits (one leading "+") that
// fit in 64 bits; anything else counts as not announced.
std::optional<std::uint64_t> parse_length(const char* value) {
  if (!value) return std::nullopt;
  std::string_view v(value);
  if (!v.empty() && v.front() == '+') v.remove_prefix(1);
  if (v.empty()) return std::nullopt;
  std::uint64_t n = 0;
  for (char c : v) {
    if (c < '0' || c > '9') return std::nullopt;
    std::uint64_t d = static_cast<std::uint64_t>(c - '0');
    if (n > (std::numeric_limits<std::uint64_t>::max() - d) / 10) return std::nullopt;
    n = n * 10 + d;
  }
  return n;
}

bool is_redirect(unsigned status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

Outcome fail(Outcome o, Failure f, std::string message) {
  o.failure = f;
  o.message = std::move(message);
  return o;
}

// The session lives only for one call, with its own main context pushed as
// the thread's default, so nothing of it reaches the GTK main loop.
class ScopedContext {
 public:
  ScopedContext() : ctx_(g_main_context_new()) { g_main_context_push_thread_default(ctx_); }
  ~ScopedContext() {
    g_main_context_pop_thread_default(ctx_);
    while (g_main_context_iteration(ctx_, FALSE)) {
    }
    g_main_context_unref(ctx_);
  }
  ScopedContext(const ScopedContext&) = delete;
  ScopedContext& operator=(const ScopedContext&) = delete;

 private:
  GMainContext* ctx_;
};

Result<GPtr<SoupSession>> make_session(const Trust& trust) {
  GPtr<SoupSession> session(soup_session_new());
  // Bodies are taken as sent: a transparent decoder would make the byte count
  // disagree with Content-Length.
  soup_session_remove_feature_by_type(session.get(), SOUP_TYPE_CONTENT_DECODER);
  if (!trust.ca_file.empty()) {
    GError* e = nullptr;
    GTlsDatabase* db = g_tls_file_database_new(trust.ca_file.c_str(), &e);
    if (!db) {
      ErrorPtr guard(e);
      return err("could not load the certificate authority " + trust.ca_file + ": " +
                 (e ? e->message : "unknown error"));
    }
    soup_session_set_tls_database(session.get(), db);
    g_object_unref(db);
  }
  return session;
}

Response response_of(SoupMessage* msg, const std::string& url) {
  Response r;
  r.status = soup_message_get_status(msg);
  const char* reason = soup_message_get_reason_phrase(msg);
  r.reason = reason ? reason : "";
  r.url = url;
  SoupMessageHeaders* hs = soup_message_get_response_headers(msg);
  SoupMessageHeadersIter it;
  soup_message_headers_iter_init(&it, hs);
  const char* name = nullptr;
  const char* value = nullptr;
  const char* length = nullptr;
  while (soup_message_headers_iter_next(&it, &name, &value)) {
    r.headers.push_back({name, value});
    if (!length && iequals(name, "Content-Length")) length = value;
  }
  r.content_length = parse_length(length);
  return r;
}

}  // namespace

std::optional<std::string> Response::header(std::string_view name) const {
  for (const auto& h : headers)
    if (iequals(h.name, name)) return h.value;
  return std::nullopt;
}

Result<Url> parse_url(const std::string& text) {
  GError* e = nullptr;
  UriPtr uri(g_uri_parse(text.c_str(), kUriFlags, &e));
  if (!uri) {
    ErrorPtr guard(e);
    return err(e ? e->message : "invalid URL");
  }
  return url_of(uri.get());
}

Outcome fetch(const Request& request, const Handlers& handlers) {
  Outcome out;
  ScopedContext scope;
  auto session = make_session(request.trust);
  if (!session) return fail(std::move(out), Failure::Request, session.error());

  GError* e = nullptr;
  UriPtr uri(g_uri_parse(request.url.c_str(), kUriFlags, &e));
  if (!uri) {
    ErrorPtr guard(e);
    return fail(std::move(out), Failure::Request, std::string("invalid URL: ") + (e ? e->message : ""));
  }

  GPtr<SoupMessage> msg;
  GPtr<GInputStream> body;
  std::string current;
  for (int hop = 0;; ++hop) {
    Url u = url_of(uri.get());
    if ((u.scheme != "http" && u.scheme != "https") || u.host.empty())
      return fail(std::move(out), Failure::Request, "unsupported URL " + u.text);
    current = u.text;
    msg.reset(soup_message_new_from_uri(SOUP_METHOD_GET, uri.get()));
    soup_message_add_flags(msg.get(), SOUP_MESSAGE_NO_REDIRECT);
    SoupMessageHeaders* req = soup_message_get_request_headers(msg.get());
    for (const auto& h : request.headers) soup_message_headers_replace(req, h.name.c_str(), h.value.c_str());

    body.reset(soup_session_send(session.value().get(), msg.get(), nullptr, &e));
    if (!body) {
      ErrorPtr guard(e);
      out.response.url = current;
      return fail(std::move(out), Failure::Request, e ? e->message : "request failed");
    }
    unsigned status = soup_message_get_status(msg.get());
    const char* location =
        soup_message_headers_get_one(soup_message_get_response_headers(msg.get()), "Location");
    if (!is_redirect(status) || !location || request.max_redirects <= 0) break;
    out.response = response_of(msg.get(), current);
    if (hop >= request.max_redirects) return fail(std::move(out), Failure::Request, "too many redirects");
    UriPtr next(g_uri_parse_relative(uri.get(), location, kUriFlags, &e));
    if (!next) {
      ErrorPtr guard(e);
      return fail(std::move(out), Failure::Request,
                  std::string("invalid redirect location: ") + (e ? e->message : location));
    }
    if (request.check_redirect) {
      auto allowed = request.check_redirect(url_of(next.get()));
      if (!allowed) return fail(std::move(out), Failure::Request, allowed.error());
    }
    g_input_stream_close(body.get(), nullptr, nullptr);
    uri = std::move(next);
  }

  out.response = response_of(msg.get(), current);
  const Response& r = out.response;
  if (request.fail_on_error_status && r.status >= 400)
    return fail(std::move(out), Failure::Request, "HTTP status " + std::to_string(r.status) + " " + r.reason);
  if (r.content_length && *r.content_length > request.limit)
    return fail(std::move(out), Failure::TooLarge,
                "the response body is larger than the limit of " + std::to_string(request.limit) + " bytes");
  if (handlers.on_response) {
    auto st = handlers.on_response(r);
    if (!st) return fail(std::move(out), Failure::Handler, st.error());
  }

  const std::size_t piece = std::max<std::size_t>(1, request.read_size);
  std::vector<std::uint8_t> buf(piece);
  for (;;) {
    std::size_t want = piece;
    const std::uint64_t room = request.limit - out.received;
    // One byte past the limit is enough to know that the body is too long.
    if (room < want) want = static_cast<std::size_t>(room) + 1;
    gssize n = g_input_stream_read(body.get(), buf.data(), want, nullptr, &e);
    if (n < 0) {
      ErrorPtr guard(e);
      bool partial = e && g_error_matches(e, G_IO_ERROR, G_IO_ERROR_PARTIAL_INPUT) && r.content_length;
      return fail(std::move(out), partial ? Failure::Incomplete : Failure::Read, e ? e->message : "read failed");
    }
    if (n == 0) {
      if (r.content_length && out.received != *r.content_length)
        return fail(std::move(out), Failure::Incomplete,
                    "the connection ended after " + std::to_string(out.received) + " of " +
                        std::to_string(*r.content_length) + " bytes");
      break;
    }
    if (static_cast<std::uint64_t>(n) > room)
      return fail(std::move(out), Failure::TooLarge,
                  "the response body is larger than the limit of " + std::to_string(request.limit) + " bytes");
    out.received += static_cast<std::uint64_t>(n);
    if (handlers.on_data) {
      auto st = handlers.on_data(std::span<const std::uint8_t>(buf.data(), static_cast<std::size_t>(n)));
      if (!st) return fail(std::move(out), Failure::Handler, st.error());
    }
  }
  g_input_stream_close(body.get(), nullptr, nullptr);
  return out;
}

Result<std::vector<std::uint8_t>> http_get(const std::string& url, std::uint64_t limit, const Trust& trust) {
  Request req;
  req.url = url;
  req.headers = {{"Cache-Control", "no-cache"}, {"Accept", "*/*"}};
  req.limit = limit;
  req.trust = trust;
  std::vector<std::uint8_t> bytes;
  Handlers h;
  // The announced length is already checked against the limit here, so the
  // body is gathered without growing (and briefly doubling) the buffer.
  h.on_response = [&](const Response& res) {
    if (res.content_length) bytes.reserve(static_cast<std::size_t>(*res.content_length));
    return ok_status();
  };
  h.on_data = [&](std::span<const std::uint8_t> piece) {
    bytes.insert(bytes.end(), piece.begin(), piece.end());
    return ok_status();
  };
  Outcome o = fetch(req, h);
  switch (o.failure) {
    case Failure::None: return bytes;
    case Failure::Request:
    case Failure::Handler: return err("request failed for " + url + ": " + o.message);
    default: return err("could not read response from " + url + ": " + o.message);
  }
}

}  // namespace tillro::http

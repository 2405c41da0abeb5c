#include "framework/http.h"

#include <gio/gio.h>
#include <libsoup/soup.h>

#include <algorithm>
#include <memory>

#include "framework/owned.h"

namespace tillro::http {
namespace {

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
  u.text = take_string(g_uri_to_string(uri));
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
    ErrorPtr error;
    GPtr<GTlsDatabase> db(g_tls_file_database_new(trust.ca_file.c_str(), out_ptr(error)));
    if (!db)
      return err("could not load the certificate authority " + trust.ca_file + ": " +
                 message_of(error, "unknown error"));
    soup_session_set_tls_database(session.get(), db.get());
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
  ErrorPtr error;
  UriPtr uri(g_uri_parse(text.c_str(), kUriFlags, out_ptr(error)));
  if (!uri) return err(message_of(error, "invalid URL"));
  return url_of(uri.get());
}

namespace {

// One `fetch`, in its steps: a session, the request with its redirects, the
// final response's checks, then the body. Each step returns false once it
// has recorded why the request ended in `out_`.
class Fetch {
 public:
  Fetch(const Request& request, const Handlers& handlers) : request_(request), handlers_(handlers) {}

  Outcome run() && {
    if (open_session() && send_following_redirects() && accept_response() && read_body())
      g_input_stream_close(body_.get(), nullptr, nullptr);
    return std::move(out_);
  }

 private:
  bool fail(Failure f, std::string message) {
    out_.failure = f;
    out_.message = std::move(message);
    return false;
  }

  bool open_session() {
    auto session = make_session(request_.trust);
    if (!session) return fail(Failure::Request, session.error());
    session_ = std::move(session.value());
    return true;
  }

  // Sends GET to `uri` and waits for the response's headers.
  bool send(GUri* uri) {
    Url u = url_of(uri);
    if ((u.scheme != "http" && u.scheme != "https") || u.host.empty())
      return fail(Failure::Request, "unsupported URL " + u.text);
    current_ = u.text;
    message_.reset(soup_message_new_from_uri(SOUP_METHOD_GET, uri));
    soup_message_add_flags(message_.get(), SOUP_MESSAGE_NO_REDIRECT);
    SoupMessageHeaders* headers = soup_message_get_request_headers(message_.get());
    for (const auto& h : request_.headers) soup_message_headers_replace(headers, h.name.c_str(), h.value.c_str());

    ErrorPtr error;
    body_.reset(soup_session_send(session_.get(), message_.get(), nullptr, out_ptr(error)));
    if (!body_) {
      out_.response.url = current_;
      return fail(Failure::Request, message_of(error, "request failed"));
    }
    return true;
  }

  // After an answer: true with `next` set for a redirect to follow, true with
  // `next` empty for the final answer, false when the request ends here.
  bool next_hop(GUri* uri, int hop, UriPtr& next) {
    const unsigned status = soup_message_get_status(message_.get());
    const char* location =
        soup_message_headers_get_one(soup_message_get_response_headers(message_.get()), "Location");
    if (!is_redirect(status) || !location || request_.max_redirects <= 0) return true;
    out_.response = response_of(message_.get(), current_);
    if (hop >= request_.max_redirects) return fail(Failure::Request, "too many redirects");
    ErrorPtr error;
    next.reset(g_uri_parse_relative(uri, location, kUriFlags, out_ptr(error)));
    if (!next) return fail(Failure::Request, "invalid redirect location: " + message_of(error, location));
    if (request_.check_redirect) {
      auto allowed = request_.check_redirect(url_of(next.get()));
      if (!allowed) return fail(Failure::Request, allowed.error());
    }
    return true;
  }

  // Redirects are followed here, one hop at a time, so that each new URL is
  // checked before anything is sent to it.
  bool send_following_redirects() {
    ErrorPtr error;
    UriPtr uri(g_uri_parse(request_.url.c_str(), kUriFlags, out_ptr(error)));
    if (!uri) return fail(Failure::Request, "invalid URL: " + message_of(error, ""));
    for (int hop = 0;; ++hop) {
      UriPtr next;
      if (!send(uri.get()) || !next_hop(uri.get(), hop, next)) return false;
      if (!next) return true;
      g_input_stream_close(body_.get(), nullptr, nullptr);
      uri = std::move(next);
    }
  }

  bool accept_response() {
    out_.response = response_of(message_.get(), current_);
    const Response& r = out_.response;
    if (request_.fail_on_error_status && r.status >= 400)
      return fail(Failure::Request, "HTTP status " + std::to_string(r.status) + " " + r.reason);
    if (r.content_length && *r.content_length > request_.limit) return fail(Failure::TooLarge, too_large());
    if (handlers_.on_response) {
      auto st = handlers_.on_response(r);
      if (!st) return fail(Failure::Handler, st.error());
    }
    return true;
  }

  bool read_body() {
    const std::optional<std::uint64_t> announced = out_.response.content_length;
    const std::size_t piece = std::max<std::size_t>(1, request_.read_size);
    std::vector<std::uint8_t> buf(piece);
    for (;;) {
      std::size_t want = piece;
      const std::uint64_t room = request_.limit - out_.received;
      // One byte past the limit is enough to know that the body is too long.
      if (room < want) want = static_cast<std::size_t>(room) + 1;
      ErrorPtr error;
      const gssize n = g_input_stream_read(body_.get(), buf.data(), want, nullptr, out_ptr(error));
      if (n < 0) {
        const bool partial = error && g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_PARTIAL_INPUT) && announced;
        return fail(partial ? Failure::Incomplete : Failure::Read, message_of(error, "read failed"));
      }
      if (n == 0) {
        if (announced && out_.received != *announced)
          return fail(Failure::Incomplete, "the connection ended after " + std::to_string(out_.received) + " of " +
                                               std::to_string(*announced) + " bytes");
        return true;
      }
      if (static_cast<std::uint64_t>(n) > room) return fail(Failure::TooLarge, too_large());
      out_.received += static_cast<std::uint64_t>(n);
      if (handlers_.on_data) {
        auto st = handlers_.on_data(std::span<const std::uint8_t>(buf.data(), static_cast<std::size_t>(n)));
        if (!st) return fail(Failure::Handler, st.error());
      }
    }
  }

  std::string too_large() const {
    return "the response body is larger than the limit of " + std::to_string(request_.limit) + " bytes";
  }

  const Request& request_;
  const Handlers& handlers_;
  Outcome out_;
  // Before the session's objects, so that it outlives them.
  ScopedContext scope_;
  GPtr<SoupSession> session_;
  GPtr<SoupMessage> message_;
  GPtr<GInputStream> body_;
  std::string current_;  // the URL of the hop being answered
};

}  // namespace

Outcome fetch(const Request& request, const Handlers& handlers) { return Fetch(request, handlers).run(); }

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

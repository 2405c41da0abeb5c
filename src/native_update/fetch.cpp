/*
 * Turns the shell's HTTP client into a Fetch and holds the rule for which addresses may be
 * fetched. http_fetch only builds a closure; a call of that closure fills in a request, passes
 * body pieces to the caller's sink and turns the outcome into a Status. The closure applies
 * address_allowed to redirects but not to the first URL, so the caller has to check that one
 * beforehand.
 */
#include "native_update/fetch.h"

#include "framework/http.h"

namespace tillro::native_update {

Status address_allowed(const std::string& url, bool allow_loopback_http) {
  auto parsed = http::parse_url(url);
  if (!parsed) return err("invalid address \"" + url + "\": " + parsed.error());
  if (parsed->has_userinfo) return err("refusing an address with credentials in it");
  if (parsed->scheme == "https") return ok_status();
  bool loopback = parsed->host == "127.0.0.1" || parsed->host == "::1" || parsed->host == "localhost";
  if (parsed->scheme == "http" && loopback && allow_loopback_http) return ok_status();
  return err("refusing an address that is not https: \"" + url + "\"");
}

Fetch http_fetch(std::string ca_file, bool allow_loopback_http) {
  return [ca_file = std::move(ca_file), allow_loopback_http](const std::string& url, std::uint64_t max_bytes,
                                                             const FetchSink& sink) -> Status {
    http::Request req;
    req.url = url;
    req.limit = max_bytes;
    req.trust = http::Trust{ca_file};
    req.check_redirect = [allow_loopback_http](const http::Url& next) {
      return address_allowed(next.text, allow_loopback_http);
    };
    http::Handlers handlers;
    handlers.on_response = [&sink](const http::Response& r) -> Status {
      // A 404 ends here, before on_start has run.
      if (r.status < 200 || r.status > 299) return err("HTTP status " + std::to_string(r.status) + " " + r.reason);
      sink.on_start(r.content_length);
      return ok_status();
    };
    handlers.on_data = [&sink](std::span<const std::uint8_t> piece) { return sink.on_chunk(piece); };
    auto outcome = http::fetch(req, handlers);
    if (!outcome.ok()) return err(outcome.message);
    return ok_status();
  };
}

}  // namespace tillro::native_update

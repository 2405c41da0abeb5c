#pragma once
// The shell's blocking HTTP client, on libsoup 3.
//
// Every call runs entirely on the calling thread, with a session and a main
// context of its own, and never touches the GTK main loop: call it from a
// task (App::spawn), never from the main thread.
//
// Three kinds of callers use it:
//   - small fetches held in memory (the web-bundle check): `http_get`;
//   - documents streamed to disk with checks at each step: `fetch` with
//     handlers, a byte limit and a redirect check;
//   - large downloads with progress (the native update): `fetch` with an
//     `on_data` handler that counts the pieces against
//     `Response::content_length`.
//
// TLS is always verified. By default the system's CA store (through
// glib-networking) is trusted; a `Trust` with a CA file trusts exactly the
// authorities in that file and nothing else (the `local` profile passes its
// own CA, build::kExtraCaFile).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/result.h"

namespace tillro::http {

struct Header {
  std::string name;
  std::string value;
};

// Whom TLS trusts. Empty: the system's CA store. Otherwise the PEM file of
// the only authorities trusted.
struct Trust {
  std::string ca_file;
};

// A URL as the client reads it. The host is the one the client connects to
// (lower case; an IPv6 address without brackets); path, query and fragment
// stay percent-encoded.
struct Url {
  std::string scheme;  // lower case
  std::string host;
  int port = -1;  // -1: the scheme's default
  std::string path;
  bool has_userinfo = false;
  std::string text;  // the URL written back out
};

// Parses an absolute URL exactly as `fetch` will, so a check made on the
// result holds for the request that follows. The error is the parser's
// description.
Result<Url> parse_url(const std::string& text);

// Why a request failed.
enum class Failure {
  None,
  Request,     // bad URL, connection, TLS, a status of 400 or above, a refused or endless redirect
  TooLarge,    // the announced or the received body exceeds the limit
  Read,        // the body could not be read
  Incomplete,  // the connection ended before the announced length
  Handler,     // a handler refused; the message is the handler's own text
};

struct Response {
  unsigned status = 0;
  std::string reason;
  std::string url;              // of the answering hop, after redirects
  std::vector<Header> headers;  // as received
  // Content-Length when it is plain decimal digits (one leading "+" allowed)
  // that fit in 64 bits; otherwise not known.
  std::optional<std::uint64_t> content_length;

  // First header of that name, compared without regard to case.
  std::optional<std::string> header(std::string_view name) const;
};

struct Request {
  std::string url;
  std::vector<Header> headers;  // sent in this order; "User-Agent" here replaces the default
  // Body byte limit. An announced length above it fails before any handler
  // runs; while reading, the client never reads more than one byte past it.
  std::uint64_t limit = std::numeric_limits<std::uint64_t>::max();
  std::size_t read_size = 65536;  // at most this many bytes per piece
  Trust trust;
  // Redirects are followed by the client itself, one hop at a time, at most
  // `max_redirects` hops; every new URL goes through `check_redirect` first,
  // and its error ends the request (Failure::Request). 0 hops: a redirect
  // answer is returned as it is.
  int max_redirects = 10;
  std::function<Status(const Url& next)> check_redirect;
  // Statuses of 400 and above fail with Failure::Request; when false they are
  // answered like any other response.
  bool fail_on_error_status = true;
};

struct Handlers {
  // Once, when the final response's headers are in and the limit check has
  // passed. An error ends the request (Failure::Handler); nothing is read.
  std::function<Status(const Response&)> on_response;
  // Each piece of the body in order, at most `read_size` bytes. An error ends
  // the request (Failure::Handler).
  std::function<Status(std::span<const std::uint8_t>)> on_data;
};

struct Outcome {
  Failure failure = Failure::None;
  std::string message;  // the client's description of a failure, or the handler's text
  Response response;    // what had arrived when the request ended
  std::uint64_t received = 0;  // body bytes handed to on_data
  bool ok() const { return failure == Failure::None; }
};

// Sends GET and streams the body to the handlers. Blocks until the body has
// ended or the request failed; never holds more than one piece in memory.
Outcome fetch(const Request& request, const Handlers& handlers = {});

// GET of a whole body of at most `limit` bytes, with "Cache-Control:
// no-cache" and "Accept: */*". Errors: "request failed for <url>: <cause>"
// (connection, TLS, a status of 400 or above) or "could not read response
// from <url>: <cause>" (a read failure, or a body above the limit).
Result<std::vector<std::uint8_t>> http_get(const std::string& url, std::uint64_t limit, const Trust& trust = {});

}  // namespace tillro::http

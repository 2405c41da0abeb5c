#pragma once
// A loopback HTTP(S) server for tests of the shell's HTTP client and of what
// is built on it. It listens on 127.0.0.1 (or ::1) at a free port, serves each
// connection on a thread of its own and hands every request to the route of
// its path, which writes the raw response bytes itself: so a test can send
// any header, a body shorter than announced, a body without Content-Length,
// slow pieces or redirects.
//
// TLS uses a certificate authority and a server certificate for 127.0.0.1,
// ::1 and localhost, made with openssl once per test process (`test_pki`);
// clients trust it by passing `test_pki().ca_file` as their CA file. Nothing
// is ever trusted blindly.
#include <gio/gio.h>

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace tillro::testing {

struct TestPki {
  std::string dir;
  std::string ca_file;    // PEM of the test CA
  std::string cert_file;  // server certificate for 127.0.0.1, ::1 and localhost
  std::string key_file;
  std::string other_ca_file;  // a second CA that signed nothing of the server's
};

// Made on first use in a temporary folder, removed at exit.
const TestPki& test_pki();

struct SeenRequest {
  std::string method;
  std::string target;  // path and query as sent
  std::vector<std::pair<std::string, std::string>> headers;
  std::string header(std::string_view name) const;  // first of that name, any case; empty if none
};

// The connection a route answers on.
class Reply {
 public:
  explicit Reply(GOutputStream* out) : out_(out) {}
  // Writes bytes at once; false when the client has gone.
  bool write(std::string_view bytes);
  // A complete response with "Connection: close"; Content-Length is added
  // unless `headers` already has one or `with_length` is false.
  bool send(int status, const std::vector<std::pair<std::string, std::string>>& headers, std::string_view body,
            bool with_length = true);

 private:
  GOutputStream* out_;
};

using Route = std::function<void(const SeenRequest&, Reply&)>;

class LoopbackServer {
 public:
  enum class Scheme { Https, Http };
  explicit LoopbackServer(Scheme scheme = Scheme::Https, bool ipv6 = false);
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  int port() const { return port_; }
  // "https://127.0.0.1:<port>" followed by `path` (or http://, [::1]).
  std::string url(std::string_view path) const;
  // Routes are matched on the path without the query; unknown paths get 404.
  void route(const std::string& path, Route r);
  // Every request received so far, in order.
  std::vector<SeenRequest> requests() const;

 private:
  void accept_loop();
  void serve(GSocketConnection* conn);

  Scheme scheme_;
  bool ipv6_;
  int port_ = 0;
  GSocketListener* listener_ = nullptr;
  GCancellable* cancel_ = nullptr;
  GTlsCertificate* cert_ = nullptr;
  std::thread acceptor_;
  mutable std::mutex mu_;
  std::map<std::string, Route> routes_;
  std::vector<SeenRequest> seen_;
  std::vector<std::thread> workers_;
};

}  // namespace tillro::testing

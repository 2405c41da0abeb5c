/*
 * One thread accepts connections and starts a worker for each. The worker reads one request head,
 * records it, looks up the route for its path, lets that route write the answer and closes the
 * connection. The route table, the request log and the worker list are shared between threads
 * under one mutex, which is released before a route runs. Shutdown ends the accepting thread first
 * and then waits for the workers, so a route has to return before the server can go away.
 */
#include "support/loopback_server.h"

#include <glib/gstdio.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace tillro::testing {
namespace {

namespace fs = std::filesystem;

// The command goes through the shell, which the quotes and redirections in the callers rely on.
void run(const std::string& command) {
  if (std::system(command.c_str()) != 0) throw std::runtime_error("test PKI command failed: " + command);
}

// Leaves the private key beside the certificate as <name>.key; make_pki signs with it under that
// name.
std::string make_ca(const std::string& dir, const std::string& name) {
  run("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 -subj '/CN=" + name +
      "' -keyout '" + dir + "/" + name + ".key' -out '" + dir + "/" + name +
      ".pem' -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign 2>/dev/null");
  return dir + "/" + name + ".pem";
}

TestPki make_pki() {
  // g_mkdtemp replaces the X's in place, so the template has to be a writable array.
  char tmpl[] = "/tmp/tillro-pki.XXXXXX";
  const char* made = g_mkdtemp(tmpl);
  if (!made) throw std::runtime_error("cannot make the test PKI folder");
  TestPki p;
  p.dir = made;
  p.ca_file = make_ca(p.dir, "test-ca");
  p.other_ca_file = make_ca(p.dir, "other-ca");
  p.key_file = p.dir + "/server.key";
  p.cert_file = p.dir + "/server.pem";
  const std::string csr = p.dir + "/server.csr", ext = p.dir + "/server.ext";
  run("openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -subj /CN=127.0.0.1 -keyout '" +
      p.key_file + "' -out '" + csr + "' 2>/dev/null");
  // The doubled backslashes leave \n for the shell's printf to turn into line breaks. Clients
  // match the address they dialled against subjectAltName, so both loopback addresses are listed.
  run("printf 'basicConstraints=CA:FALSE\\nsubjectAltName=IP:127.0.0.1,IP:::1,DNS:localhost\\n"
      "extendedKeyUsage=serverAuth\\n' > '" + ext + "'");
  run("openssl x509 -req -in '" + csr + "' -CA '" + p.ca_file + "' -CAkey '" + p.dir + "/test-ca.key' -CAcreateserial -days 2 -extfile '" +
      ext + "' -out '" + p.cert_file + "' 2>/dev/null");
  return p;
}

bool iequals(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return g_ascii_tolower(x) == g_ascii_tolower(y); });
}

}  // namespace

const TestPki& test_pki() {
  // The language runs this initialiser once even when threads arrive together. If it throws, the
  // next call tries again.
  static const TestPki pki = [] {
    TestPki p = make_pki();
    std::atexit([] { std::error_code ec; fs::remove_all(test_pki().dir, ec); });
    return p;
  }();
  return pki;
}

std::string SeenRequest::header(std::string_view name) const {
  for (const auto& [k, v] : headers)
    if (iequals(k, name)) return v;
  return {};
}

bool Reply::write(std::string_view bytes) {
  gsize written = 0;
  // Writes every byte or fails. The flush pushes a small piece out now, so a route can pause
  // between pieces.
  if (!g_output_stream_write_all(out_, bytes.data(), bytes.size(), &written, nullptr, nullptr)) return false;
  return g_output_stream_flush(out_, nullptr, nullptr);
}

bool Reply::send(int status, const std::vector<std::pair<std::string, std::string>>& headers, std::string_view body,
                 bool with_length) {
  std::string head = "HTTP/1.1 " + std::to_string(status) + " " + (status < 400 ? "OK" : "Error") + "\r\n";
  bool has_length = false;
  for (const auto& [k, v] : headers) {
    head += k + ": " + v + "\r\n";
    // A caller's own length wins even if it differs from the body: announcing 100 and passing 10
    // bytes gives a response that is cut short.
    if (iequals(k, "Content-Length")) has_length = true;
  }
  if (with_length && !has_length) head += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  head += "Connection: close\r\n\r\n";
  return write(head) && write(body);
}

LoopbackServer::LoopbackServer(Scheme scheme, bool ipv6) : scheme_(scheme), ipv6_(ipv6) {
  if (scheme_ == Scheme::Https) {
    GError* e = nullptr;
    cert_ = g_tls_certificate_new_from_files(test_pki().cert_file.c_str(), test_pki().key_file.c_str(), &e);
    if (!cert_) {
      std::string m = e ? e->message : "?";
      if (e) g_error_free(e);
      throw std::runtime_error("cannot load the test certificate: " + m);
    }
  }
  listener_ = g_socket_listener_new();
  cancel_ = g_cancellable_new();
  GInetAddress* loop = g_inet_address_new_loopback(ipv6_ ? G_SOCKET_FAMILY_IPV6 : G_SOCKET_FAMILY_IPV4);
  // Port 0 asks the system for a free port; the address really bound comes back in `got`.
  GSocketAddress* want = g_inet_socket_address_new(loop, 0);
  GSocketAddress* got = nullptr;
  GError* e = nullptr;
  if (!g_socket_listener_add_address(listener_, want, G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_TCP, nullptr, &got,
                                     &e)) {
    std::string m = e ? e->message : "?";
    if (e) g_error_free(e);
    throw std::runtime_error("cannot listen on loopback: " + m);
  }
  port_ = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(got));
  g_object_unref(got);
  g_object_unref(want);
  g_object_unref(loop);
  // Started last, because the thread uses the listener, the cancellable and the certificate set up
  // above.
  acceptor_ = std::thread([this] { accept_loop(); });
}

LoopbackServer::~LoopbackServer() {
  // Cancelling wakes a blocked accept, and also workers still in a handshake or reading a head.
  // Once the acceptor is joined, no new worker can be added to the list.
  g_cancellable_cancel(cancel_);
  g_socket_listener_close(listener_);
  if (acceptor_.joinable()) acceptor_.join();
  std::vector<std::thread> workers;
  {
    std::lock_guard lock(mu_);
    // The threads are taken out under the lock but joined without it: serve locks the same mutex,
    // so joining while holding it could deadlock.
    workers.swap(workers_);
  }
  for (auto& t : workers) t.join();
  g_object_unref(listener_);
  g_object_unref(cancel_);
  if (cert_) g_object_unref(cert_);
}

std::string LoopbackServer::url(std::string_view path) const {
  std::string host = ipv6_ ? "[::1]" : "127.0.0.1";
  return std::string(scheme_ == Scheme::Https ? "https" : "http") + "://" + host + ":" + std::to_string(port_) +
         std::string(path);
}

void LoopbackServer::route(const std::string& path, Route r) {
  std::lock_guard lock(mu_);
  routes_[path] = std::move(r);
}

std::vector<SeenRequest> LoopbackServer::requests() const {
  std::lock_guard lock(mu_);
  return seen_;
}

void LoopbackServer::accept_loop() {
  for (;;) {
    GSocketConnection* conn = g_socket_listener_accept(listener_, nullptr, cancel_, nullptr);
    // Cancellation and any other accept error both end the loop for good.
    if (!conn) return;
    std::lock_guard lock(mu_);
    workers_.emplace_back([this, conn] {
      serve(conn);
      g_object_unref(conn);
    });
  }
}

void LoopbackServer::serve(GSocketConnection* conn) {
  // A blocking read or write on a silent client fails after 20 seconds, so a worker does not hang
  // for ever.
  g_socket_set_timeout(g_socket_connection_get_socket(conn), 20);
  GIOStream* io = G_IO_STREAM(conn);
  GIOStream* tls = nullptr;
  if (scheme_ == Scheme::Https) {
    tls = g_tls_server_connection_new(io, cert_, nullptr);
    if (!tls || !g_tls_connection_handshake(G_TLS_CONNECTION(tls), cancel_, nullptr)) {
      if (tls) g_object_unref(tls);
      return;
    }
    io = tls;
  }
  GInputStream* in = g_io_stream_get_input_stream(io);
  std::string head;
  char c;
  // Reads single bytes so as to stop right at the blank line; a request body is left unread. A
  // head that is cut off or reaches 65536 bytes without a blank line is neither recorded nor
  // answered.
  while (head.size() < 65536 && !head.ends_with("\r\n\r\n")) {
    if (g_input_stream_read(in, &c, 1, cancel_, nullptr) != 1) break;
    head.push_back(c);
  }
  if (head.ends_with("\r\n\r\n")) {
    SeenRequest req;
    std::size_t line_end = head.find("\r\n");
    std::string line = head.substr(0, line_end);
    // For "GET /a?b=1 HTTP/1.1" the spaces are at 3 and 10, so the target is the 6 characters from
    // 4. With fewer than two spaces the target is empty.
    std::size_t sp1 = line.find(' '), sp2 = line.rfind(' ');
    req.method = line.substr(0, sp1);
    req.target = sp2 > sp1 ? line.substr(sp1 + 1, sp2 - sp1 - 1) : "";
    for (std::size_t pos = line_end + 2; pos < head.size();) {
      // Always found, since the head ends with a line break. The final blank line has no colon and
      // is skipped.
      std::size_t end = head.find("\r\n", pos);
      std::string h = head.substr(pos, end - pos);
      pos = end + 2;
      std::size_t colon = h.find(':');
      if (colon == std::string::npos) continue;
      std::string value = h.substr(colon + 1);
      while (!value.empty() && value.front() == ' ') value.erase(0, 1);
      req.headers.emplace_back(h.substr(0, colon), value);
    }
    Route r;
    {
      std::lock_guard lock(mu_);
      // Recorded before the answer is written, so a test that has its response also finds the
      // request in requests().
      seen_.push_back(req);
      auto it = routes_.find(req.target.substr(0, req.target.find('?')));
      // The route is copied so that it runs without the lock: a slow one does not hold up other
      // connections, and it may call back into the server.
      if (it != routes_.end()) r = it->second;
    }
    Reply reply(g_io_stream_get_output_stream(io));
    if (r)
      r(req, reply);
    else
      reply.send(404, {{"Content-Type", "text/plain"}}, "Not found");
  }
  // For a response without a length, this close is what tells the client that the body has ended.
  g_io_stream_close(io, nullptr, nullptr);
  if (tls) g_object_unref(tls);
}

}  // namespace tillro::testing

// The web client drives the real shell end to end, against the stand-in
// service: sign-in, a web bundle published and broadcast while the page
// runs (applied, reloaded onto, confirmed), two queued print jobs that
// become two PDFs in ~/tillro in order, and a document saved from the page.
//
// The page can only reach the service host the build names (its security
// policy lists exactly that host), so the stand-in runs on the local
// profile's port; a test that finds the port taken waits for it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "build_config.h"
#include "support/window_harness.h"

namespace tillro {
namespace {

namespace fs = std::filesystem;
using testing::production_context;
using testing::WindowHarness;

std::string source_dir() {
  const char* s = std::getenv("TILLRO_SOURCE_DIR");
  return s ? s : TILLRO_SOURCE_DIR;
}

std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void write(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// Runs a program from the source folder and waits for it; its output, or
// an exception with it.
std::string run_tool(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  gchar* out = nullptr;
  gchar* errs = nullptr;
  gint status = 0;
  GError* error = nullptr;
  const std::string cwd = source_dir();
  if (!g_spawn_sync(cwd.c_str(), args.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, &out, &errs, &status,
                    &error)) {
    std::string why = error->message;
    g_error_free(error);
    throw std::runtime_error("cannot run " + argv[0] + ": " + why);
  }
  std::string text = std::string(out ? out : "") + (errs ? errs : "");
  g_free(out);
  g_free(errs);
  if (!g_spawn_check_wait_status(status, nullptr)) throw std::runtime_error(argv[0] + " failed: " + text);
  return text;
}

// The port of the service host this build names ("127.0.0.1:47443").
int profile_port() {
  const std::string host = tillro::build::kServiceHost;
  return std::stoi(host.substr(host.rfind(':') + 1));
}

// The stand-in service in a process group of its own, steered through its
// console on standard input.
class PeerProcess {
 public:
  PeerProcess(int port, const fs::path& feed_dir) {
    // Another test may hold the profile's port for a while: try again.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(150);
    for (;;) {
      std::string seen;
      if (start(port, feed_dir, seen)) return;
      stop();
      if (std::chrono::steady_clock::now() > deadline || seen.find("EADDRINUSE") == std::string::npos)
        throw std::runtime_error("the stand-in service did not start: " + seen);
      std::this_thread::sleep_for(std::chrono::seconds(2));
    }
  }
  ~PeerProcess() { stop(); }

  // One console line; the stand-in answers on its output.
  void control(const std::string& line) {
    std::string text = line + "\n";
    if (::write(in_, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
      throw std::runtime_error("cannot reach the stand-in's console");
  }

 private:
  bool start(int port, const fs::path& feed_dir, std::string& seen) {
    int out[2], in[2];
    if (pipe(out) != 0 || pipe(in) != 0) throw std::runtime_error("pipe");
    const std::string port_text = std::to_string(port);
    pid_ = fork();
    if (pid_ == 0) {
      setpgid(0, 0);
      dup2(out[1], STDOUT_FILENO);
      dup2(out[1], STDERR_FILENO);
      dup2(in[0], STDIN_FILENO);
      close(out[0]);
      close(out[1]);
      close(in[0]);
      close(in[1]);
      if (chdir(source_dir().c_str()) != 0) _exit(126);
      execlp("npx", "npx", "tsx", "peer/main.ts", "--port", port_text.c_str(), "--feed-dir", feed_dir.c_str(),
             "--control", "stdin", nullptr);
      _exit(127);
    }
    close(out[1]);
    close(in[0]);
    setpgid(pid_, pid_);
    out_ = out[0];
    in_ = in[1];
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
      pollfd p{out_, POLLIN, 0};
      if (poll(&p, 1, 200) <= 0) continue;
      char buf[512];
      ssize_t n = read(out_, buf, sizeof buf);
      if (n <= 0) return false;
      seen.append(buf, static_cast<std::size_t>(n));
      if (seen.find("peer listening on https://") != std::string::npos) {
        // Keep the output flowing so that the stand-in never blocks on a full pipe.
        fcntl(out_, F_SETFL, O_NONBLOCK);
        drain_ = std::thread([fd = out_] {
          char b[4096];
          for (;;) {
            pollfd q{fd, POLLIN, 0};
            if (poll(&q, 1, 500) < 0) return;
            ssize_t r = read(fd, b, sizeof b);
            if (r == 0 || (r < 0 && errno != EAGAIN)) return;
          }
        });
        return true;
      }
    }
    return false;
  }

  void stop() {
    if (pid_ > 0) {
      kill(-pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
    if (in_ >= 0) close(in_);
    in_ = -1;
    if (drain_.joinable()) drain_.join();
    if (out_ >= 0) close(out_);
    out_ = -1;
  }

  pid_t pid_ = -1;
  int out_ = -1, in_ = -1;
  std::thread drain_;
};

struct PdfPage {
  double width = 0, height = 0;
};

PdfPage pdf_page(const fs::path& path) {
  std::string info = run_tool({"pdfinfo", path.string()});
  std::smatch m;
  PdfPage p;
  if (std::regex_search(info, m, std::regex(R"(Page size:\s+([0-9.]+) x ([0-9.]+) pts)"))) {
    p.width = std::stod(m[1]);
    p.height = std::stod(m[2]);
  }
  return p;
}

// The client store of the page, reached the way developer tools reach it.
constexpr const char* kStore =
    "const app = document.querySelector('#app')?.__vue_app__;"
    "const s = app?.config.globalProperties.$pinia?._s.get('tlrState');";

class ShellBridge : public ::testing::Test {
 protected:
  void SetUp() override {
    work_ = fs::path(g_get_tmp_dir()) / ("tillro-bridge-" + std::to_string(getpid()));
    fs::remove_all(work_);
    fs::create_directories(work_);
    port_ = profile_port();
    peer_ = std::make_unique<PeerProcess>(port_, work_ / "feed");
    data_dir_ = fs::path(g_get_user_data_dir()) / tillro::build::kIdentifier;
    fs::remove_all(data_dir_ / "web-assets");
    h_ = std::make_unique<WindowHarness>(production_context());
    ASSERT_TRUE(h_->setup().ok());
    ASSERT_TRUE(h_->wait_for_page([](const std::string& u) { return u.starts_with("tillro://localhost/"); }));
  }
  void TearDown() override {
    h_.reset();
    peer_.reset();
    fs::remove_all(work_);
  }

  // Runs a script body in the page; its JSON result, or "error: …". Each
  // script counts as the user's activity, as a person at the window would:
  // the signed-in client signs out after a minute without any.
  Json js(const std::string& body, int timeout_ms = 20000) {
    auto r = h_->run_js("window.dispatchEvent(new Event('velto:activity'));\n" + body, timeout_ms);
    if (!r.ok()) return "error: " + r.error();
    return Json::parse(r.value());
  }

  // Waits until the script's result equals `want`; the last result.
  Json until(const std::string& body, const Json& want, int timeout_ms = 30000) {
    Json last;
    h_->wait_until(
        [&] {
          last = js(body);
          return last == want;
        },
        timeout_ms);
    return last;
  }

  Json call(const std::string& cmd) {
    return js("return window.__TILLRO_SHELL__.invoke(" + Json(cmd).dump() + ", {})");
  }

  void sign_in() {
    // The first-run page keeps the business code and opens the client.
    js("localStorage.setItem('tillro.businessCode', '4500'); location.replace('/index.html'); return true");
    ASSERT_EQ(until("return !!document.querySelector('[data-testid=pin-form]')", true), true);
    js("for (const d of '2580') document.querySelector(`[data-testid=key-${d}]`).click();"
       "document.querySelector('[data-testid=sign-in-submit]').click(); return true");
    // Signing in reloads the page into the staff shell.
    ASSERT_EQ(until("return !!document.querySelector('[data-testid=staff-shell]')", true), true);
    ASSERT_EQ(until(std::string(kStore) + "return s?.device.appReady === true", true), true);
  }

  // A web client for the stand-in with a file that only this bundle has.
  fs::path new_web_build(const std::string& marker) {
    const fs::path dir = work_ / "web";
    g_setenv("VITE_SERVICE_HOST", ("127.0.0.1:" + std::to_string(port_)).c_str(), TRUE);
    g_setenv("VITE_CONFIG_NATIVE_IGNORE_WARNING", "true", TRUE);
    run_tool({"node_modules/.bin/vite", "build", "--config", "web/vite.config.ts", "--outDir", dir.string(),
              "--emptyOutDir", "--logLevel", "error"});
    write(dir / "bundle-marker.txt", marker);
    return dir;
  }

  std::string served(const std::string& path) {
    Json r = js("const res = await fetch(" + Json(path).dump() + ", { cache: 'no-store' }); return res.ok ? await res.text() : 'HTTP ' + res.status");
    return r.is_string() ? r.get<std::string>() : r.dump();
  }

  fs::path work_, data_dir_;
  int port_ = 0;
  std::unique_ptr<PeerProcess> peer_;
  std::unique_ptr<WindowHarness> h_;
};

TEST_F(ShellBridge, TheClientDrivesTheShellEndToEnd) {
  sign_in();
  ASSERT_EQ(call("asset_status")["source"], "baseline");

  // --- a web bundle published and broadcast while the page runs
  const fs::path web = new_web_build("Web Beta");
  run_tool({"npx", "tsx", "peer/publish-assets.ts", web.string(), "--feed-dir", (work_ / "feed").string(), "--host",
            "127.0.0.1:" + std::to_string(port_), "--label", "Web Beta"});
  js("window.__beforeUpdate = true; return true");
  // The announcement may meet the page's own first check still running, which
  // drops it; an administrator would broadcast again, and so does the test.
  bool reloaded = false;
  for (int attempt = 0; attempt < 6 && !reloaded; ++attempt) {
    peer_->control("asset-version 1 broadcast");
    reloaded = h_->wait_until(
        [&] {
          Json r = js("return window.__beforeUpdate === undefined && document.readyState === 'complete'");
          return r == true;
        },
        5000);
  }
  ASSERT_TRUE(reloaded) << "the page never reloaded onto the broadcast bundle";
  EXPECT_EQ(served("/bundle-marker.txt"), "Web Beta");
  // The reloaded page confirms the bundle, so the next start keeps it.
  ASSERT_EQ(until(std::string(kStore) + "return s?.device.appReady === true", true), true);
  h_->wait_until([&] { return !fs::exists(data_dir_ / "web-assets/confirm.json"); }, 15000);
  EXPECT_FALSE(fs::exists(data_dir_ / "web-assets/confirm.json"));
  Json status = call("asset_status");
  EXPECT_EQ(status["source"], "downloaded");
  EXPECT_EQ(status["activeGeneration"], 1);
  EXPECT_EQ(status["activeLabel"], "Web Beta");
  EXPECT_EQ(status["updateAvailable"], false);
  // Still signed in after the reload.
  EXPECT_EQ(until("return !!document.querySelector('[data-testid=staff-shell]')", true), true);

  // --- two print jobs queued back to back
  js("window.__toasts = [];"
     "const seen = () => {"
     "  const t = document.querySelector('[data-testid=download-toast-message]')?.textContent ?? '';"
     "  if (t && window.__toasts[window.__toasts.length - 1] !== t) window.__toasts.push(t);"
     "};"
     "new MutationObserver(seen).observe(document.body, { subtree: true, childList: true, characterData: true });"
     "return true");
  Json queued = js(std::string(kStore) +
                   "s.printer.printDocument('invoice', 'Invoice 12.pdf', 0, 0, { no: 12 });"
                   "s.printer.printDocument('stocksheet', 'Stock Sheet.pdf', 7, 1, { no: 3 });"
                   "return [s.printer.currentPrintItem, s.printer.printJobs.length]");
  EXPECT_EQ(queued, Json::parse(R"(["invoice", 1])"));
  EXPECT_EQ(until("return document.body.textContent.includes('Generating Document')", true), true);

  const fs::path docs = fs::path(g_getenv("HOME")) / "tillro";
  const fs::path invoice = docs / "Invoice 12.pdf", sheet = docs / "Stock Sheet.pdf";
  ASSERT_TRUE(h_->wait_until([&] { return fs::exists(invoice) && fs::exists(sheet); }, 90000))
      << "PDFs in ~/tillro: " << (fs::exists(invoice) ? "invoice " : "") << (fs::exists(sheet) ? "sheet" : "");
  ASSERT_EQ(until(std::string(kStore) + "return s.printer.currentJobState === 0 && !document.getElementById('printMe')", true),
            true);
  // In order: the second print started only after the first was written.
  EXPECT_LE(fs::last_write_time(invoice), fs::last_write_time(sheet));
  PdfPage letter = pdf_page(invoice), a4 = pdf_page(sheet);
  EXPECT_NEAR(letter.width, 612, 0.5);
  EXPECT_NEAR(letter.height, 792, 0.5);
  EXPECT_NEAR(a4.width, 842, 0.5);  // A4 landscape
  EXPECT_NEAR(a4.height, 595, 0.5);
  Json toasts = js("return window.__toasts");
  EXPECT_EQ(toasts, Json::parse(R"(["Preparing document…", "Saved to ~/tillro", "Preparing document…", "Saved to ~/tillro"])"))
      << toasts.dump();

  // --- a document saved from the page
  js("window.__log = []; const t0 = performance.now();"
     "new MutationObserver(() => window.__log.push([Math.round(performance.now() - t0),"
     "  document.querySelector('[data-testid=download-toast-message]')?.textContent ?? null]))"
     ".observe(document.body, { subtree: true, childList: true, characterData: true }); return true");
  Json saved = js("const app = document.querySelector('#app').__vue_app__;"
                  "return await app.config.globalProperties.$saveDocument({ fileName: 'notes.txt',"
                  "  data: new TextEncoder().encode('Karibu'), mimeType: 'text/plain' })");
  EXPECT_EQ(saved, true);
  EXPECT_EQ(until("return document.querySelector('[data-testid=download-toast-message]')?.textContent", "Saved to ~/tillro"),
            "Saved to ~/tillro")
      << js("return [location.href, window.__log]").dump();
  EXPECT_EQ(read_text(docs / "notes.txt"), "Karibu");
}

}  // namespace
}  // namespace tillro

#include "support/peer_process.h"

#include "support/process.h"

#include <fcntl.h>
#include <glib.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <stdexcept>

namespace tillro::testing {

namespace {

// This process's network namespace ("4026531840"): a port belongs to one.
std::string network_namespace() {
  struct stat st {};
  return stat("/proc/self/ns/net", &st) == 0 ? std::to_string(st.st_ino) : "unknown";
}

}  // namespace

std::string source_dir() {
  const char* s = std::getenv("TILLRO_SOURCE_DIR");
  return s ? s : TILLRO_SOURCE_DIR;
}

std::string run_tool(const std::vector<std::string>& argv) {
  ProgramResult r = run_program_in(source_dir(), argv);
  if (!r.ok) throw std::runtime_error(argv[0] + " failed: " + r.out + r.err);
  return r.out + r.err;
}

void write_file(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

PeerProcess::PeerProcess(PeerOptions options) : options_(std::move(options)) {
  if (options_.port != 0) {
    // Tests running side by side on one network take the fixed port in
    // turn: the lock is held until this stand-in has exited (the descriptor
    // is not inherited). A port belongs to its network namespace, so the
    // lock does too: a test in a network of its own never waits for another.
    const std::string lock_file =
        "/tmp/tillro-stand-in-" + std::to_string(options_.port) + "-net" + network_namespace() + ".lock";
    lock_ = ::open(lock_file.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
    if (lock_ < 0 || flock(lock_, LOCK_EX) != 0) {
      if (lock_ >= 0) ::close(lock_);
      throw std::runtime_error("cannot take the stand-in's port lock " + lock_file);
    }
  }
  // Something outside the tests (a stand-in of `make run`) may hold the port for a while: try again.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(150);
  for (;;) {
    std::string seen;
    if (start(seen)) return;
    stop();
    if (options_.port == 0 || std::chrono::steady_clock::now() > deadline ||
        seen.find("EADDRINUSE") == std::string::npos) {
      if (lock_ >= 0) ::close(lock_);
      throw std::runtime_error("the stand-in service did not start: " + seen);
    }
    std::this_thread::sleep_for(std::chrono::seconds(2));
  }
}

PeerProcess::~PeerProcess() {
  stop();
  if (lock_ >= 0) ::close(lock_);
}

void PeerProcess::control(const std::string& line) {
  std::string text = line + "\n";
  if (in_ < 0 || ::write(in_, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
    throw std::runtime_error("cannot reach the stand-in's console");
}

bool PeerProcess::start(std::string& seen) {
  int out[2], in[2];
  if (pipe(out) != 0 || pipe(in) != 0) throw std::runtime_error("pipe");
  const std::string port_text = std::to_string(options_.port);
  // The bundled service (tests/shell/CMakeLists.txt), started by node alone.
  std::vector<std::string> argv{"node", "build/peer-main.mjs", "--port", port_text};
  if (!options_.feed_dir.empty()) argv.insert(argv.end(), {"--feed-dir", options_.feed_dir.string()});
  if (options_.console) argv.insert(argv.end(), {"--control", "stdin"});
  std::vector<char*> args;
  for (auto& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  const std::string cwd = source_dir();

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
    if (chdir(cwd.c_str()) != 0) _exit(126);
    execvp(args[0], args.data());
    _exit(127);
  }
  close(out[1]);
  close(in[0]);
  setpgid(pid_, pid_);
  out_ = out[0];
  in_ = in[1];

  const std::regex listening(R"(peer listening on https://127\.0\.0\.1:(\d+))");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd p{out_, POLLIN, 0};
    if (poll(&p, 1, 200) <= 0) continue;
    char buf[512];
    ssize_t n = read(out_, buf, sizeof buf);
    if (n <= 0) return false;
    seen.append(buf, static_cast<std::size_t>(n));
    std::smatch m;
    if (std::regex_search(seen, m, listening)) {
      port_ = std::stoi(m[1]);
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

void PeerProcess::stop() {
  if (pid_ > 0) {
    kill(-pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    // The stand-in (node, and the helpers it starts) closes its sockets on
    // the signal: the port is free only once the whole group is gone. A group still there after 10 s is killed; one that lingers as
    // unreaped zombies (nothing is listening any more) is left after 15 s.
    const auto start = std::chrono::steady_clock::now();
    while (kill(-pid_, 0) == 0) {
      const auto waited = std::chrono::steady_clock::now() - start;
      if (waited > std::chrono::seconds(15)) break;
      if (waited > std::chrono::seconds(10)) kill(-pid_, SIGKILL);
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    pid_ = -1;
  }
  if (in_ >= 0) close(in_);
  in_ = -1;
  if (drain_.joinable()) drain_.join();
  if (out_ >= 0) close(out_);
  out_ = -1;
}

}  // namespace tillro::testing

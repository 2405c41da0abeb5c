#pragma once
// The stand-in service (peer/) as a process of its own, for window tests
// that need the real service: started from the source folder in a process
// group of its own, stopped with it.
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace tillro::testing {

// The source folder (TILLRO_SOURCE_DIR at run time, else at build time).
std::string source_dir();

// Runs a program from the source folder and waits for it; its output, or
// an exception carrying it.
std::string run_tool(const std::vector<std::string>& argv);

// Writes a file, making its folders.
void write_file(const std::filesystem::path& path, const std::string& text);

struct PeerOptions {
  int port = 0;  // 0: a free port; a fixed port that is taken is tried again for a while
  std::filesystem::path feed_dir;
  bool console = false;  // steer it through `control` lines on its standard input
};

class PeerProcess {
 public:
  explicit PeerProcess(PeerOptions options);
  ~PeerProcess();
  PeerProcess(const PeerProcess&) = delete;
  PeerProcess& operator=(const PeerProcess&) = delete;

  int port() const { return port_; }
  std::string host() const { return "127.0.0.1:" + std::to_string(port_); }
  // One console line (needs `console`).
  void control(const std::string& line);

 private:
  bool start(std::string& seen);
  void stop();

  PeerOptions options_;
  pid_t pid_ = -1;
  int out_ = -1, in_ = -1;
  int port_ = 0;
  // Held while a stand-in runs on a fixed port: tests wanting that port queue for it.
  int lock_ = -1;
  std::thread drain_;
};

}  // namespace tillro::testing

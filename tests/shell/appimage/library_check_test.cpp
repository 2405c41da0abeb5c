// The AppImage is self-contained: started as a user starts it (a copy
// outside the checkout, a fresh HOME, under its own X server), every file
// that the shell, WebKit's web and network processes and their helpers map
// comes from inside the image, or is on the documented list of what the host
// provides (tools/appimage/excludelist). The web process runs inside the
// image's bubblewrap sandbox.
//
// The image is build/Tillro-Linux.AppImage (make appimage) or the one
// TILLRO_APPIMAGE names; TILLRO_APPDIR instead runs an unpacked AppDir's
// AppRun directly.
#include <fcntl.h>
#include <fnmatch.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>


extern char** environ;

namespace tillro {
namespace {

namespace fs = std::filesystem;

std::string read_text(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct ExcludeList {
  std::vector<std::string> libraries;  // file-name globs
  std::vector<std::string> paths;      // path globs

  static ExcludeList load(const fs::path& file) {
    ExcludeList list;
    std::istringstream in(read_text(file));
    std::string kind, pattern;
    for (std::string line; std::getline(in, line);) {
      std::istringstream words(line);
      if (!(words >> kind >> pattern)) continue;
      if (kind == "lib") list.libraries.push_back(pattern);
      if (kind == "path") list.paths.push_back(pattern);
    }
    return list;
  }

  bool covers(const std::string& path) const {
    const std::string name = fs::path(path).filename().string();
    // Mapped under the file's own name: libEGL.so.1 is libEGL.so.1.1.0 on disk.
    for (const auto& p : libraries)
      if (fnmatch(p.c_str(), name.c_str(), 0) == 0 || fnmatch((p + ".*").c_str(), name.c_str(), 0) == 0) return true;
    for (const auto& p : paths)
      if (fnmatch(p.c_str(), path.c_str(), 0) == 0) return true;
    return false;
  }
};

bool is_shared_object(const std::string& path) {
  const std::string name = fs::path(path).filename().string();
  return name.ends_with(".so") || name.find(".so.") != std::string::npos;
}

bool under(const std::string& path, const std::string& dir) {
  return !dir.empty() && path.size() > dir.size() && path.starts_with(dir) && path[dir.size()] == '/';
}

// Map entries that are no file: anonymous memory, shared memory, the kernel's.
bool is_pseudo(const std::string& path) {
  return path.empty() || path[0] == '[' || path.starts_with("anon_inode:") || path.starts_with("/memfd:") ||
         path.starts_with("/dev/shm/") || path.starts_with("/SYSV") || path.starts_with("/dev/zero");
}

struct Proc {
  int pid;
  int ppid;
  std::string exe;
};

std::map<int, Proc> all_processes() {
  std::map<int, Proc> out;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string stat = read_text(entry.path() / "stat");
    const auto close = stat.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(stat.substr(close + 2));
    char state;
    int ppid = 0;
    rest >> state >> ppid;
    std::error_code ec;
    const auto exe = fs::read_symlink(entry.path() / "exe", ec);
    out[std::stoi(name)] = Proc{std::stoi(name), ppid, ec ? "" : exe.string()};
  }
  return out;
}

std::vector<Proc> descendants_of(int root) {
  const auto procs = all_processes();
  std::vector<Proc> out;
  std::set<int> family{root};
  bool grew = true;
  while (grew) {
    grew = false;
    for (const auto& [pid, p] : procs)
      if (family.contains(p.ppid) && family.insert(pid).second) grew = true;
  }
  for (int pid : family)
    if (auto it = procs.find(pid); it != procs.end()) out.push_back(it->second);
  return out;
}

std::string environment_value(int pid, const std::string& name) {
  const std::string env = read_text("/proc/" + std::to_string(pid) + "/environ");
  std::size_t at = 0;
  while (at < env.size()) {
    const auto end = env.find('\0', at);
    const std::string item = env.substr(at, end - at);
    if (item.starts_with(name + "=")) return item.substr(name.size() + 1);
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return "";
}

// The started app: its process group, its standard error as lines.
class RunningApp {
 public:
  RunningApp(const std::vector<std::string>& argv, const std::map<std::string, std::string>& extra_env) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return;
    std::vector<std::string> env_text;
    for (char** e = environ; *e; ++e) {
      const std::string item(*e);
      if (!extra_env.contains(item.substr(0, item.find('=')))) env_text.push_back(item);
    }
    for (const auto& [k, v] : extra_env) env_text.push_back(k + "=" + v);
    std::vector<char*> cenv, cargv;
    for (auto& e : env_text) cenv.push_back(e.data());
    cenv.push_back(nullptr);
    std::vector<std::string> args = argv;
    for (auto& a : args) cargv.push_back(a.data());
    cargv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attr, 0);
    if (posix_spawn(&pid_, cargv[0], &actions, &attr, cargv.data(), cenv.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    close(fds[1]);
    err_ = fdopen(fds[0], "r");
  }
  // Ends the app as closing its window would: the shell goes, the runtime
  // cleans up after it; whatever of the group is left goes last.
  ~RunningApp() {
    if (pid_ > 0) {
      kill(shell_ > 0 ? shell_ : pid_, SIGTERM);
      if (err_) fclose(err_);
      err_ = nullptr;
      int status = 0;
      waitpid(pid_, &status, 0);
      kill(-pid_, SIGKILL);
    }
    if (err_) fclose(err_);
  }
  int pid() const { return pid_; }
  void set_shell(int pid) { shell_ = pid; }

  // Reads standard error until a line holds `text`; false when the app ends
  // first. Everything read is kept for the failure message.
  bool wait_for_line(const std::string& text) {
    if (!err_) return false;
    char* line = nullptr;
    size_t cap = 0;
    bool found = false;
    while (!found && getline(&line, &cap, err_) > 0) {
      log_ += line;
      found = std::string(line).find(text) != std::string::npos;
    }
    free(line);
    return found;
  }
  const std::string& log() const { return log_; }

 private:
  pid_t pid_ = -1;
  pid_t shell_ = 0;
  FILE* err_ = nullptr;
  std::string log_;
};

class AppImageLibraries : public ::testing::Test {
 protected:
  void SetUp() override {
    source_ = std::getenv("TILLRO_SOURCE_DIR") ? std::getenv("TILLRO_SOURCE_DIR") : TILLRO_SOURCE_DIR;
    excludes_ = ExcludeList::load(fs::path(source_) / "tools/appimage/excludelist");
    ASSERT_FALSE(excludes_.libraries.empty());
    home_ = std::getenv("HOME") ? std::getenv("HOME") : "";
    ASSERT_FALSE(home_.empty());
    ASSERT_FALSE(under(home_, source_)) << "the window harness gives the test a fresh HOME outside the checkout";
  }

  std::string source_;
  std::string home_;
  ExcludeList excludes_;
};

TEST_F(AppImageLibraries, EveryMappedFileOfEveryProcessIsInTheImageOrProvidedByTheHost) {
  std::vector<std::string> argv;
  std::map<std::string, std::string> env{{"TILLRO_LOG", "1"}};
  if (const char* appdir = std::getenv("TILLRO_APPDIR")) {
    argv = {std::string(appdir) + "/AppRun"};
    env["APPDIR"] = appdir;
  } else {
    const fs::path image = std::getenv("TILLRO_APPIMAGE") ? fs::path(std::getenv("TILLRO_APPIMAGE"))
                                                          : fs::path(source_) / "build/Tillro-Linux.AppImage";
    ASSERT_TRUE(fs::exists(image)) << image << " is missing: run `make appimage` first";
    // A copy outside the checkout, as a user's download would be.
    const fs::path copy = fs::path(home_) / "Downloads" / "Tillro-Linux.AppImage";
    fs::create_directories(copy.parent_path());
    fs::copy_file(image, copy, fs::copy_options::overwrite_existing);
    fs::permissions(copy, fs::perms::owner_all, fs::perm_options::add);
    argv = {copy.string()};
    env.erase("APPDIR");
  }

  RunningApp app(argv, env);
  ASSERT_GT(app.pid(), 0);
  ASSERT_TRUE(app.wait_for_line("page loaded")) << "the app ended before its first page:\n" << app.log();

  const auto family = descendants_of(app.pid());
  int shell = 0;
  for (const auto& p : family)
    if (p.exe.ends_with("/usr/bin/tillro")) shell = p.pid;
  ASSERT_NE(shell, 0) << "no shell process among the app's";
  app.set_shell(shell);
  const std::string appdir = fs::canonical(environment_value(shell, "APPDIR")).string();
  ASSERT_TRUE(under(fs::read_symlink("/proc/" + std::to_string(shell) + "/exe").string(), appdir))
      << "the shell runs from outside the image folder " << appdir;

  std::map<std::string, int> kinds;
  std::set<std::string> outside;
  std::map<int, Proc> by_pid;
  for (const auto& p : descendants_of(shell)) by_pid[p.pid] = p;
  for (const auto& [pid, p] : by_pid) {
    kinds[fs::path(p.exe).filename().string()]++;
    std::istringstream maps(read_text("/proc/" + std::to_string(pid) + "/maps"));
    for (std::string line; std::getline(maps, line);) {
      // address perms offset device inode path
      std::istringstream fields(line);
      std::string skip, path;
      for (int i = 0; i < 5; ++i) fields >> skip;
      std::getline(fields >> std::ws, path);
      if (path.ends_with(" (deleted)")) path.resize(path.size() - 10);
      if (is_pseudo(path) || under(path, appdir)) continue;
      // The user's own data (caches, settings, the app's store), never code.
      if (under(path, home_) && !is_shared_object(path)) continue;
      if (excludes_.covers(path)) continue;
      outside.insert(fs::path(p.exe).filename().string() + ": " + path);
    }
  }
  for (const char* needed : {"tillro", "WebKitWebProcess", "WebKitNetworkProcess"})
    EXPECT_GT(kinds[needed], 0) << "no " << needed << " process was running";
  std::string list;
  for (const auto& o : outside) list += "  " + o + "\n";
  EXPECT_TRUE(outside.empty()) << "files mapped from outside the image and not on the exclude list:\n" << list;

  // The web process runs inside the image's bubblewrap sandbox.
  for (const auto& [pid, p] : by_pid) {
    if (!p.exe.ends_with("/WebKitWebProcess")) continue;
    EXPECT_TRUE(under(p.exe, appdir)) << p.exe;
    auto parent = by_pid.find(p.ppid);
    ASSERT_NE(parent, by_pid.end()) << "the web process's parent is not the app's";
    EXPECT_EQ(parent->second.exe, appdir + "/usr/bin/bwrap") << "the web process is not sandboxed by the image's bubblewrap";
  }
}

}  // namespace
}  // namespace tillro

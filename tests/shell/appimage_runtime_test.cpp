// The AppImage runtime, run as users run it: small real AppImages made with
// tools/appimage/pack.sh from an AppDir whose AppRun is a shell script that
// reports what it was given. Each test has its own TMPDIR, so "the temporary
// folder is gone" means that folder is empty again.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/asset_fixtures.h"
#include "support/process.h"

namespace tillro {
namespace appimage_runtime_test {

namespace fs = std::filesystem;
using testing::list_dir;
using testing::read_file;
using testing::TempDir;
using testing::write_file;

// Reports its environment and arguments, tells the test through a FIFO when
// asked to wait to be killed, restarts itself through $APPIMAGE once when
// asked (as the shell's restart does), and exits with $APPRUN_EXIT.
constexpr const char* kAppRun = R"sh(#!/bin/sh
echo "APPIMAGE=$APPIMAGE"
echo "APPDIR=$APPDIR"
echo "ARGV0=$ARGV0"
if grep -q " $APPDIR fuse" /proc/mounts; then echo "mounted=yes"; else echo "mounted=no"; fi
echo "data=$(cat "$APPDIR/usr/share/data.txt")"
for a in "$@"; do echo "arg=[$a]"; done
if [ -n "$APPRUN_READY_FIFO" ]; then
  echo "$$ $APPDIR" > "$APPRUN_READY_FIFO"
  exec sleep 100000
fi
if [ -n "$APPRUN_RESTART_MARK" ] && [ -e "$APPRUN_RESTART_MARK" ]; then
  if [ -e "$(cat "$APPRUN_RESTART_MARK")" ]; then echo "previous=kept"; else echo "previous=released"; fi
  echo "previous_held=$(ls -l /proc/$$/fd | grep -c -F "$(cat "$APPRUN_RESTART_MARK")")"
fi
if [ -n "$APPRUN_RESTART_MARK" ] && [ ! -e "$APPRUN_RESTART_MARK" ]; then
  echo "$APPDIR" > "$APPRUN_RESTART_MARK"
  exec "$APPIMAGE" "$@"
fi
exit "${APPRUN_EXIT:-0}"
)sh";

struct Outcome {
  int status = -1;  // exit status, or 128 + signal
  std::string out, err;
};

// The AppImages of the suite, made once.
class AppImages {
 public:
  AppImages() {
    fs::path app = dir_.path() / "AppDir";
    fs::create_directories(app / "usr/share");
    write_file(app / "AppRun", kAppRun);
    fs::permissions(app / "AppRun", fs::perms(0755));
    write_file(app / "usr/share/data.txt", "inside the image");
    fs::create_symlink("usr/share/data.txt", app / "data-link");
    write_file(app / "usr/share/readonly.txt", "read only");
    fs::permissions(app / "usr/share/readonly.txt", fs::perms(0444));
    // Incompressible bytes, so that the image is large enough to cut in half.
    std::string noise(256 * 1024, '\0');
    std::uint32_t x = 2463534242u;
    for (char& c : noise) {
      x ^= x << 13, x ^= x >> 17, x ^= x << 5;
      c = static_cast<char>(x);
    }
    write_file(app / "usr/share/noise.bin", noise);
    good_ = dir_.path() / "Tillro Test.AppImage";
    auto packed = testing::run_program_in(
        "", {TILLRO_SOURCE_DIR "/tools/appimage/pack.sh", app.string(), APPIMAGE_RUNTIME_PATH, good_.string()});
    pack_error_ = packed.ok ? "" : packed.err;
  }
  const fs::path& good() const { return good_; }
  const std::string& pack_error() const { return pack_error_; }

 private:
  TempDir dir_;
  fs::path good_;
  std::string pack_error_;
};

AppImages& images() {
  static AppImages* made = new AppImages();
  return *made;
}

std::map<std::string, std::string> lines_of(const std::string& out) {
  std::map<std::string, std::string> m;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    auto eq = line.find('=');
    if (eq != std::string::npos && !line.starts_with("arg=")) m[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return m;
}

std::vector<std::string> args_of(const std::string& out) {
  std::vector<std::string> args;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);)
    if (line.starts_with("arg=[") && line.ends_with("]")) args.push_back(line.substr(5, line.size() - 6));
  return args;
}

class RuntimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(images().pack_error(), "");
    tmp_ = work_.path() / "tmp";
    fs::create_directories(tmp_);
  }

  // Starts `file` in `cwd`, as "./<name>" when that is its folder, with
  // TMPDIR set to the test's own folder and `env` added; `in_child` runs
  // in the new process just before the exec.
  pid_t start(const fs::path& file, const std::vector<std::string>& args,
              const std::map<std::string, std::string>& env, const fs::path& cwd = {},
              const std::function<void()>& in_child = {}) {
    fs::path out = work_.path() / "out", errs = work_.path() / "err";
    std::string shown = cwd == file.parent_path() ? "./" + file.filename().string() : file.string();
    pid_t pid = fork();
    if (pid == 0) {
      setenv("TMPDIR", tmp_.c_str(), 1);
      unsetenv("APPIMAGE_EXTRACT_AND_RUN");
      for (const auto& [k, v] : env) setenv(k.c_str(), v.c_str(), 1);
      if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(120);
      int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      int e = open(errs.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(o, 1), dup2(e, 2);
      if (in_child) in_child();
      std::vector<char*> argv{shown.data()};
      std::vector<std::string> copy = args;
      for (auto& a : copy) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(shown.c_str(), argv.data());
      _exit(121);
    }
    return pid;
  }

  Outcome finish(pid_t pid) {
    int status = 0;
    Outcome r;
    if (waitpid(pid, &status, 0) != pid) return r;
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.out = read_file(work_.path() / "out");
    r.err = read_file(work_.path() / "err");
    return r;
  }

  Outcome run(const fs::path& file, const std::vector<std::string>& args,
          const std::map<std::string, std::string>& env = {}, const fs::path& cwd = {},
          const std::function<void()>& in_child = {}) {
    return finish(start(file, args, env, cwd, in_child));
  }

  // A FIFO the app writes "<pid> <APPDIR>" into once it runs.
  fs::path make_fifo() {
    fs::path fifo = work_.path() / "ready";
    EXPECT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    return fifo;
  }

  // Waits for the app's line on the FIFO (the bound only catches a hang).
  std::pair<pid_t, std::string> await_ready(const fs::path& fifo) {
    int fd = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    std::string line;
    pollfd p{fd, POLLIN, 0};
    while (line.find('\n') == std::string::npos && poll(&p, 1, 60000) > 0) {
      char buf[512];
      ssize_t n = read(fd, buf, sizeof buf);
      if (n <= 0) break;
      line.append(buf, static_cast<size_t>(n));
    }
    close(fd);
    std::istringstream in(line);
    pid_t pid = 0;
    std::string appdir;
    in >> pid >> appdir;
    return {pid, appdir};
  }

  TempDir work_;
  fs::path tmp_;
};

// Both ways of running: mounted through FUSE, and extracted.
class RunModes : public RuntimeTest, public ::testing::WithParamInterface<bool> {
 protected:
  bool extracted() const { return GetParam(); }
  std::map<std::string, std::string> mode_env(std::map<std::string, std::string> env = {}) const {
    if (extracted()) env["APPIMAGE_EXTRACT_AND_RUN"] = "1";
    return env;
  }
  // The mounted runs fall back to extracting where FUSE cannot mount (a
  // container without the right); what they show is then only the fallback.
  void expect_mode(const std::map<std::string, std::string>& seen) {
    if (extracted()) {
      EXPECT_EQ(seen.at("mounted"), "no");
    } else if (seen.at("mounted") != "yes") {
      GTEST_SKIP() << "FUSE cannot mount here; the runtime extracted instead";
    }
  }
};

TEST_P(RunModes, RunsAppRunWithItsVariablesArgumentsAndExitStatus) {
  const fs::path& file = images().good();
  const std::vector<std::string> args{"two words", "", "--name=it's \"quoted\"", "ünï cödé"};
  Outcome r = run(file, args, mode_env({{"APPRUN_EXIT", "7"}}), file.parent_path());
  EXPECT_EQ(r.status, 7) << r.err;
  auto seen = lines_of(r.out);
  EXPECT_EQ(seen["APPIMAGE"], file.string());
  EXPECT_EQ(seen["ARGV0"], "./" + file.filename().string());
  EXPECT_EQ(seen["data"], "inside the image");
  EXPECT_EQ(args_of(r.out), args);
  EXPECT_TRUE(seen["APPDIR"].starts_with(tmp_.string() + "/")) << seen["APPDIR"];
  EXPECT_EQ(list_dir(tmp_), std::vector<std::string>{}) << "the temporary folder outlived the app";
  EXPECT_EQ(read_file("/proc/mounts").find(seen["APPDIR"]), std::string::npos);
  expect_mode(seen);
}

TEST_P(RunModes, CleansUpWhenTheAppIsKilledOrTheRuntimeIsAskedToStop) {
  struct Case {
    const char* what;
    int signal;
    bool to_runtime;
  };
  for (const Case& c : {Case{"app killed", SIGKILL, false}, Case{"app terminated", SIGTERM, false},
                        Case{"runtime terminated", SIGTERM, true}, Case{"runtime hung up", SIGHUP, true}}) {
    SCOPED_TRACE(c.what);
    fs::path fifo = make_fifo();
    pid_t runtime = start(images().good(), {}, mode_env({{"APPRUN_READY_FIFO", fifo.string()}}));
    auto [app, appdir] = await_ready(fifo);
    ASSERT_GT(app, 0);
    EXPECT_TRUE(fs::exists(appdir / fs::path("AppRun")));
    ASSERT_EQ(kill(c.to_runtime ? runtime : app, c.signal), 0);
    Outcome r = finish(runtime);
    // The runtime reports how the app ended; a signal sent to the runtime
    // reached the app.
    EXPECT_EQ(r.status, 128 + c.signal) << r.err;
    EXPECT_NE(kill(app, 0), 0) << "the app outlived the runtime";
    EXPECT_EQ(list_dir(tmp_), std::vector<std::string>{});
    fs::remove(fifo);
    expect_mode(lines_of(r.out));
  }
}

// The shell restarts by executing the file $APPIMAGE names with its arguments:
// a runtime started from inside the app it runs must work the same, and the
// first run's folder, no longer used, is gone before the restarted app runs
// rather than kept until it ends.
TEST_P(RunModes, TheAppRestartsThroughTheFileAppImageNames) {
  fs::path mark = work_.path() / "restarted";
  Outcome r = run(images().good(), {"keep me"}, mode_env({{"APPRUN_RESTART_MARK", mark.string()}, {"APPRUN_EXIT", "3"}}));
  EXPECT_EQ(r.status, 3) << r.err;
  ASSERT_TRUE(fs::exists(mark));
  EXPECT_EQ(args_of(r.out), (std::vector<std::string>{"keep me", "keep me"}));
  auto seen = lines_of(r.out);
  EXPECT_EQ(seen["previous"], "released");
  EXPECT_EQ(seen["previous_held"], "0") << "the restarted app still holds the first run's folder";
  EXPECT_NE(seen["APPDIR"], read_file(mark).substr(0, read_file(mark).size() - 1));
  EXPECT_EQ(list_dir(tmp_), std::vector<std::string>{});
}

// A runtime killed before it can clean up leaves its extracted copy behind;
// the next start removes it, but never a copy still in use: that of another
// runtime running at the same time, or of an app whose runtime was killed
// under it and which runs on from its copy.
TEST_F(RuntimeTest, AStartRemovesTheCopiesOfKilledRuntimesAndKeepsThoseInUse) {
  const auto extract = std::map<std::string, std::string>{{"APPIMAGE_EXTRACT_AND_RUN", "1"}};
  auto copies = [&] {
    std::vector<std::string> names;
    for (const auto& name : list_dir(tmp_))
      if (name.starts_with("appimage-run.")) names.push_back(name);
    return names;
  };
  // An app whose runtime is killed is passed to the test, which then can
  // wait for it as for its own child.
  ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  struct NoLongerReaper {
    ~NoLongerReaper() { prctl(PR_SET_CHILD_SUBREAPER, 0); }
  } restore;
  // Apps first, then runtimes: ended and reaped however the test ends.
  struct EndAll {
    std::vector<pid_t> pids;
    ~EndAll() {
      for (pid_t pid : pids)
        if (kill(pid, SIGKILL) == 0) waitpid(pid, nullptr, 0);
    }
  } end_all;

  // Killed mid-extract: the file size limit stops the runtime with a signal
  // in the middle of writing the image's largest file.
  Outcome cut = run(images().good(), {}, extract, {}, [] {
    rlimit limit{64 * 1024, 64 * 1024};
    setrlimit(RLIMIT_FSIZE, &limit);
  });
  ASSERT_EQ(cut.status, 128 + SIGXFSZ) << cut.err;
  const auto killed_mid_extract = copies();
  ASSERT_EQ(killed_mid_extract.size(), 1u);
  EXPECT_TRUE(fs::exists(tmp_ / killed_mid_extract[0] / "AppRun"));
  EXPECT_FALSE(fs::exists(tmp_ / killed_mid_extract[0] / "usr/share/readonly.txt")) << "the extraction was not cut";

  // Killed while its app runs, which goes on from the copy.
  fs::path fifo = make_fifo();
  pid_t orphaned_runtime =
      start(images().good(), {}, {{"APPIMAGE_EXTRACT_AND_RUN", "1"}, {"APPRUN_READY_FIFO", fifo.string()}});
  auto [orphan, orphan_dir] = await_ready(fifo);
  ASSERT_GT(orphan, 0);
  end_all.pids.push_back(orphan);
  ASSERT_EQ(kill(orphaned_runtime, SIGKILL), 0);
  ASSERT_EQ(finish(orphaned_runtime).status, 128 + SIGKILL);
  ASSERT_EQ(kill(orphan, 0), 0) << "the app ended with its runtime";
  fs::remove(fifo);

  // Another runtime running at the same time.
  fifo = make_fifo();
  pid_t running =
      start(images().good(), {}, {{"APPIMAGE_EXTRACT_AND_RUN", "1"}, {"APPRUN_READY_FIFO", fifo.string()}});
  auto [running_app, running_dir] = await_ready(fifo);
  ASSERT_GT(running_app, 0);
  end_all.pids.insert(end_all.pids.begin(), running_app);
  end_all.pids.push_back(running);
  fs::remove(fifo);

  // A start, in either mode.
  for (bool extracted : {false, true}) {
    SCOPED_TRACE(extracted ? "extracted" : "mounted");
    Outcome r = run(images().good(), {}, extracted ? extract : std::map<std::string, std::string>{});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(lines_of(r.out)["data"], "inside the image");
    EXPECT_FALSE(fs::exists(tmp_ / killed_mid_extract[0]));
    for (const std::string& in_use : {orphan_dir, running_dir})
      EXPECT_TRUE(fs::exists(in_use / fs::path("usr/share/data.txt"))) << in_use << ": a copy in use was removed";
    EXPECT_EQ(copies().size(), 2u);
  }

  // Once the orphaned app ends too, its copy is no one's.
  ASSERT_EQ(kill(orphan, SIGKILL), 0);
  ASSERT_EQ(waitpid(orphan, nullptr, 0), orphan);
  end_all.pids.erase(std::find(end_all.pids.begin(), end_all.pids.end(), orphan));
  EXPECT_TRUE(fs::exists(orphan_dir)) << "the kill itself leaves the copy";
  Outcome r = run(images().good(), {}, extract);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(fs::exists(orphan_dir));
  EXPECT_TRUE(fs::exists(running_dir / fs::path("AppRun")));

  ASSERT_EQ(kill(running_app, SIGTERM), 0);
  EXPECT_EQ(finish(running).status, 128 + SIGTERM);
  end_all.pids.clear();
  EXPECT_EQ(list_dir(tmp_), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(AppImageRuntime, RunModes, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Extracted" : "Mounted"; });

TEST_F(RuntimeTest, ExtractsTheImageIntoSquashfsRootOnceAndNeverOverIt) {
  fs::path cwd = work_.path() / "here";
  fs::create_directories(cwd);
  Outcome r = run(images().good(), {"--appimage-extract"}, {}, cwd);
  ASSERT_EQ(r.status, 0) << r.err;
  fs::path root = cwd / "squashfs-root";
  EXPECT_EQ(read_file(root / "usr/share/data.txt"), "inside the image");
  EXPECT_TRUE(fs::is_symlink(root / "data-link"));
  EXPECT_EQ(fs::read_symlink(root / "data-link"), "usr/share/data.txt");
  EXPECT_EQ(fs::status(root / "AppRun").permissions() & fs::perms::all, fs::perms(0755));
  EXPECT_EQ(fs::status(root / "usr/share/readonly.txt").permissions() & fs::perms::all, fs::perms(0444));
  EXPECT_EQ(r.out.find("APPDIR="), std::string::npos) << "extracting must not run the app";

  write_file(root / "usr/share/data.txt", "changed by the user");
  Outcome again = run(images().good(), {"--appimage-extract"}, {}, cwd);
  EXPECT_NE(again.status, 0);
  EXPECT_NE(again.err.find("squashfs-root already exists"), std::string::npos) << again.err;
  EXPECT_EQ(read_file(root / "usr/share/data.txt"), "changed by the user");
  EXPECT_EQ(list_dir(cwd), std::vector<std::string>{"squashfs-root"});
}

TEST_F(RuntimeTest, PrintsItsVersionWithoutRunningTheApp) {
  Outcome r = run(images().good(), {"--appimage-version"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, std::string("AppImage runtime ") + APPIMAGE_RUNTIME_VERSION + "\n");
  Outcome unknown = run(images().good(), {"--appimage-frobnicate"});
  EXPECT_NE(unknown.status, 0);
  EXPECT_NE(unknown.err.find("unknown option --appimage-frobnicate"), std::string::npos) << unknown.err;
  EXPECT_EQ(unknown.out, "");
}

TEST_F(RuntimeTest, RefusesADamagedImageWithAClearText) {
  const std::string good = read_file(images().good());
  const auto runtime_size = static_cast<size_t>(fs::file_size(APPIMAGE_RUNTIME_PATH));
  ASSERT_GT(good.size(), runtime_size + 64 * 1024);
  struct Case {
    const char* what;
    std::string bytes;
    std::string says;
  };
  std::string bad_magic = good;
  bad_magic.replace(runtime_size, 4, "XXXX");
  std::string bad_tables = good;
  // The superblock's table offsets (inode, directory, fragment, export) point
  // past the end of the file.
  for (size_t at = runtime_size + 64; at < runtime_size + 96; ++at) bad_tables[at] = '\x7f';
  // The block size (bytes 12 to 15, little-endian) and the block log (22, 23)
  // that must state it again.
  auto with_block = [&](std::uint32_t size, std::uint16_t log) {
    std::string bytes = good;
    for (size_t i = 0; i < 4; ++i) bytes[runtime_size + 12 + i] = static_cast<char>(size >> (8 * i));
    for (size_t i = 0; i < 2; ++i) bytes[runtime_size + 22 + i] = static_cast<char>(log >> (8 * i));
    return bytes;
  };
  std::string flipped_block = good;
  std::uint32_t flipped_size = 0;
  for (size_t i = 0; i < 4; ++i) {
    if (i < 3) flipped_block[runtime_size + 12 + i] = static_cast<char>(~flipped_block[runtime_size + 12 + i]);
    flipped_size |= std::uint32_t{static_cast<unsigned char>(flipped_block[runtime_size + 12 + i])} << (8 * i);
  }
  for (const Case& c : {
           Case{"cut in half", good.substr(0, runtime_size + (good.size() - runtime_size) / 2), "truncated"},
           Case{"superblock overwritten", bad_magic, "no squashfs image follows the runtime"},
           Case{"tables out of the file", bad_tables, "cannot be read"},
           Case{"block size flipped", flipped_block,
                "the image is damaged: its block size (" + std::to_string(flipped_size) +
                    " bytes) is not a power of two"},
           Case{"block size against its log", with_block(65536, 17),
                "the image is damaged: its block size (65536 bytes) and block log (17) disagree"},
           Case{"block size beyond 1 MiB", with_block(2 << 20, 21),
                "the image is damaged: its block size (2097152 bytes) is not a power of two from 4096 to 1048576"},
           Case{"runtime alone", good.substr(0, runtime_size), "no image follows the runtime"},
       }) {
    SCOPED_TRACE(c.what);
    // Refused alike whether it would be mounted or extracted.
    std::vector<std::string> said;
    for (const char* mode : {"0", "1"}) {
      fs::path file = work_.path() / "Damaged.AppImage";
      write_file(file, c.bytes);
      fs::permissions(file, fs::perms(0755));
      Outcome r = run(file, {}, {{"APPIMAGE_EXTRACT_AND_RUN", mode}});
      EXPECT_EQ(r.status, 127);
      EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
      EXPECT_EQ(r.out, "") << "the app must not start";
      EXPECT_EQ(list_dir(tmp_), std::vector<std::string>{});
      said.push_back(r.err);
    }
    EXPECT_EQ(said[0], said[1]);
    fs::path cwd = work_.path() / "extract";
    fs::create_directories(cwd);
    Outcome x = run(work_.path() / "Damaged.AppImage", {"--appimage-extract"}, {}, cwd);
    EXPECT_NE(x.status, 0);
    EXPECT_NE(x.err.find(c.says), std::string::npos) << x.err;
    EXPECT_EQ(list_dir(cwd), std::vector<std::string>{});
  }
}

}  // namespace appimage_runtime_test
}  // namespace tillro

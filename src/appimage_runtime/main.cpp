// The program at the front of the AppImage file. It runs the app that the
// squashfs image after it holds: mounted read-only through FUSE when it can,
// else extracted to a private temporary folder. It stays the app's parent,
// passes signals on, returns the app's exit status and removes what it made.
//
//   <AppImage> [args...]           run $APPDIR/AppRun with the arguments
//   <AppImage> --appimage-extract  write the image to ./squashfs-root
//   <AppImage> --appimage-version  print the runtime's version
//
// APPIMAGE_EXTRACT_AND_RUN=1 extracts even when FUSE works.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "appimage_runtime/handoff.h"
#include "appimage_runtime/image.h"
#include "appimage_runtime/mount.h"
#include "appimage_runtime/private_dir.h"

namespace tillro::appimage {
namespace {

// The app could not be started at all (as a shell says of a command it cannot run).
constexpr int kCannotStart = 127;

// Passed on to the app; the runtime itself only waits.
constexpr int kForwarded[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2};

std::string self_path() {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  return std::string(buf, static_cast<size_t>(n));
}

int fail(const std::string& what, int code) {
  std::fprintf(stderr, "AppImage: %s\n", what.c_str());
  return code;
}

sigset_t waited_signals() {
  sigset_t set;
  sigemptyset(&set);
  for (int s : kForwarded) sigaddset(&set, s);
  sigaddset(&set, SIGCHLD);
  return set;
}

// A signal that would end the runtime arrived while it was still preparing.
int pending_stop() {
  sigset_t pending;
  if (sigpending(&pending) != 0) return 0;
  for (int s : {SIGTERM, SIGINT, SIGHUP, SIGQUIT})
    if (sigismember(&pending, s)) return s;
  return 0;
}

int extract_here(Image& image) {
  const std::string target = "squashfs-root";
  struct stat st {};
  if (lstat(target.c_str(), &st) == 0)
    return fail("./" + target + " already exists; move it away first", 1);
  // Written beside it under a hidden name and renamed at the end, so a failed
  // extraction never leaves a half tree under the expected name.
  char tmpl[] = ".squashfs-root.XXXXXX";
  if (!mkdtemp(tmpl)) return fail(std::string("cannot make a folder here: ") + std::strerror(errno), 1);
  Status s = image.extract(tmpl, [] { return false; });
  if (s && chmod(tmpl, image.root_mode() | 0700) != 0) s = err(std::string("cannot set the folder's mode: ") + std::strerror(errno));
  if (s && renameat2(AT_FDCWD, tmpl, AT_FDCWD, target.c_str(), RENAME_NOREPLACE) != 0)
    s = err("cannot rename the extracted folder to ./" + target + ": " + std::strerror(errno));
  if (!s) {
    (void)remove_tree(tmpl);
    return fail(s.error(), 1);
  }
  std::printf("%s\n", target.c_str());
  return 0;
}

// What the app runs from: a mount or an extracted copy, released once.
struct Workspace {
  std::unique_ptr<Mount> mount;
  std::string dir;
  Fd lock;  // an extracted copy's (private_dir.h), shared with the app
  bool released = false;

  void release() {
    if (released) return;
    released = true;
    if (mount) {
      (void)mount->stop();
      if (rmdir(dir.c_str()) != 0)
        std::fprintf(stderr, "AppImage: cannot remove %s: %s\n", dir.c_str(), std::strerror(errno));
    } else if (Status s = remove_tree(dir); !s) {
      std::fprintf(stderr, "AppImage: %s\n", s.error().c_str());
    }
  }
};

// Starts AppRun in the workspace with the runtime's arguments and waits for
// it, passing the forwarded signals on and releasing the workspace early when
// the app restarts into a new runtime (handoff.h). Returns the app's exit
// status, or 128 + the signal that ended it.
int run_app(Workspace& ws, int argc, char** argv, const sigset_t& old_mask) {
  std::string apprun = ws.dir + "/AppRun";
  std::vector<char*> args;
  args.push_back(apprun.data());
  for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
  args.push_back(nullptr);
  // Made before fork: the child of a threaded process may only call
  // async-signal-safe functions until it execs.
  std::string exec_failed = "AppImage: cannot run " + apprun + ": ";
  auto handoff = offer_handoff(ws.lock.get());  // without it, a restart only keeps the old copy longer

  const sigset_t waited = waited_signals();
  Fd signals(signalfd(-1, &waited, SFD_CLOEXEC));
  if (!signals) return fail(std::string("cannot wait for signals: ") + std::strerror(errno), kCannotStart);

  pid_t child = fork();
  if (child < 0) return fail(std::string("cannot start the app: ") + std::strerror(errno), kCannotStart);
  if (child == 0) {
    sigprocmask(SIG_SETMASK, &old_mask, nullptr);
    if (handoff) keep_for_child(handoff->child_end);
    // The app holds the extracted copy in use with the runtime: should the
    // runtime be killed, the app goes on running from it.
    if (ws.lock) keep_for_child(ws.lock.get());
    execv(apprun.c_str(), args.data());
    // strerrordesc_np reads a fixed table, unlike strerror's locale lookup.
    const char* why = strerrordesc_np(errno);
    struct iovec parts[] = {{exec_failed.data(), exec_failed.size()},
                            {const_cast<char*>(why ? why : "unknown error"), std::strlen(why ? why : "unknown error")},
                            {const_cast<char*>("\n"), 1}};
    ssize_t ignored = writev(STDERR_FILENO, parts, 3);
    (void)ignored;
    _exit(kCannotStart);
  }
  int ours = -1;
  if (handoff) {
    close(handoff->child_end);
    ours = handoff->ours.get();
  }

  for (;;) {
    pollfd fds[2] = {{signals.get(), POLLIN, 0}, {ours, POLLIN, 0}};
    if (poll(fds, ours >= 0 ? 2 : 1, -1) < 0) continue;  // EINTR
    if (ours >= 0 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR))) {
      bool closed = false;
      if (read_claim(ours, child, closed)) {
        ws.release();
        answer_claim(ours);
      }
      if (closed) ours = -1;
    }
    if (!(fds[0].revents & POLLIN)) continue;
    signalfd_siginfo info{};
    if (read(signals.get(), &info, sizeof info) != sizeof info) continue;
    const int sig = static_cast<int>(info.ssi_signo);
    if (sig == SIGCHLD) {
      int status = 0;
      pid_t done = waitpid(child, &status, WNOHANG);
      if (done == child) {
        if (WIFEXITED(status)) return WEXITSTATUS(status);
        if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
      }
      continue;
    }
    // A terminal sends Ctrl-C and Ctrl-\ to the whole foreground group, the
    // app included: passing those on as well would deliver them twice.
    if ((sig == SIGINT || sig == SIGQUIT) && info.ssi_code == SI_KERNEL) continue;
    kill(child, sig);
  }
}

int run(int argc, char** argv) {
  const std::string self = self_path();
  if (self.empty()) return fail("cannot find the AppImage file itself", kCannotStart);

  if (argc > 1 && std::strncmp(argv[1], "--appimage-", 11) == 0) {
    const std::string option = argv[1];
    if (option == "--appimage-version") {
      std::printf("AppImage runtime %s\n", APPIMAGE_RUNTIME_VERSION);
      return 0;
    }
    if (option != "--appimage-extract")
      return fail("unknown option " + option + " (known: --appimage-extract, --appimage-version)", 1);
    auto image = Image::open(self);
    if (!image) return fail(self + ": " + image.error(), 1);
    return extract_here(**image);
  }

  claim_handoff();
  // The copies of runtimes killed before they could remove them.
  remove_abandoned_dirs("appimage-run");
  auto image = Image::open(self);
  if (!image) return fail(self + ": " + image.error(), kCannotStart);

  // Blocked before any thread starts, so that only the signalfd sees them; the
  // app gets the original mask back.
  sigset_t old_mask;
  const sigset_t waited = waited_signals();
  sigprocmask(SIG_BLOCK, &waited, &old_mask);

  setenv("APPIMAGE", self.c_str(), 1);
  setenv("ARGV0", argc > 0 ? argv[0] : self.c_str(), 1);

  const char* forced = std::getenv("APPIMAGE_EXTRACT_AND_RUN");
  const bool extract = (forced && std::strcmp(forced, "1") == 0) || !fuse_available();

  Workspace ws;
  if (!extract) {
    auto dir = make_private_dir("appimage-mount");
    if (!dir) return fail(dir.error(), kCannotStart);
    auto m = Mount::start(**image, *dir);
    if (m) {
      ws.mount = std::move(*m);
      ws.dir = *dir;
    } else {
      rmdir(dir->c_str());
    }
  }
  if (!ws.mount) {
    auto dir = make_locked_dir("appimage-run");
    if (!dir) return fail(dir.error(), kCannotStart);
    ws.dir = dir->path;
    ws.lock = std::move(dir->lock);
    Status s = (*image)->extract(ws.dir, [] { return pending_stop() != 0; });
    if (!s) {
      ws.release();
      if (int sig = pending_stop()) return 128 + sig;
      return fail("cannot extract the image to " + ws.dir + ": " + s.error(), kCannotStart);
    }
    image->reset();  // the extracted copy is all the app needs
  }
  setenv("APPDIR", ws.dir.c_str(), 1);

  int code = kCannotStart;
  if (int sig = pending_stop()) {
    code = 128 + sig;
  } else {
    code = run_app(ws, argc, argv, old_mask);
  }
  ws.release();
  return code;
}

}  // namespace
}  // namespace tillro::appimage

int main(int argc, char** argv) {
  int code = tillro::appimage::run(argc, argv);
  std::fflush(nullptr);
  // The FUSE thread may still sit in a read of a detached mount; ending the
  // process ends it.
  _exit(code);
}

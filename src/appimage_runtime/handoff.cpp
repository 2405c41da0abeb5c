#include "appimage_runtime/handoff.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace tillro::appimage {

namespace {

constexpr const char* kVariable = "APPIMAGE_RUNTIME_HANDOFF";

bool write_text(int fd, const std::string& text) {
  return send(fd, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size());
}

}  // namespace

Result<Handoff> offer_handoff(int workspace_lock) {
  int sv[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0)
    return err(std::string("cannot make the restart socket: ") + std::strerror(errno));
  Handoff h;
  h.ours = Fd(sv[0]);
  h.child_end = sv[1];
  std::string value = std::to_string(sv[1]) + " " + std::to_string(getpid()) + " " + std::to_string(workspace_lock);
  setenv(kVariable, value.c_str(), 1);
  return h;
}

void keep_for_child(int fd) {
  int flags = fcntl(fd, F_GETFD);
  if (flags >= 0) fcntl(fd, F_SETFD, flags & ~FD_CLOEXEC);
}

void claim_handoff() {
  const char* value = std::getenv(kVariable);
  if (!value) return;
  int fd = -1, lock = -1;
  long parent = 0;
  const bool parsed = std::sscanf(value, "%d %ld %d", &fd, &parent, &lock) >= 2;
  unsetenv(kVariable);
  // Only the direct child of the runtime that made the socket speaks on it;
  // in any other process the number may by now name something else.
  if (!parsed || fd < 0 || parent != static_cast<long>(getppid())) return;
  int type = 0;
  socklen_t len = sizeof type;
  if (getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &len) != 0 || type != SOCK_STREAM) return;
  Fd socket(fd);
  fcntl(fd, F_SETFD, FD_CLOEXEC);
  if (!write_text(fd, std::to_string(getpid()) + "\n")) return;
  char answer[8];
  ssize_t n;
  while ((n = recv(fd, answer, sizeof answer, 0)) < 0 && errno == EINTR) {
  }
  // Answered: the old runtime has removed its copy. Kept, the lock would
  // only pass on to this runtime's app, and to the next after each restart.
  struct stat st {};
  if (n > 0 && lock >= 0 && lock != fd && fstat(lock, &st) == 0 && S_ISDIR(st.st_mode)) close(lock);
}

bool read_claim(int ours, pid_t child, bool& closed) {
  char buf[32];
  ssize_t n = recv(ours, buf, sizeof buf - 1, MSG_DONTWAIT);
  closed = n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR);
  if (n <= 0) return false;
  buf[n] = '\0';
  return std::atol(buf) == static_cast<long>(child);
}

void answer_claim(int ours) { write_text(ours, "done\n"); }

}  // namespace tillro::appimage

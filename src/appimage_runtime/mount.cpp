#include "appimage_runtime/mount.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

extern "C" {
#include <ll.h>
}

namespace tillro::appimage {

namespace {

bool on_path(const char* program) {
  const char* path = std::getenv("PATH");
  std::string dirs = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
  size_t start = 0;
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string candidate = dirs.substr(start, end - start) + "/" + program;
    if (end > start && access(candidate.c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return access((std::string("/usr/bin/") + program).c_str(), X_OK) == 0 ||
         access((std::string("/bin/") + program).c_str(), X_OK) == 0;
}

// libfuse's own complaints (a mount refused in a container) would only
// confuse: the caller falls back to extracting and says so if that fails too.
void quiet_log(enum fuse_log_level, const char*, va_list) {}

fuse_lowlevel_ops operations() {
  fuse_lowlevel_ops ops;
  std::memset(&ops, 0, sizeof ops);
  ops.getattr = sqfs_ll_op_getattr;
  ops.opendir = sqfs_ll_op_opendir;
  ops.releasedir = sqfs_ll_op_releasedir;
  ops.readdir = sqfs_ll_op_readdir;
  ops.lookup = sqfs_ll_op_lookup;
  ops.open = sqfs_ll_op_open;
  ops.create = sqfs_ll_op_create;
  ops.release = sqfs_ll_op_release;
  ops.read = sqfs_ll_op_read;
  ops.readlink = sqfs_ll_op_readlink;
  ops.listxattr = sqfs_ll_op_listxattr;
  ops.getxattr = sqfs_ll_op_getxattr;
  ops.forget = sqfs_ll_op_forget;
  ops.statfs = stfs_ll_op_statfs;
  return ops;
}

// Decompressed data blocks kept for reads to come. squashfuse keeps 8; the
// kernel asks for a library's pages in windows around each page fault that
// straddle the image's blocks, and the app's processes fault in different
// files in turn, so with 8 a start decompressed more than twice the data it
// was served. 64 blocks (4 MiB with the 64 KiB blocks tools/appimage/pack.sh
// makes) bound what the runtime keeps while the app runs; the kernel's page
// cache keeps what was served.
constexpr size_t kCachedBlocks = 64;

// Without the memory for it, squashfuse's own cache stays.
void widen_block_cache(sqfs& fs) {
  sqfs_cache wider;
  if (sqfs_block_cache_init(&wider, kCachedBlocks) != SQFS_OK) return;
  sqfs_cache_destroy(&fs.data_cache);
  fs.data_cache = wider;
}

}  // namespace

bool fuse_available() {
  int fd = open("/dev/fuse", O_RDWR | O_CLOEXEC);
  if (fd < 0) return false;
  close(fd);
  return geteuid() == 0 || on_path("fusermount3");
}

Result<std::unique_ptr<Mount>> Mount::start(Image& image, const std::string& dir) {
  fuse_set_log_func(quiet_log);
  widen_block_cache(image.fs()->fs);
  std::unique_ptr<Mount> m(new Mount());
  char prog[] = "appimage";
  char opt[] = "-o";
  char opts[] = "ro,fsname=appimage,subtype=appimage";
  char* argv[] = {prog, opt, opts, nullptr};
  fuse_args args = FUSE_ARGS_INIT(3, argv);
  static const fuse_lowlevel_ops ops = operations();
  m->session_ = fuse_session_new(&args, &ops, sizeof ops, image.fs());
  if (!m->session_) return err("cannot set up FUSE");
  if (fuse_session_mount(m->session_, dir.c_str()) != 0) {
    fuse_session_destroy(m->session_);
    m->session_ = nullptr;
    return err("cannot mount the image with FUSE");
  }
  m->mounted_ = true;
  // The app must not inherit the channel: a process of it holding the channel
  // open would keep the mount alive after the runtime is gone.
  fcntl(fuse_session_fd(m->session_), F_SETFD, FD_CLOEXEC);
  std::thread([s = m->session_] { fuse_session_loop(s); }).detach();
  return m;
}

Status Mount::stop() {
  if (!mounted_) return ok_status();
  fuse_session_exit(session_);
  fuse_session_unmount(session_);
  mounted_ = false;
  return ok_status();
}

Mount::~Mount() {
  // The session is deliberately not destroyed: the serving thread may still
  // be reading from it until the process ends.
  (void)stop();
}

}  // namespace tillro::appimage

/*
 * Opens the squashfs image that follows the ELF runtime in an AppImage file and unpacks it into a
 * folder. Image::open() finds the image's start with elf_end(), checks its superblock, and only
 * then lets squashfuse read it; an Image is returned only if its root holds AppRun. extract()
 * walks the tree from the root through Extractor, which creates entries relative to open folder
 * descriptors.
 */
#include "appimage_runtime/image.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" {
#include <ll.h>
}

#include "appimage_runtime/superblock.h"

namespace tillro::appimage {

namespace {

// Reads exactly `size` bytes or fails: short reads are continued, interrupted ones repeated, and
// an end of file before the last byte gives false.
bool read_at(int fd, void* buf, size_t size, off_t at) {
  auto* p = static_cast<char*>(buf);
  while (size > 0) {
    ssize_t n = pread(fd, p, size, at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
    at += n;
  }
  return true;
}

bool write_all(int fd, const char* p, size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// A name as it may appear in one folder: never empty, ".", ".." or a path.
bool plain_name(const char* name, size_t size) {
  // The length comparison refuses a name with a NUL inside: three bytes "a", NUL, "b" have a
  // strlen() of 1.
  if (size == 0 || std::strlen(name) != size) return false;
  if (!std::strcmp(name, ".") || !std::strcmp(name, "..")) return false;
  return std::memchr(name, '/', size) == nullptr;
}

// State for one extract() call. It keeps a reference to the caller's `cancelled`, so it must not
// outlive that call; the buffer is shared by all files.
struct Extractor {
  sqfs* fs;
  const std::function<bool()>& cancelled;
  std::vector<char> buf = std::vector<char>(256 * 1024);

  Status file(sqfs_inode& inode, int dir, const char* name, const std::string& shown) {
    // O_EXCL makes a name that occurs twice in a folder an error rather than an overwrite. The
    // file stays private to its owner until its contents are complete.
    Fd out(openat(dir, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!out) return err("cannot write " + shown + ": " + std::strerror(errno));
    const auto total = static_cast<sqfs_off_t>(inode.xtra.reg.file_size);
    // Copies in pieces of up to 256 KiB: a 600 KiB file takes 256, 256 and 88. squashfuse may
    // return less than asked, so `at` moves by the size it reports. An empty file skips the loop.
    for (sqfs_off_t at = 0; at < total;) {
      sqfs_off_t size = std::min<sqfs_off_t>(static_cast<sqfs_off_t>(buf.size()), total - at);
      if (sqfs_read_range(fs, &inode, at, &size, buf.data()) != SQFS_OK || size <= 0)
        return err("the image is damaged: cannot read " + shown);
      if (!write_all(out.get(), buf.data(), static_cast<size_t>(size)))
        return err("cannot write " + shown + ": " + std::strerror(errno));
      at += size;
    }
    // fchmod() is not subject to the umask. The mask keeps the permission bits and drops setuid,
    // setgid and sticky: 04755 becomes 0755.
    if (fchmod(out.get(), inode.base.mode & 0777) != 0)
      return err("cannot set the mode of " + shown + ": " + std::strerror(errno));
    return ok_status();
  }

  Status symlink(sqfs_inode& inode, int dir, const char* name, const std::string& shown) {
    size_t size = 0;
    // Without a buffer, sqfs_readlink() reports the room needed including the closing NUL, so the
    // second call yields a terminated string.
    if (sqfs_readlink(fs, &inode, nullptr, &size) != SQFS_OK || size == 0)
      return err("the image is damaged: cannot read the link " + shown);
    std::vector<char> target(size);
    if (sqfs_readlink(fs, &inode, target.data(), &size) != SQFS_OK)
      return err("the image is damaged: cannot read the link " + shown);
    if (symlinkat(target.data(), dir, name) != 0)
      return err("cannot make the link " + shown + ": " + std::strerror(errno));
    return ok_status();
  }

  // Fills the already open folder `dir`; `shown` serves only for messages. Entries that are not
  // folders, regular files or links are passed over without an error. On failure or cancellation,
  // what was already written stays in place.
  Status folder(sqfs_inode& inode, int dir, const std::string& shown, int depth) {
    // Bounds the recursion, and with it the stack. The destination is depth 0, so depth 256 still
    // passes and 257 is refused.
    if (depth > 256) return err("the image is damaged: folders nested too deep at " + shown);
    sqfs_dir d;
    if (sqfs_dir_open(fs, &inode, &d, 0) != SQFS_OK) return err("the image is damaged: cannot read " + shown);
    sqfs_name namebuf;
    sqfs_dir_entry entry;
    sqfs_dentry_init(&entry, namebuf);
    sqfs_err e = SQFS_OK;
    // False means either the end of the folder or a read error; `e` tells them apart after the
    // loop. Cancellation is checked between entries, not inside a large file.
    while (sqfs_dir_next(fs, &d, &entry, &e)) {
      if (cancelled()) return err("cancelled");
      const char* name = sqfs_dentry_name(&entry);
      if (!plain_name(name, sqfs_dentry_name_size(&entry)))
        return err("the image is damaged: a bad name in " + shown);
      std::string child_shown = shown + "/" + name;
      sqfs_inode child;
      if (sqfs_inode_get(fs, &child, sqfs_dentry_inode(&entry)) != SQFS_OK)
        return err("the image is damaged: cannot read " + child_shown);
      Status s = ok_status();
      if (S_ISDIR(child.base.mode)) {
        if (mkdirat(dir, name, 0700) != 0) return err("cannot make " + child_shown + ": " + std::strerror(errno));
        Fd sub(openat(dir, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!sub) return err("cannot open " + child_shown + ": " + std::strerror(errno));
        s = folder(child, sub.get(), child_shown, depth + 1);
        // Set after the contents are in: a folder with mode 0555 would otherwise refuse its own
        // entries.
        if (s && fchmod(sub.get(), child.base.mode & 0777) != 0)
          s = err("cannot set the mode of " + child_shown + ": " + std::strerror(errno));
      } else if (S_ISREG(child.base.mode)) {
        s = file(child, dir, name, child_shown);
      } else if (S_ISLNK(child.base.mode)) {
        s = symlink(child, dir, name, child_shown);
      }
      if (!s) return s;
    }
    if (e != SQFS_OK) return err("the image is damaged: cannot read " + shown);
    return ok_status();
  }
};

}  // namespace

// Returns where the ELF file ends, which is where the image begins: the furthest end among the
// section header table, the program header table and the segments. With e_shoff 1000 and 10
// headers of 64 bytes, the first of these is 1640. Fields are used as read, without byte swapping,
// hence the check of class and byte order.
Result<std::uint64_t> elf_end(int fd) {
  Elf64_Ehdr eh;
  if (!read_at(fd, &eh, sizeof eh, 0) || std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 ||
      eh.e_ident[EI_CLASS] != ELFCLASS64 || eh.e_ident[EI_DATA] != ELFDATA2LSB)
    return err("the runtime is not a 64-bit little-endian ELF file");
  std::uint64_t end = eh.e_shoff + std::uint64_t(eh.e_shnum) * eh.e_shentsize;
  end = std::max<std::uint64_t>(end, eh.e_phoff + std::uint64_t(eh.e_phnum) * eh.e_phentsize);
  for (unsigned i = 0; i < eh.e_phnum; ++i) {
    Elf64_Phdr ph;
    if (!read_at(fd, &ph, sizeof ph, static_cast<off_t>(eh.e_phoff + std::uint64_t(i) * eh.e_phentsize)))
      return err("the runtime's program headers cannot be read");
    // p_filesz, not p_memsz: zero-filled memory takes no room in the file.
    end = std::max<std::uint64_t>(end, ph.p_offset + ph.p_filesz);
  }
  return end;
}

Result<std::unique_ptr<Image>> Image::open(const std::string& path) {
  std::unique_ptr<Image> image(new Image());
  image->fd_ = Fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!image->fd_) return err("cannot open " + path + ": " + std::strerror(errno));
  auto offset = elf_end(image->fd_.get());
  if (!offset) return err(offset.error());
  image->offset_ = *offset;
  struct stat st {};
  if (fstat(image->fd_.get(), &st) != 0) return err("cannot read " + path + ": " + std::strerror(errno));
  const auto size = static_cast<std::uint64_t>(st.st_size);
  if (size <= image->offset_) return err("no image follows the runtime (the file is truncated or not an AppImage)");

  // Checked before squashfuse reads anything through it, the same for
  // extracting and for mounting.
  squashfs_super_block sb {};
  // Cannot wrap around, because a size at or below the offset was refused above.
  const std::uint64_t available = size - image->offset_;
  if (available < sizeof sb)
    return err("the image is truncated: it needs at least " + std::to_string(sizeof sb) + " bytes, the file has " +
               std::to_string(available) + " after the runtime");
  if (!read_at(image->fd_.get(), &sb, sizeof sb, static_cast<off_t>(image->offset_)))
    return err("cannot read " + path + ": " + std::strerror(errno));
  if (Status checked = check_superblock(sb, available); !checked) return err(checked.error());

  auto* ll = static_cast<sqfs_ll*>(std::calloc(1, sizeof(sqfs_ll)));
  if (!ll) return err("out of memory");
  // The offset makes squashfuse count positions from the image's start, not the file's. Until
  // `ll_` is set below, each failing step has to release `ll` itself.
  if (sqfs_err e = sqfs_init(&ll->fs, image->fd_.get(), image->offset_); e != SQFS_OK) {
    std::free(ll);
    return err(squashfs_problem(e));
  }
  if (sqfs_ll_init(ll) != SQFS_OK) {
    sqfs_destroy(&ll->fs);
    std::free(ll);
    return err("cannot set up reading the image");
  }
  // From here on the destructor releases it, so the later returns need no cleanup of their own.
  image->ll_ = ll;

  sqfs_inode root;
  if (sqfs_inode_get(&ll->fs, &root, sqfs_inode_root(&ll->fs)) != SQFS_OK || !S_ISDIR(root.base.mode))
    return err("the image is damaged: its root folder cannot be read");
  bool found = false;
  // A missing entry is not an error to squashfuse but sets `found` to false. The lookup also moves
  // `root` on to the entry it finds, so it no longer describes the root folder afterwards.
  if (sqfs_lookup_path(&ll->fs, &root, "AppRun", &found) != SQFS_OK)
    return err("the image is damaged: its root folder cannot be read");
  if (!found) return err("the image holds no AppRun");
  return image;
}

Image::~Image() {
  if (ll_) {
    sqfs_ll_destroy(ll_);
    std::free(ll_);
  }
}

// Falls back to 0755 when the root inode cannot be read.
mode_t Image::root_mode() {
  sqfs_inode root;
  if (sqfs_inode_get(&ll_->fs, &root, sqfs_inode_root(&ll_->fs)) != SQFS_OK) return 0755;
  return root.base.mode & 0777;
}

// `dest` must already exist as a real folder, not a link. Its own mode is left alone, since
// folder() sets modes only on what it creates; root_mode() supplies the value for it.
Status Image::extract(const std::string& dest, const std::function<bool()>& cancelled) {
  Fd dir(::open(dest.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!dir) return err("cannot open " + dest + ": " + std::strerror(errno));
  sqfs_inode root;
  if (sqfs_inode_get(&ll_->fs, &root, sqfs_inode_root(&ll_->fs)) != SQFS_OK)
    return err("the image is damaged: its root folder cannot be read");
  Extractor x{&ll_->fs, cancelled};
  return x.folder(root, dir.get(), dest, 0);
}

}  // namespace tillro::appimage

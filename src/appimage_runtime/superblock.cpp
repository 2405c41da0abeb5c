#include "appimage_runtime/superblock.h"

#include <string>

extern "C" {
#include <ll.h>  // with squashfs_fs.h, after the configuration it needs
}

namespace tillro::appimage {

namespace {

constexpr std::uint64_t kNoTable = ~std::uint64_t{0};
constexpr std::uint32_t kSmallestBlock = 4096;

std::string damaged(const std::string& what) { return "the image is damaged: " + what; }

}  // namespace

std::string squashfs_problem(int sqfs_error) {
  switch (sqfs_error) {
    case SQFS_BADFORMAT: return "no squashfs image follows the runtime (the file is damaged or not an AppImage)";
    case SQFS_BADVERSION: return "the image is of a squashfs version this runtime cannot read";
    case SQFS_BADCOMP: return "the image uses a compression this runtime cannot read";
    case SQFS_UNSUP: return "the image uses a squashfs feature this runtime cannot read";
    default: return "the image cannot be read (the file is damaged or truncated)";
  }
}

Status check_superblock(const squashfs_super_block& sb, std::uint64_t available) {
  if (sb.s_magic != SQUASHFS_MAGIC) return err(squashfs_problem(SQFS_BADFORMAT));
  if (sb.s_major != SQUASHFS_MAJOR || sb.s_minor > SQUASHFS_MINOR) return err(squashfs_problem(SQFS_BADVERSION));
  // A download cut short shows here, before anything is started.
  if (sb.bytes_used > available)
    return err("the image is truncated: it needs " + std::to_string(sb.bytes_used) + " bytes, the file has " +
               std::to_string(available) + " after the runtime");

  // Every file's blocks are found by dividing by the block size, which the
  // block log must state again.
  const std::uint32_t block = sb.block_size;
  if (block < kSmallestBlock || block > SQUASHFS_FILE_MAX_SIZE || (block & (block - 1)) != 0)
    return err(damaged("its block size (" + std::to_string(block) + " bytes) is not a power of two from " +
                       std::to_string(kSmallestBlock) + " to " + std::to_string(SQUASHFS_FILE_MAX_SIZE)));
  if (sb.block_log > SQUASHFS_FILE_MAX_LOG || (std::uint32_t{1} << sb.block_log) != block)
    return err(damaged("its block size (" + std::to_string(block) + " bytes) and block log (" +
                       std::to_string(sb.block_log) + ") disagree"));

  // The tables follow the data in a fixed order: inodes, then folders, then
  // the others (fragments, export, ids, extended attributes), all inside the
  // bytes the image uses.
  const char* tables_unreadable = "its tables cannot be read (they lie outside the image)";
  if (sb.inode_table_start < sizeof sb || sb.inode_table_start >= sb.directory_table_start ||
      sb.directory_table_start >= sb.bytes_used)
    return err(damaged(tables_unreadable));
  auto inside = [&](std::uint64_t start, bool optional) {
    if (optional && start == kNoTable) return true;
    return start >= sb.directory_table_start && start < sb.bytes_used;
  };
  if (!inside(sb.id_table_start, false) || !inside(sb.fragment_table_start, sb.fragments == 0) ||
      !inside(sb.lookup_table_start, true) || !inside(sb.xattr_id_table_start, true))
    return err(damaged(tables_unreadable));
  if (sb.no_ids == 0) return err(damaged("it names no owners for its files"));

  // The root folder's place: a metadata block inside the inode table, and an
  // offset inside that block.
  const std::uint64_t root_block = sb.root_inode >> 16, root_offset = sb.root_inode & 0xffff;
  if (root_offset >= SQUASHFS_METADATA_SIZE || root_block >= sb.directory_table_start - sb.inode_table_start)
    return err(damaged("its root folder cannot be read"));
  return ok_status();
}

}  // namespace tillro::appimage

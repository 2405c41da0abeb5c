#pragma once
// The squashfs superblock, checked whole before anything reads the image
// through it. A field out of its range shows nowhere else until a file is
// read: extracting then fails part way, and a mounted image answers the
// program that maps the file with an error it can only die of.
#include <cstdint>
#include <string>

#include "framework/result.h"

struct squashfs_super_block;

namespace tillro::appimage {

// `sb` as it is in the file (little-endian, as this runtime's machine);
// `available` is how many bytes of the file follow the image's start. The
// error is a text for the user, the same whichever way the image is then used.
Status check_superblock(const squashfs_super_block& sb, std::uint64_t available);

// The texts squashfuse's own errors mean to the user.
std::string squashfs_problem(int sqfs_error);

}  // namespace tillro::appimage

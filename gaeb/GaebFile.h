#pragma once
// The file layer of both readers and the format detection, and the German reasons that every
// file operation of the program gives when the system refuses it.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

#include "gaeb/GaebCodepage.h"

namespace quendal {

// Which file on the disk something is: its device and inode, the same through every symbolic
// or hard link to it. Known is false where no file stands behind it.
struct TFileIdentity {
  std::uint64_t Device = 0;
  std::uint64_t Inode = 0;
  bool Known = false;
};

// At most MaxCount bytes from the start of the file. A file that cannot be
// opened or read, a folder, and anything that is not a regular file (a pipe or
// device could deliver bytes without end) raise an Exception naming the file.
TBytes ReadFileBytes(const std::u16string& FileName,
                     std::size_t MaxCount = std::numeric_limits<std::size_t>::max());
// The whole file as above; Identity is the file the bytes came from.
TBytes ReadFileBytes(const std::u16string& FileName, TFileIdentity& Identity);

// True when FileName names (through any links) the file Identity stands for.
bool IsSameFile(const std::u16string& FileName, const TFileIdentity& Identity);

// Why the system refused a file operation (an errno value), as a German sentence for the
// user. Writing: the file was being made or written, so a missing name can only be its folder,
// and a file size limit is met while the file grows.
std::u16string FileErrorReason(int Err, bool Writing = false);

} // namespace quendal

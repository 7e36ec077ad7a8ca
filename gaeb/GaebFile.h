#pragma once
// The file layer of both readers and the format detection, and the German reasons that every
// file operation of the program gives when the system refuses it.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "gaeb/GaebCodepage.h"

namespace quendal {

// Which file on the disk something is: its device and inode, the same through every symbolic
// or hard link to it. Known is false where no file stands behind it.
struct TFileIdentity {
  std::uint64_t Device = 0;
  std::uint64_t Inode = 0;
  bool Known = false;
  // The names the file was reached through when it was read, each with its folder resolved
  // (ResolvedName): the name given, then every symbolic link's target. An editor or a sync
  // client that saves by renaming puts another file at such a name, which is still the bill to
  // the user. In the file system's own bytes, as a name on the disk need not be valid UTF-8.
  std::vector<std::string> Names;
};

// At most MaxCount bytes from the start of the file. A file that cannot be opened or read, a
// folder, and anything that is not a regular file (a pipe or device could deliver bytes
// without end, or none and never return) raise an Exception naming the file, at once.
TBytes ReadFileBytes(const std::u16string& FileName,
                     std::size_t MaxCount = std::numeric_limits<std::size_t>::max());
// The whole file as above; Identity is the file the bytes came from.
TBytes ReadFileBytes(const std::u16string& FileName, TFileIdentity& Identity);

// True when FileName names (through any links) the file Identity stands for.
bool IsSameFile(const std::u16string& FileName, const TFileIdentity& Identity);
// True when FileName itself, or a name its links lead through or to, is one the file of
// Identity was read through, whatever file stands there now: a link the bill was read through
// is the bill's name to the user, also once it points at a new version.
bool WasReadThrough(const std::u16string& FileName, const TFileIdentity& Identity);

// How following the symbolic links at the end of a name ended.
enum TLinkEnd : std::uint8_t {
  leName,    // at a name that is no link; the file need not exist
  leLoop,    // nowhere: the links go round, or there are more than the system follows
  leForeign  // at a link that is not followed, as the kernel's protection of shared folders
             // would not follow it (fs.protected_symlinks): in a sticky folder that everyone
             // may write to, a link whose owner is neither this user nor the folder's owner
};

struct TLinkChain {
  std::vector<std::string> Names;  // Path first, then each link's target; the last is where it ended
  TLinkEnd End = leName;
};

// Follows the symbolic links that Path itself is, one after the other, whether the file at
// the end exists or not. Links in the folders of a name are the kernel's to follow.
TLinkChain FollowLinks(const std::string& Path);

// Path with its folder made absolute and free of links, "." and ".." (the last name is kept as
// it is, a link or not); empty when the folder cannot be resolved.
std::string ResolvedName(const std::string& Path);

// The folder part of a path: "." for a bare name.
std::string FolderOf(const std::string& Path);

// Why the system refused a file operation (an errno value), as a German sentence for the
// user. Writing: the file was being made or written, so a missing name can only be its folder,
// and a file size limit is met while the file grows.
std::u16string FileErrorReason(int Err, bool Writing = false);
// Why a name that is not a regular file (of the st_mode Mode) can neither be read nor be
// replaced by the PDF.
std::u16string NotRegularReason(unsigned Mode);

} // namespace quendal

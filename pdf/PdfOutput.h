#pragma once
// Where a saved PDF goes: a new file in the target's folder that takes the target's name only
// once it is complete and on the disk. A save that fails part-way (disk full, a file size
// limit) or is killed leaves an earlier file of that name as it was and nothing half-written
// behind. Where only the earlier file may be written, not its folder, the new PDF replaces its
// bytes, and a failure puts the earlier bytes back.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "gaeb/Exception.h"

struct stat;

namespace quendal {

// While it lives, a write of this thread beyond the process's file size limit (RLIMIT_FSIZE)
// fails with EFBIG instead of ending the process: the signal the kernel sends then (SIGXFSZ,
// whose default action ends the process) is blocked in this thread. At the end, a SIGXFSZ the
// writes raised meanwhile is taken back, so that restoring the mask does not deliver it; one
// that was pending before stays pending, and the thread's mask is as it was.
class TFileSizeSignalHold {
public:
  TFileSizeSignalHold();
  ~TFileSizeSignalHold();
  TFileSizeSignalHold(const TFileSizeSignalHold&) = delete;
  TFileSizeSignalHold& operator=(const TFileSizeSignalHold&) = delete;

private:
  bool FBlocked = false;     // blocked here, so unblocked at the end
  bool FWasPending = false;  // pending before, so not ours to take
};

class TPdfOutput {
public:
  // Creates the new file; nothing is made or changed where it raises EFCreateError. Refused
  // are: a folder that is missing or may not be written to; a name that is a folder, a pipe,
  // a device or a socket; a write-protected file, and another user's file that this user may
  // not replace; a symbolic link that the kernel's protection of shared folders would not
  // follow, and links that go round. Any other symbolic link goes on pointing where it did,
  // and its file is the one written, made where it does not exist yet. A writable file in a
  // folder that is not is written in place. From here until the output is destroyed, the
  // file size limit fails this thread's writes instead of ending the process
  // (TFileSizeSignalHold).
  explicit TPdfOutput(const std::u16string& FileName);
  // Without Commit, the new file is removed again; a file to be written in place is untouched.
  ~TPdfOutput();
  TPdfOutput(const TPdfOutput&) = delete;
  TPdfOutput& operator=(const TPdfOutput&) = delete;

  // A failed write raises Exception; where a file of the target's name was there before, the
  // message says that it is as it was. In place, the bytes are only gathered.
  void Write(const std::uint8_t* Data, std::size_t Size);
  // Puts the file on the disk and gives it the target's name: a failed flush or close raises
  // Exception as Write does, a name that cannot be taken EFCreateError. In place, the earlier
  // file's bytes are replaced now, once it is sure that the new file is within the process's
  // file size limit and its room is reserved; a failure raises Exception, whose message says
  // whether the earlier file is as it was.
  void Commit();

private:
  // First, so that it holds from the first file operation to the last (the close and removal
  // in the destructor).
  TFileSizeSignalHold FSizeSignal;
  std::u16string FName;       // as the user named it, for the messages
  std::string FTarget;        // the file that is replaced (where a symbolic link points)
  std::string FTemp;          // the new file's hidden name until Commit; empty while it has none
  bool FAnonymous = false;    // the new file has no name at all until Commit
  bool FInPlace = false;      // the earlier file itself is written, at Commit
  bool FHadEarlier = false;   // a file of the target's name was there before
  std::vector<std::uint8_t> FPending;  // in place: the whole new file
  int FFd = -1;

  // Opens the target itself, to be written in place at Commit.
  void OpenInPlace();
  // Makes the new file in the target's folder; false with errno set when it cannot.
  bool OpenNew();
  // Replaces the earlier file's bytes by FPending, or puts them back.
  void CommitInPlace();
  // Cause: how the window advises the user; Reason: why, when not FileErrorReason(Err).
  [[noreturn]] void FailCreate(int Err, TCreateCause Cause, std::u16string Reason = {}) const;
  // Err came from making a file in the target's folder (or giving it the target's name), so
  // it speaks of the folder.
  [[noreturn]] void FailInFolder(int Err) const;
  // The file there may not be written or replaced; St is what it is.
  [[noreturn]] void FailProtected(const struct stat& St) const;
  // Earlier: in place, the sentence on the earlier file's state.
  [[noreturn]] void FailWrite(int Err, const std::u16string& Earlier = {}) const;
};

} // namespace quendal

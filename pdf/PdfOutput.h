#pragma once
// Where a saved PDF goes: a new file in the target's folder that takes the target's name only
// once it is complete and on the disk. A save that fails part-way (disk full, a file size
// limit) or is killed leaves an earlier file of that name as it was and nothing half-written
// behind.

#include <cstddef>
#include <cstdint>
#include <string>

namespace quendal {

class TPdfOutput {
public:
  // Creates the new file. A target that cannot be created (its folder missing or not
  // writable, the name an existing folder) raises EFCreateError. A symbolic link goes on
  // pointing where it did, also where its file does not exist yet. A target that exists but
  // is no regular file (a pipe, a device), or a writable one in a folder that is not, cannot
  // be replaced and is written in place.
  explicit TPdfOutput(const std::u16string& FileName);
  // Without Commit, the new file is removed again.
  ~TPdfOutput();
  TPdfOutput(const TPdfOutput&) = delete;
  TPdfOutput& operator=(const TPdfOutput&) = delete;

  // A failed write raises Exception.
  void Write(const std::uint8_t* Data, std::size_t Size);
  // Puts the file on the disk and gives it the target's name: a failed flush or close raises
  // Exception, a name that cannot be taken EFCreateError.
  void Commit();

private:
  std::u16string FName;     // as the user named it, for the messages
  std::string FTarget;      // the file that is replaced (where a symbolic link points)
  std::string FTemp;        // the new file's hidden name until Commit; empty while it has none
  bool FAnonymous = false;  // the new file has no name at all until Commit
  int FFd = -1;

  // Opens the target itself for writing, truncated.
  void OpenInPlace();
  // Makes the new file in the target's folder; false with errno set when it cannot.
  bool OpenNew();
  // InFolder: Err came from making a file in the target's folder, so it speaks of the folder.
  [[noreturn]] void FailCreate(int Err, bool InFolder = false) const;
  [[noreturn]] void FailWrite(int Err) const;
};

} // namespace quendal

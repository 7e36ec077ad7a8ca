#pragma once
// Where a saved PDF goes: a new file beside the target that takes the target's name only once
// it is complete and closed. A save that fails part-way (disk full, a file size limit) leaves
// an earlier file of that name as it was and nothing half-written behind.

#include <cstddef>
#include <cstdint>
#include <string>

namespace quendal {

class TPdfOutput {
public:
  // Creates the new file. A target that cannot be created (its folder missing or not
  // writable, the name an existing folder) raises EFCreateError. A target that exists but is
  // no regular file (a pipe, a device) cannot be replaced and is written in place.
  explicit TPdfOutput(const std::u16string& FileName);
  // Without Commit, the new file is removed again.
  ~TPdfOutput();
  TPdfOutput(const TPdfOutput&) = delete;
  TPdfOutput& operator=(const TPdfOutput&) = delete;

  // A failed write raises Exception.
  void Write(const std::uint8_t* Data, std::size_t Size);
  // Closes the file and gives it the target's name: a failed close raises Exception, a name
  // that cannot be taken EFCreateError.
  void Commit();

private:
  std::u16string FName;   // as the user named it, for the messages
  std::string FTarget;    // the file that is replaced (a symbolic link's target)
  std::string FTemp;      // the new file until Commit; empty when written in place
  int FFd = -1;

  // InFolder: Err came from making a file in the target's folder, so it speaks of the folder.
  [[noreturn]] void FailCreate(int Err, bool InFolder = false) const;
  [[noreturn]] void FailWrite(int Err) const;
};

} // namespace quendal

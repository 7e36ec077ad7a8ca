#pragma once
// The one exception type of the program. Messages raised by the program itself
// are German and meant for the user; they reach the window unchanged.
// Failures of the C++ library (out of memory above all) are turned into it at
// the entry points, so the user never sees a library text such as "std::bad_alloc".

#include <cstdint>
#include <exception>
#include <string>
#include <utility>

namespace quendal {

class Exception : public std::exception {
public:
  explicit Exception(std::u16string Message);
  const std::u16string& Message() const noexcept { return FMessage; }
  // The message in UTF-8.
  const char* what() const noexcept override { return FUtf8.c_str(); }

private:
  std::u16string FMessage;
  std::string FUtf8;
};

// Why a PDF file could not be created, where the system says so: the user can mend a missing
// folder or a folder that may not be written to, choose another name where the name stands
// for something that must not or cannot be replaced, but only guess at anything else.
enum TCreateCause : std::uint8_t {
  ccOther,     // anything else, a file held open by another program among it
  ccNoFolder,  // the folder does not exist (or a part of the path is no folder)
  ccNoAccess,  // the folder may not be written to, or its file system is read-only
  ccNotAFile,  // the name is a folder, a pipe, a device or a socket
  ccProtected, // the file there is write-protected, or another user's that may not be replaced
  ccLink       // the name is a symbolic link that is not followed: another user's, or a loop
};

// A PDF file that cannot be created (for example because another program holds it open).
// Reason is the German sentence that says why, also part of the message.
class EFCreateError : public Exception {
public:
  explicit EFCreateError(std::u16string Message, TCreateCause ACause = ccOther, std::u16string AReason = {})
      : Exception(std::move(Message)), FCause(ACause), FReason(std::move(AReason)) {}
  TCreateCause Cause() const noexcept { return FCause; }
  const std::u16string& Reason() const noexcept { return FReason; }

private:
  TCreateCause FCause;
  std::u16string FReason;
};

// Only inside a catch handler: raises the exception being handled again, our
// own unchanged, a standard-library one (std::bad_alloc, std::length_error,
// any other std::exception) as an Exception whose German message says that
// the file could not be processed and why. Anything else passes unchanged.
[[noreturn]] void RethrowAsUserError();

// Returns Work(); whatever it raises leaves as RethrowAsUserError says.
template <typename TWork> decltype(auto) GuardUserErrors(TWork&& Work) {
  try {
    return Work();
  } catch (...) {
    RethrowAsUserError();
  }
}

} // namespace quendal

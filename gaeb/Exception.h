#pragma once
// The one exception type of the program. Messages raised by the program itself
// are German and meant for the user; they reach the window unchanged.

#include <exception>
#include <string>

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

// A PDF file that cannot be created (for example because another program holds it open).
class EFCreateError : public Exception {
public:
  using Exception::Exception;
};

} // namespace quendal

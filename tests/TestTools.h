#pragma once
// Running the command-line tools that check what the tests write (PDF readers and viewers).

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace quendal::test {

// Runs a shell command line built only from fixed words and paths the test made itself;
// returns the exit status and collects standard output (and standard error when asked).
inline int RunCommand(const std::string& Cmd, std::string& Output, bool WithStderr = true) {
  Output.clear();
  FILE* P = ::popen((Cmd + (WithStderr ? " 2>&1" : " 2>/dev/null")).c_str(), "r");
  if (P == nullptr) return -1;
  char Buf[4096];
  std::size_t N;
  while ((N = std::fread(Buf, 1, sizeof Buf, P)) > 0) Output.append(Buf, N);
  const int St = ::pclose(P);
  return WIFEXITED(St) ? WEXITSTATUS(St) : -1;
}

inline bool HaveTool(const std::string& Name) {
  std::string Out;
  return RunCommand("command -v " + Name, Out) == 0;
}

inline std::string Quote(const std::string& S) {
  std::string R = "'";
  for (char C : S) {
    if (C == '\'') R += "'\\''";
    else R += C;
  }
  return R + "'";
}

inline std::string Quote(const std::filesystem::path& P) { return Quote(P.string()); }

// CI sets CI=true: there a tool that a test needs and does not find is a failure, not a skip.
inline bool InCI() {
  const char* C = std::getenv("CI");
  return C != nullptr && std::string_view(C) == "true";
}

} // namespace quendal::test

// Stops a test that needs the command-line tools Names (blank-separated): in CI as a failure,
// elsewhere as a skip that says what to install.
#define REQUIRE_TOOLS(Names)                                                                   \
  do {                                                                                         \
    std::string Missing_;                                                                      \
    std::string_view All_ = Names;                                                             \
    while (!All_.empty()) {                                                                    \
      const std::size_t End_ = std::min(All_.find(' '), All_.size());                          \
      const std::string Tool_(All_.substr(0, End_));                                           \
      if (!Tool_.empty() && !quendal::test::HaveTool(Tool_)) Missing_ += " " + Tool_;          \
      All_.remove_prefix(std::min(End_ + 1, All_.size()));                                     \
    }                                                                                          \
    if (!Missing_.empty()) {                                                                   \
      if (quendal::test::InCI()) FAIL() << "missing in CI:" << Missing_;                       \
      GTEST_SKIP() << "missing:" << Missing_ << " (scripts/setup.sh installs it)";             \
    }                                                                                          \
  } while (0)


#pragma once
// Helpers shared by the PDF writer tests: fixtures, inflating,
// and running the command-line PDF tools.

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "TestFiles.h"

namespace quendal::test {

inline TBytes ReadFixture(const std::string& Name) {
  return ReadBytes(std::filesystem::path(QUENDAL_TEST_DATA) / "pdf" / Name);
}

inline std::string AsString(const TBytes& B) { return std::string(B.begin(), B.end()); }

// Inflates a zlib stream; fails the test when it is not one complete stream.
inline std::string Inflate(const std::string& Z) {
  std::string Out;
  z_stream S{};
  inflateInit(&S);
  S.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(Z.data()));
  S.avail_in = static_cast<uInt>(Z.size());
  char Buf[4096];
  int Rc = Z_OK;
  while (Rc == Z_OK) {
    S.next_out = reinterpret_cast<Bytef*>(Buf);
    S.avail_out = sizeof Buf;
    Rc = inflate(&S, Z_NO_FLUSH);
    Out.append(Buf, sizeof Buf - S.avail_out);
    if (Rc == Z_BUF_ERROR && S.avail_in == 0) break;
  }
  EXPECT_EQ(Rc, Z_STREAM_END) << "not a complete zlib stream";
  EXPECT_EQ(S.avail_in, 0u) << "bytes after the zlib stream";
  inflateEnd(&S);
  return Out;
}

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

// The first of the tools that is not installed, or empty.
inline std::string MissingTool(std::initializer_list<const char*> Names) {
  for (const char* N : Names)
    if (!HaveTool(N)) return N;
  return {};
}

inline bool InCI() {
  const char* C = std::getenv("CI");
  return C != nullptr && std::string(C) == "true";
}

// A test that needs a real reader or viewer: in CI a missing tool is a failure, elsewhere the
// test skips and says why.
#define REQUIRE_TOOLS(...)                                                                    \
  if (const std::string Missing_ = ::quendal::test::MissingTool({__VA_ARGS__});              \
      !Missing_.empty()) {                                                                    \
    if (::quendal::test::InCI()) FAIL() << Missing_ << " missing (scripts/setup.sh installs it)"; \
    GTEST_SKIP() << Missing_ << " missing (scripts/setup.sh installs it)";                    \
  }

inline std::string Quote(const std::filesystem::path& P) {
  std::string R = "'";
  for (char C : P.string()) {
    if (C == '\'') R += "'\\''";
    else R += C;
  }
  return R + "'";
}

} // namespace quendal::test

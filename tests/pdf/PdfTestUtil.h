#pragma once
// Helpers shared by the PDF writer tests: fixtures and inflating; the command-line PDF
// tools run through TestTools.h.

#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "TestTools.h"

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

} // namespace quendal::test

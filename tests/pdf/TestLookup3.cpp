#include "pdf/Lookup3.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using quendal::hashlittle;

// The test vectors Bob Jenkins publishes with lookup3.
TEST(Lookup3, PublishedVectors) {
  EXPECT_EQ(hashlittle("", 0, 0), 0xdeadbeefU);
  EXPECT_EQ(hashlittle(nullptr, 0, 0), 0xdeadbeefU);
  EXPECT_EQ(hashlittle("", 0, 0xdeadbeefU), 0xbd5b7ddeU);
  const char* Text = "Four score and seven years ago";
  EXPECT_EQ(hashlittle(Text, 30, 0), 0x17770551U);
  EXPECT_EQ(hashlittle(Text, 30, 1), 0xcd628161U);
}

// The hash depends only on the bytes, never on where they sit in memory.
TEST(Lookup3, SameForEveryAlignment) {
  std::vector<std::uint8_t> Src(64);
  for (std::size_t I = 0; I < Src.size(); ++I)
    Src[I] = static_cast<std::uint8_t>(I * 37 + 11);
  for (std::size_t Len = 0; Len <= 40; ++Len) {
    // A buffer of exactly Len bytes: ASan reports any read past the key's end.
    std::vector<std::uint8_t> Exact(Src.begin(), Src.begin() + static_cast<std::ptrdiff_t>(Len));
    std::uint32_t Expect = hashlittle(Exact.data(), Len, 7);
    for (std::size_t Off = 1; Off < 8; ++Off) {
      std::vector<std::uint8_t> Shifted(Off + Len);
      if (Len > 0)
        std::memcpy(Shifted.data() + Off, Src.data(), Len);
      EXPECT_EQ(hashlittle(Shifted.data() + Off, Len, 7), Expect) << "len " << Len << " off " << Off;
    }
  }
}

// Every byte of every tail length counts, and the length itself is part of the hash.
TEST(Lookup3, EveryByteAndTheLengthMatter) {
  std::vector<std::uint8_t> Buf(30, 0);
  for (std::size_t Len = 1; Len <= Buf.size(); ++Len) {
    std::uint32_t Base = hashlittle(Buf.data(), Len, 0);
    for (std::size_t I = 0; I < Len; ++I) {
      Buf[I] = 1;
      EXPECT_NE(hashlittle(Buf.data(), Len, 0), Base) << "len " << Len << " byte " << I;
      Buf[I] = 0;
    }
    EXPECT_NE(hashlittle(Buf.data(), Len - 1, 0), Base) << "len " << Len;
  }
}

#pragma once
// PNG files built in memory, chunk by chunk, for the tests of the decoder and of everything
// that lays pictures out.

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace quendal::test {

using Bytes = std::vector<std::uint8_t>;

inline void Put32(Bytes& B, std::uint32_t V) {
  for (int S = 24; S >= 0; S -= 8)
    B.push_back(static_cast<std::uint8_t>(V >> S));
}

inline Bytes Chunk(const char* Type, const Bytes& Data) {
  Bytes C;
  Put32(C, static_cast<std::uint32_t>(Data.size()));
  C.insert(C.end(), Type, Type + 4);
  C.insert(C.end(), Data.begin(), Data.end());
  uLong Crc = crc32(0, reinterpret_cast<const Bytef*>(Type), 4);
  if (!Data.empty())
    Crc = crc32(Crc, Data.data(), static_cast<uInt>(Data.size()));
  Put32(C, static_cast<std::uint32_t>(Crc));
  return C;
}

inline Bytes Ihdr(std::uint32_t W, std::uint32_t H, int Depth, int ColorType, int Interlace = 0) {
  Bytes D;
  Put32(D, W);
  Put32(D, H);
  D.push_back(static_cast<std::uint8_t>(Depth));
  D.push_back(static_cast<std::uint8_t>(ColorType));
  D.push_back(0);
  D.push_back(0);
  D.push_back(static_cast<std::uint8_t>(Interlace));
  return Chunk("IHDR", D);
}

inline Bytes Zlib(const Bytes& Raw) {
  uLongf Len = compressBound(static_cast<uLong>(Raw.size()));
  Bytes Out(Len);
  EXPECT_EQ(compress2(Out.data(), &Len, Raw.data(), static_cast<uLong>(Raw.size()), 9), Z_OK);
  Out.resize(Len);
  return Out;
}

inline Bytes Idat(const Bytes& Raw) { return Chunk("IDAT", Zlib(Raw)); }
inline Bytes Iend() { return Chunk("IEND", {}); }

inline Bytes Png(std::initializer_list<Bytes> Chunks) {
  Bytes P = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
  for (const Bytes& C : Chunks)
    P.insert(P.end(), C.begin(), C.end());
  return P;
}

// A white 8-bit grey picture of W x H pixels, every row unfiltered.
inline Bytes GreyPng(std::uint32_t W, std::uint32_t H) {
  Bytes Raw;
  Raw.reserve(static_cast<std::size_t>(W + 1) * H);
  for (std::uint32_t Y = 0; Y < H; ++Y) {
    Raw.push_back(0);
    Raw.insert(Raw.end(), W, 0xFF);
  }
  return Png({Ihdr(W, H, 8, 0), Idat(Raw), Iend()});
}

} // namespace quendal::test

#pragma once
// PNG files built in memory, chunk by chunk, for the tests of the decoder and of everything
// that lays pictures out.

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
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

// The bytes per row of W pixels of Bpp bits, and the image data size of a picture, pass by
// pass under Adam7, each row with its filter byte.
inline std::size_t RawSize(std::uint32_t W, std::uint32_t H, std::uint32_t Bpp, int Interlace) {
  auto Rows = [&](std::uint64_t PW, std::uint64_t PH) {
    return PW && PH ? static_cast<std::size_t>(PH * (1 + (PW * Bpp + 7) / 8)) : 0;
  };
  if (Interlace == 0) return Rows(W, H);
  const std::uint32_t P[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                 {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
  std::size_t N = 0;
  for (const auto& Q : P)
    N += Rows((W + Q[2] - Q[0] - 1) / Q[2], (H + Q[3] - Q[1] - 1) / Q[3]);
  return N;
}

// A W x H picture whose samples are all zero, every row unfiltered: a few bytes of PNG for many
// pixels, the shape of a picture that declares far more than it holds. Grey with alpha (colour
// type 4) is transparent, so it has to be decoded; the other types can go into a PDF as they
// are. Rows, when given, is how many rows the image data hold, as in a file cut off.
inline Bytes ZeroPng(std::uint32_t W, std::uint32_t H, int Depth, int ColorType,
                     int Interlace = 0, std::uint32_t Rows = 0) {
  const int Channels[7] = {1, 0, 3, 1, 2, 0, 4};
  const std::uint32_t Bpp = static_cast<std::uint32_t>(Channels[ColorType] * Depth);
  const Bytes Raw(RawSize(W, Rows ? Rows : H, Bpp, Interlace), 0);
  if (ColorType == 3)
    return Png({Ihdr(W, H, Depth, 3, Interlace), Chunk("PLTE", {255, 255, 255, 0, 0, 0}),
                Idat(Raw), Iend()});
  return Png({Ihdr(W, H, Depth, ColorType, Interlace), Idat(Raw), Iend()});
}

// The same of 1-bit samples.
inline Bytes ZeroBitPng(std::uint32_t W, std::uint32_t H, int ColorType = 0) {
  return ZeroPng(W, H, 1, ColorType);
}

// A W x H picture of the given format whose bytes look like noise, with the five filter types
// taking turns row by row (and pass by pass under Adam7): pixels that compress badly.
inline Bytes NoisePng(std::uint32_t W, std::uint32_t H, int Depth, int ColorType,
                      int Interlace = 0) {
  const int Channels[7] = {1, 0, 3, 1, 2, 0, 4};
  const std::uint32_t Bpp = static_cast<std::uint32_t>(Channels[ColorType] * Depth);
  std::uint32_t Seed = W * 31 + H;
  Bytes Raw;
  auto Rows = [&](std::uint32_t PW, std::uint32_t PH) {
    for (std::uint32_t Y = 0; Y < PH; ++Y) {
      Raw.push_back(static_cast<std::uint8_t>(Y % 5));
      for (std::uint32_t I = 0; I < (PW * Bpp + 7) / 8; ++I) {
        Seed = Seed * 1103515245U + 12345U;
        Raw.push_back(static_cast<std::uint8_t>(Seed >> 16));
      }
    }
  };
  if (Interlace == 0) {
    Rows(W, H);
  } else {
    const std::uint32_t P[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                   {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    for (const auto& Q : P) {
      const std::uint32_t PW = (W + Q[2] - Q[0] - 1) / Q[2], PH = (H + Q[3] - Q[1] - 1) / Q[3];
      if (PW && PH) Rows(PW, PH);
    }
  }
  // As many palette entries as the depth can index, up to 256.
  Bytes Plte;
  for (int I = 0; I < 3 << std::min(Depth, 8); ++I) Plte.push_back(static_cast<std::uint8_t>(I * 37));
  if (ColorType == 3)
    return Png({Ihdr(W, H, Depth, 3, Interlace), Chunk("PLTE", Plte), Idat(Raw), Iend()});
  return Png({Ihdr(W, H, Depth, ColorType, Interlace), Idat(Raw), Iend()});
}

// The pictures of the PNG corpus (tests/data/png/manifest.txt, written by
// scripts/gen_png_corpus.py) that break the format's rules, by name without ".png".
inline std::vector<std::string> RefusedCorpusPictures() {
  std::ifstream Manifest(std::string(QUENDAL_TEST_DATA) + "/png/manifest.txt");
  EXPECT_TRUE(Manifest) << "missing manifest.txt";
  std::vector<std::string> Names;
  for (std::string Line; std::getline(Manifest, Line);) {
    std::istringstream In(Line);
    std::string Name, W, H, Flags;
    if (In >> Name >> W >> H >> Flags && Flags == "refused") Names.push_back(Name);
  }
  return Names;
}

} // namespace quendal::test

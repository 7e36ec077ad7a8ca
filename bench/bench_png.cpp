// Decoding time of DecodePng for growing pictures, to see that it stays linear.
// Built by bench/CMakeLists.txt as bench_png.
#include "pdf/PngDecode.h"

#include <zlib.h>

#include <chrono>
#include <ctime>
#include <cstdio>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

void Put32(Bytes& B, std::uint32_t V) {
  for (int S = 24; S >= 0; S -= 8)
    B.push_back(static_cast<std::uint8_t>(V >> S));
}

void AddChunk(Bytes& P, const char* Type, const Bytes& D) {
  Put32(P, static_cast<std::uint32_t>(D.size()));
  P.insert(P.end(), Type, Type + 4);
  P.insert(P.end(), D.begin(), D.end());
  Put32(P, 0); // CRCs are not checked
}

// A W x H picture of colour type 6, depth 8, with varied content and all filter types.
Bytes MakePng(std::uint32_t W, std::uint32_t H, int Interlace) {
  Bytes Raw;
  std::uint32_t Seed = 1;
  auto Rows = [&](std::uint32_t PW, std::uint32_t PH) {
    for (std::uint32_t Y = 0; Y < PH; ++Y) {
      Raw.push_back(static_cast<std::uint8_t>(Y % 5));
      for (std::uint32_t I = 0; I < PW * 4; ++I) {
        Seed = Seed * 1103515245U + 12345U;
        Raw.push_back(static_cast<std::uint8_t>((Seed >> 16) & 7));
      }
    }
  };
  if (Interlace == 0) {
    Rows(W, H);
  } else {
    const int P[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                         {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    for (const auto& Q : P) {
      std::uint32_t PW = (W + Q[2] - Q[0] - 1) / Q[2], PH = (H + Q[3] - Q[1] - 1) / Q[3];
      if (PW && PH)
        Rows(PW, PH);
    }
  }
  uLongf Len = compressBound(static_cast<uLong>(Raw.size()));
  Bytes Z(Len);
  compress2(Z.data(), &Len, Raw.data(), static_cast<uLong>(Raw.size()), 1);
  Z.resize(Len);
  Bytes Png = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
  Bytes Ihdr;
  Put32(Ihdr, W);
  Put32(Ihdr, H);
  Ihdr.insert(Ihdr.end(), {8, 6, 0, 0, static_cast<std::uint8_t>(Interlace)});
  AddChunk(Png, "IHDR", Ihdr);
  AddChunk(Png, "IDAT", Z);
  AddChunk(Png, "IEND", {});
  return Png;
}

} // namespace

int main() {
  for (int Interlace = 0; Interlace <= 1; ++Interlace) {
    for (std::uint32_t Side : {500U, 1000U, 2000U, 4000U}) {
      Bytes Png = MakePng(Side, Side, Interlace);
      std::int32_t W = 0, H = 0;
      Bytes Pixels;
      // CPU time as well as wall time: the build machine is shared.
      auto T0 = std::chrono::steady_clock::now();
      std::clock_t C0 = std::clock();
      bool Ok = quendal::DecodePng(Png, W, H, Pixels);
      double Cpu = 1000.0 * double(std::clock() - C0) / CLOCKS_PER_SEC;
      double Ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - T0).count();
      std::printf("%s %5u x %5u RGBA8: %s wall %8.1f ms, cpu %8.1f ms, %6.1f ns/pixel (cpu)\n",
                  Interlace ? "Adam7" : "plain", Side, Side, Ok ? "ok  " : "FAIL", Ms, Cpu,
                  Cpu * 1e6 / (double(Side) * Side));
    }
  }
}

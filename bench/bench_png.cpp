// The cost of pictures. Without arguments: decoding time of DecodePng for growing pictures,
// to see that it stays linear. With files:
//   bench_png FILE...
// converts each GAEB file once (load and ExportPdf into a temporary folder) and prints the
// wall time, how many image objects the PDF holds, how many pictures it prints as the
// placeholder, and the process's peak resident memory so far; run one file per process to
// read the peak of that file alone. The picture bills of scripts/gen_picture_bill.py are the
// files this is meant for.
// Built by bench/CMakeLists.txt as bench_png.
#include "pdf/PngDecode.h"

#include <sys/resource.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "gaeb/Exception.h"
#include "gaeb/GaebCodepage.h"
#include "gaeb/GaebReader.h"
#include "report/GaebPdf.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;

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

void DecoderTable() {
  for (int Interlace = 0; Interlace <= 1; ++Interlace) {
    for (std::uint32_t Side : {500U, 1000U, 2000U, 4000U}) {
      Bytes Png = MakePng(Side, Side, Interlace);
      std::int32_t W = 0, H = 0;
      Bytes Pixels;
      // CPU time as well as wall time: the build machine is shared.
      auto T0 = Clock::now();
      std::clock_t C0 = std::clock();
      bool Ok = quendal::DecodePng(Png, W, H, Pixels);
      double Cpu = 1000.0 * double(std::clock() - C0) / CLOCKS_PER_SEC;
      double Ms = std::chrono::duration<double, std::milli>(Clock::now() - T0).count();
      std::printf("%s %5u x %5u RGBA8: %s wall %8.1f ms, cpu %8.1f ms, %6.1f ns/pixel (cpu)\n",
                  Interlace ? "Adam7" : "plain", Side, Side, Ok ? "ok  " : "FAIL", Ms, Cpu,
                  Cpu * 1e6 / (double(Side) * Side));
    }
  }
}

// Image objects in a written PDF: each picture the report could draw is written once.
long CountImages(const std::filesystem::path& Pdf) {
  std::ifstream F(Pdf, std::ios::binary);
  const std::string S((std::istreambuf_iterator<char>(F)), std::istreambuf_iterator<char>());
  long N = 0;
  for (std::size_t P = S.find("/Subtype /Image"); P != std::string::npos;
       P = S.find("/Subtype /Image", P + 1))
    ++N;
  return N;
}

int ConvertFile(const char* Name, const std::filesystem::path& Dir) {
  using namespace quendal;
  const auto T0 = Clock::now();
  const std::filesystem::path Pdf = Dir / "out.pdf";
  TExportNotes Notes;
  try {
    const std::u16string Source = Utf8ToUtf16(Name);
    auto Doc = OpenGaebFile(Source);
    ExportPdf(*Doc, Utf8ToUtf16(Pdf.string()), Source, false, Notes);
  } catch (const std::exception& E) {
    std::printf("%s: refused: %s\n", Name, E.what());
    return 1;
  }
  const double S = std::chrono::duration<double>(Clock::now() - T0).count();
  rusage U{};
  getrusage(RUSAGE_SELF, &U);
  std::printf("%s: %.2f s, %ld images, %zu placeholders, peak RSS %.0f MB\n", Name, S,
              CountImages(Pdf), Notes.LostPictures.size(), static_cast<double>(U.ru_maxrss) / 1024.0);
  return 0;
}

} // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    DecoderTable();
    return 0;
  }
  const auto Dir = std::filesystem::temp_directory_path() /
                   ("bench_png-" + std::to_string(static_cast<long>(getpid())));
  std::filesystem::create_directories(Dir);
  int Failed = 0;
  for (int I = 1; I < argc; ++I) Failed += ConvertFile(argv[I], Dir);
  std::filesystem::remove_all(Dir);
  return Failed ? 1 : 0;
}

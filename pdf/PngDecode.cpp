#include "pdf/PngDecode.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace quendal {

namespace {

constexpr std::int64_t MaxPixels = 100000000;

struct TPngState {
  int BitDepth = 8;
  int ColorType = 2;
  int Interlace = 0;
  bool HasKey = false;
  // Raw sample values; -1 never matches a sample.
  std::int32_t KeyGray = -1;
  std::int32_t KeyR = -1;
  std::int32_t KeyG = -1;
  std::int32_t KeyB = -1;
  std::vector<std::uint8_t> Palette;      // red, green, blue per entry
  std::vector<std::uint8_t> PaletteAlpha; // one per entry
  std::vector<std::uint8_t> Compressed;   // all IDAT data in file order
  std::int32_t Width = 0;
  std::uint8_t* Out = nullptr; // W x H x 3 bytes
};

// Unfiltered rows of one image or pass. Every byte is written before it is read, so the
// buffer is not cleared; it only grows, and Adam7's passes reuse it.
struct TRows {
  std::unique_ptr<std::uint8_t[]> Bytes;
  std::size_t Capacity = 0;

  std::uint8_t* Reserve(std::size_t Size) {
    if (Size > Capacity) {
      Bytes.reset(); // give the old buffer back before taking a bigger one
      Bytes.reset(new std::uint8_t[Size]);
      Capacity = Size;
    }
    return Bytes.get();
  }
};

// Callers make sure four bytes are there.
std::int32_t ReadU32BE(const std::vector<std::uint8_t>& Bytes, std::size_t Pos) {
  std::uint32_t V = (static_cast<std::uint32_t>(Bytes[Pos]) << 24) |
                    (static_cast<std::uint32_t>(Bytes[Pos + 1]) << 16) |
                    (static_cast<std::uint32_t>(Bytes[Pos + 2]) << 8) |
                    static_cast<std::uint32_t>(Bytes[Pos + 3]);
  return static_cast<std::int32_t>(V);
}

std::int32_t ReadU16BE(const std::vector<std::uint8_t>& Bytes, std::size_t Pos) {
  return (static_cast<std::int32_t>(Bytes[Pos]) << 8) | Bytes[Pos + 1];
}

int PaethPredictor(int A, int B, int C) {
  int P = A + B - C;
  int Pa = std::abs(P - A);
  int Pb = std::abs(P - B);
  int Pc = std::abs(P - C);
  if (Pa <= Pb && Pa <= Pc)
    return A;
  if (Pb <= Pc)
    return B;
  return C;
}

// Bytes per row of Width pixels; Width x BitsPerPixel stays far below 2^63 under the pixel limit.
std::size_t StrideOf(std::int64_t Width, int BitsPerPixel) {
  return static_cast<std::size_t>((static_cast<std::uint64_t>(Width) *
                                       static_cast<std::uint64_t>(BitsPerPixel) + 7) / 8);
}

// Removes the scanline filters of one image or interlace pass starting at Pos.
bool UnfilterScanlines(const std::vector<std::uint8_t>& Data, std::size_t& Pos, std::int64_t Width,
                       std::int64_t Height, int BitsPerPixel, TRows& Rows, std::size_t& Stride) {
  Stride = StrideOf(Width, BitsPerPixel);
  const std::size_t Dist = static_cast<std::size_t>(std::max(1, (BitsPerPixel + 7) / 8));
  const auto H = static_cast<std::size_t>(Height);
  // A short buffer fails at some row anyway; finding out first avoids sizing Rows for nothing.
  if (Pos > Data.size() || (Data.size() - Pos) / (Stride + 1) < H)
    return false;
  std::uint8_t* const Out = Rows.Reserve(H * Stride);

  for (std::size_t I = 0; I < H; ++I) {
    const std::uint8_t Filter = Data[Pos++];
    const std::uint8_t* In = Data.data() + Pos;
    std::uint8_t* Row = Out + I * Stride;
    const std::uint8_t* Prev = I > 0 ? Row - Stride : nullptr;
    // The first bytes of a row have no left neighbour and the first row has no row above;
    // both count as 0, which the loops below spell out so the inner loops have no branches.
    const std::size_t Lead = std::min(Dist, Stride);
    switch (Filter) {
    case 0:
      std::memcpy(Row, In, Stride);
      break;
    case 1:
      std::memcpy(Row, In, Lead);
      for (std::size_t J = Lead; J < Stride; ++J)
        Row[J] = static_cast<std::uint8_t>(In[J] + Row[J - Dist]);
      break;
    case 2:
      if (!Prev) {
        std::memcpy(Row, In, Stride);
        break;
      }
      for (std::size_t J = 0; J < Stride; ++J)
        Row[J] = static_cast<std::uint8_t>(In[J] + Prev[J]);
      break;
    case 3:
      if (!Prev) {
        std::memcpy(Row, In, Lead);
        for (std::size_t J = Lead; J < Stride; ++J)
          Row[J] = static_cast<std::uint8_t>(In[J] + Row[J - Dist] / 2);
        break;
      }
      for (std::size_t J = 0; J < Lead; ++J)
        Row[J] = static_cast<std::uint8_t>(In[J] + Prev[J] / 2);
      for (std::size_t J = Lead; J < Stride; ++J)
        Row[J] = static_cast<std::uint8_t>(In[J] + (Row[J - Dist] + Prev[J]) / 2);
      break;
    case 4:
      // Without a row above the predictor is the left byte; without a left byte, the byte above.
      if (!Prev) {
        std::memcpy(Row, In, Lead);
        for (std::size_t J = Lead; J < Stride; ++J)
          Row[J] = static_cast<std::uint8_t>(In[J] + PaethPredictor(Row[J - Dist], 0, 0));
        break;
      }
      for (std::size_t J = 0; J < Lead; ++J)
        Row[J] = static_cast<std::uint8_t>(In[J] + PaethPredictor(0, Prev[J], 0));
      for (std::size_t J = Lead; J < Stride; ++J)
        Row[J] = static_cast<std::uint8_t>(
            In[J] + PaethPredictor(Row[J - Dist], Prev[J], Prev[J - Dist]));
      break;
    default:
      return false;
    }
    Pos += Stride;
  }
  return true;
}

std::uint32_t ReadSample(const TPngState& S, const std::uint8_t* Rows,
                         std::size_t RowStart, std::size_t Index) {
  switch (S.BitDepth) {
  case 8:
    return Rows[RowStart + Index];
  case 16:
    return (static_cast<std::uint32_t>(Rows[RowStart + 2 * Index]) << 8) |
           Rows[RowStart + 2 * Index + 1];
  default: {
    const std::size_t Q = Index * static_cast<std::size_t>(S.BitDepth);
    const unsigned Shift = static_cast<unsigned>(8 - S.BitDepth - static_cast<int>(Q % 8));
    return (static_cast<std::uint32_t>(Rows[RowStart + Q / 8]) >> Shift) &
           ((1U << S.BitDepth) - 1U);
  }
  }
}

std::uint32_t ScaleSampleTo8(const TPngState& S, std::uint32_t Value) {
  switch (S.BitDepth) {
  case 8:
    return Value;
  case 16:
    return Value >> 8;
  default:
    return Value * 255U / ((1U << S.BitDepth) - 1U);
  }
}

void PutPixel(const TPngState& S, const std::uint8_t* Rows, std::size_t RowStart,
              std::size_t Index, std::int64_t X, std::int64_t Y) {
  std::uint32_t R = 0, G = 0, B = 0, Alpha = 255;
  switch (S.ColorType) {
  case 0: {
    const std::uint32_t V = ReadSample(S, Rows, RowStart, Index);
    R = G = B = ScaleSampleTo8(S, V);
    if (S.HasKey && static_cast<std::int32_t>(V) == S.KeyGray)
      Alpha = 0;
    break;
  }
  case 2: {
    const std::uint32_t Rv = ReadSample(S, Rows, RowStart, 3 * Index);
    const std::uint32_t Gv = ReadSample(S, Rows, RowStart, 3 * Index + 1);
    const std::uint32_t Bv = ReadSample(S, Rows, RowStart, 3 * Index + 2);
    R = ScaleSampleTo8(S, Rv);
    G = ScaleSampleTo8(S, Gv);
    B = ScaleSampleTo8(S, Bv);
    if (S.HasKey && static_cast<std::int32_t>(Rv) == S.KeyR &&
        static_cast<std::int32_t>(Gv) == S.KeyG && static_cast<std::int32_t>(Bv) == S.KeyB)
      Alpha = 0;
    break;
  }
  case 3: {
    const std::size_t I = ReadSample(S, Rows, RowStart, Index);
    if (3 * I + 2 < S.Palette.size()) {
      R = S.Palette[3 * I];
      G = S.Palette[3 * I + 1];
      B = S.Palette[3 * I + 2];
    }
    if (I < S.PaletteAlpha.size())
      Alpha = S.PaletteAlpha[I];
    break;
  }
  case 4:
    R = G = B = ScaleSampleTo8(S, ReadSample(S, Rows, RowStart, 2 * Index));
    Alpha = ScaleSampleTo8(S, ReadSample(S, Rows, RowStart, 2 * Index + 1));
    break;
  default: // 6
    R = ScaleSampleTo8(S, ReadSample(S, Rows, RowStart, 4 * Index));
    G = ScaleSampleTo8(S, ReadSample(S, Rows, RowStart, 4 * Index + 1));
    B = ScaleSampleTo8(S, ReadSample(S, Rows, RowStart, 4 * Index + 2));
    Alpha = ScaleSampleTo8(S, ReadSample(S, Rows, RowStart, 4 * Index + 3));
    break;
  }
  if (Alpha != 255) {
    R = (Alpha * R + (255 - Alpha) * 255) / 255;
    G = (Alpha * G + (255 - Alpha) * 255) / 255;
    B = (Alpha * B + (255 - Alpha) * 255) / 255;
  }
  std::uint8_t* P = S.Out + (static_cast<std::size_t>(Y) * static_cast<std::size_t>(S.Width) +
                             static_cast<std::size_t>(X)) * 3;
  P[0] = static_cast<std::uint8_t>(R);
  P[1] = static_cast<std::uint8_t>(G);
  P[2] = static_cast<std::uint8_t>(B);
}

// Inflates the whole zlib stream, so a damaged or cut-off stream is noticed, but keeps only
// the first Limit bytes: whatever follows the last row is never looked at.
bool InflateImageData(const std::vector<std::uint8_t>& In, std::size_t Limit,
                      std::vector<std::uint8_t>& Out) {
  Out.clear();
  // Deflate cannot expand data more than about 1032-fold; reserving up to that bound spares
  // the copies of a growing buffer without trusting the header's size for small data.
  Out.reserve(static_cast<std::size_t>(
      std::min<std::uint64_t>(Limit, static_cast<std::uint64_t>(In.size()) * 1040 + 65536)));
  z_stream Z{};
  if (inflateInit(&Z) != Z_OK)
    return false;
  std::uint8_t Chunk[65536];
  std::size_t Remaining = In.size();
  const std::uint8_t* Next = In.data();
  int Rc = Z_OK;
  while (Rc != Z_STREAM_END) {
    if (Z.avail_in == 0 && Remaining > 0) {
      const auto Take = static_cast<uInt>(std::min<std::size_t>(Remaining, 1U << 30));
      Z.next_in = const_cast<Bytef*>(Next);
      Z.avail_in = Take;
      Next += Take;
      Remaining -= Take;
    }
    Z.next_out = Chunk;
    Z.avail_out = sizeof Chunk;
    Rc = inflate(&Z, Z_NO_FLUSH);
    if (Rc != Z_OK && Rc != Z_STREAM_END && Rc != Z_BUF_ERROR)
      break; // Z_DATA_ERROR, Z_NEED_DICT, Z_MEM_ERROR, Z_STREAM_ERROR
    const std::size_t Got = sizeof Chunk - Z.avail_out;
    if (Got > 0 && Out.size() < Limit)
      Out.insert(Out.end(), Chunk, Chunk + std::min(Got, Limit - Out.size()));
    // Input and output space were both offered, so no progress means the stream is cut off.
    if (Rc == Z_BUF_ERROR)
      break;
  }
  inflateEnd(&Z);
  return Rc == Z_STREAM_END;
}

struct TPass {
  int X0, Y0, DX, DY;
};

constexpr TPass Adam7[7] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                            {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};

bool DecodeInto(const std::vector<std::uint8_t>& Data, std::int32_t& W, std::int32_t& H,
                std::vector<std::uint8_t>& Pixels) {
  static const std::uint8_t Signature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
  const std::size_t N = Data.size();
  if (N <= 32 || std::memcmp(Data.data(), Signature, 8) != 0)
    return false;

  TPngState S;
  S.Compressed.reserve(N);
  std::size_t P = 8;
  while (N - P >= 8) {
    const std::int32_t L = ReadU32BE(Data, P);
    if (L < 0 || N - P - 8 < 4 || static_cast<std::size_t>(L) > N - P - 12)
      break; // a chunk cut off by the end of the file ends the scan
    const auto Len = static_cast<std::size_t>(L);
    const std::uint8_t* Type = Data.data() + P + 4;
    const std::size_t D = P + 8;
    if (std::memcmp(Type, "IHDR", 4) == 0) {
      // A header too short to hold all its fields is ignored like an unknown chunk.
      if (Len >= 13) {
        W = ReadU32BE(Data, D);
        H = ReadU32BE(Data, D + 4);
        S.BitDepth = Data[D + 8];
        S.ColorType = Data[D + 9];
        S.Interlace = Data[D + 12];
      }
    } else if (std::memcmp(Type, "PLTE", 4) == 0) {
      S.Palette.assign(Data.begin() + static_cast<std::ptrdiff_t>(D),
                       Data.begin() + static_cast<std::ptrdiff_t>(D + Len));
    } else if (std::memcmp(Type, "tRNS", 4) == 0) {
      if (S.ColorType == 3) {
        S.PaletteAlpha.assign(Data.begin() + static_cast<std::ptrdiff_t>(D),
                              Data.begin() + static_cast<std::ptrdiff_t>(D + Len));
      } else if (S.ColorType == 0 && Len >= 2) {
        S.HasKey = true;
        S.KeyGray = ReadU16BE(Data, D);
      } else if (S.ColorType == 2 && Len >= 6) {
        S.HasKey = true;
        S.KeyR = ReadU16BE(Data, D);
        S.KeyG = ReadU16BE(Data, D + 2);
        S.KeyB = ReadU16BE(Data, D + 4);
      }
    } else if (std::memcmp(Type, "IDAT", 4) == 0) {
      S.Compressed.insert(S.Compressed.end(), Data.begin() + static_cast<std::ptrdiff_t>(D),
                          Data.begin() + static_cast<std::ptrdiff_t>(D + Len));
    } else if (std::memcmp(Type, "IEND", 4) == 0) {
      break;
    }
    P += Len + 12;
  }

  if (W <= 0 || H <= 0 || S.Compressed.empty() ||
      static_cast<std::int64_t>(W) * static_cast<std::int64_t>(H) > MaxPixels)
    return false;
  int Channels = 0;
  switch (S.ColorType) {
  case 0: Channels = 1; break;
  case 2: Channels = 3; break;
  case 3: Channels = 1; break;
  case 4: Channels = 2; break;
  case 6: Channels = 4; break;
  default: return false;
  }
  if (S.BitDepth != 1 && S.BitDepth != 2 && S.BitDepth != 4 && S.BitDepth != 8 &&
      S.BitDepth != 16)
    return false;
  const int Bpp = Channels * S.BitDepth;

  // How many inflated bytes the rows take; more is never read.
  std::uint64_t Needed = 0;
  if (S.Interlace == 0) {
    Needed = static_cast<std::uint64_t>(H) * (StrideOf(W, Bpp) + 1);
  } else {
    for (const TPass& Pass : Adam7) {
      const std::int64_t PW = (W + Pass.DX - Pass.X0 - 1) / Pass.DX;
      const std::int64_t PH = (H + Pass.DY - Pass.Y0 - 1) / Pass.DY;
      if (PW > 0 && PH > 0)
        Needed += static_cast<std::uint64_t>(PH) * (StrideOf(PW, Bpp) + 1);
    }
  }
  std::vector<std::uint8_t> Inflated;
  if (!InflateImageData(S.Compressed, static_cast<std::size_t>(Needed), Inflated) ||
      Inflated.size() < Needed)
    return false;
  std::vector<std::uint8_t>().swap(S.Compressed);

  TRows Rows;
  std::size_t Stride = 0;
  std::size_t Pos = 0;
  if (S.Interlace == 0) {
    if (!UnfilterScanlines(Inflated, Pos, W, H, Bpp, Rows, Stride))
      return false;
    std::vector<std::uint8_t>().swap(Inflated); // the rows hold everything still needed
    Pixels.assign(static_cast<std::size_t>(W) * static_cast<std::size_t>(H) * 3, 0);
    S.Width = W;
    S.Out = Pixels.data();
    for (std::int64_t Y = 0; Y < H; ++Y)
      for (std::int64_t X = 0; X < W; ++X)
        PutPixel(S, Rows.Bytes.get(), static_cast<std::size_t>(Y) * Stride, static_cast<std::size_t>(X), X, Y);
    return true;
  }

  Pixels.assign(static_cast<std::size_t>(W) * static_cast<std::size_t>(H) * 3, 0);
  S.Width = W;
  S.Out = Pixels.data();
  for (const TPass& Pass : Adam7) {
    const std::int64_t PW = (W + Pass.DX - Pass.X0 - 1) / Pass.DX;
    const std::int64_t PH = (H + Pass.DY - Pass.Y0 - 1) / Pass.DY;
    if (PW <= 0 || PH <= 0)
      continue;
    if (!UnfilterScanlines(Inflated, Pos, PW, PH, Bpp, Rows, Stride))
      return false;
    for (std::int64_t J = 0; J < PH; ++J)
      for (std::int64_t K = 0; K < PW; ++K)
        PutPixel(S, Rows.Bytes.get(), static_cast<std::size_t>(J) * Stride, static_cast<std::size_t>(K),
                 Pass.X0 + K * Pass.DX, Pass.Y0 + J * Pass.DY);
  }
  return true;
}

} // namespace

bool DecodePng(const std::vector<std::uint8_t>& Data, std::int32_t& W, std::int32_t& H,
               std::vector<std::uint8_t>& Pixels) {
  W = H = 0;
  Pixels.clear();
  if (DecodeInto(Data, W, H, Pixels))
    return true;
  W = H = 0;
  Pixels.clear();
  return false;
}

} // namespace quendal

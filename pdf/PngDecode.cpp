#include "pdf/PngDecode.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace quendal {

namespace {

constexpr std::int64_t MaxPixels = 100000000;

// The picture being decoded and the output row, W x 3 bytes.
struct TPngState {
  const TPngInfo& I;
  std::uint8_t* Out = nullptr;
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

// Removes the filter of one scanline in place: Row holds the filtered bytes and receives the
// reconstructed ones. Prev is the reconstructed row above, or null for the first row of the
// image or of an interlace pass. False for an unknown filter type.
bool UnfilterRow(std::uint8_t Filter, std::uint8_t* Row, const std::uint8_t* Prev,
                 std::size_t Stride, std::size_t Dist) {
  // The first bytes of a row have no left neighbour and the first row has no row above;
  // both count as 0, which the loops below spell out so the inner loops have no branches.
  const std::size_t Lead = std::min(Dist, Stride);
  switch (Filter) {
  case 0:
    break;
  case 1:
    for (std::size_t J = Lead; J < Stride; ++J)
      Row[J] = static_cast<std::uint8_t>(Row[J] + Row[J - Dist]);
    break;
  case 2:
    if (Prev)
      for (std::size_t J = 0; J < Stride; ++J)
        Row[J] = static_cast<std::uint8_t>(Row[J] + Prev[J]);
    break;
  case 3:
    if (!Prev) {
      for (std::size_t J = Lead; J < Stride; ++J)
        Row[J] = static_cast<std::uint8_t>(Row[J] + Row[J - Dist] / 2);
      break;
    }
    for (std::size_t J = 0; J < Lead; ++J)
      Row[J] = static_cast<std::uint8_t>(Row[J] + Prev[J] / 2);
    for (std::size_t J = Lead; J < Stride; ++J)
      Row[J] = static_cast<std::uint8_t>(Row[J] + (Row[J - Dist] + Prev[J]) / 2);
    break;
  case 4:
    // Without a row above the predictor is the left byte; without a left byte, the byte above.
    if (!Prev) {
      for (std::size_t J = Lead; J < Stride; ++J)
        Row[J] = static_cast<std::uint8_t>(Row[J] + PaethPredictor(Row[J - Dist], 0, 0));
      break;
    }
    for (std::size_t J = 0; J < Lead; ++J)
      Row[J] = static_cast<std::uint8_t>(Row[J] + PaethPredictor(0, Prev[J], 0));
    for (std::size_t J = Lead; J < Stride; ++J)
      Row[J] = static_cast<std::uint8_t>(
          Row[J] + PaethPredictor(Row[J - Dist], Prev[J], Prev[J - Dist]));
    break;
  default:
    return false;
  }
  return true;
}

std::uint32_t ReadSample(const TPngInfo& S, const std::uint8_t* Row, std::size_t Index) {
  switch (S.BitDepth) {
  case 8:
    return Row[Index];
  case 16:
    return (static_cast<std::uint32_t>(Row[2 * Index]) << 8) | Row[2 * Index + 1];
  default: {
    const std::size_t Q = Index * static_cast<std::size_t>(S.BitDepth);
    const unsigned Shift = static_cast<unsigned>(8 - S.BitDepth - static_cast<int>(Q % 8));
    return (static_cast<std::uint32_t>(Row[Q / 8]) >> Shift) & ((1U << S.BitDepth) - 1U);
  }
  }
}

std::uint32_t ScaleSampleTo8(const TPngInfo& S, std::uint32_t Value) {
  switch (S.BitDepth) {
  case 8:
    return Value;
  case 16:
    return Value >> 8;
  default:
    return Value * 255U / ((1U << S.BitDepth) - 1U);
  }
}

// A sample of the given alpha composited onto white.
std::uint32_t OnWhite(std::uint32_t Alpha, std::uint32_t Value) {
  return (Alpha * Value + (255 - Alpha) * 255) / 255;
}

// Converts pixel Index of an unfiltered row to RGB and stores it at column X of the output row.
void PutPixel(const TPngState& State, const std::uint8_t* Row, std::size_t Index, std::int64_t X) {
  const TPngInfo& S = State.I;
  std::uint32_t R = 0, G = 0, B = 0, Alpha = 255;
  switch (S.ColorType) {
  case 0: {
    const std::uint32_t V = ReadSample(S, Row, Index);
    R = G = B = ScaleSampleTo8(S, V);
    if (S.HasKey && static_cast<std::int32_t>(V) == S.KeyGray)
      Alpha = 0;
    break;
  }
  case 2: {
    const std::uint32_t Rv = ReadSample(S, Row, 3 * Index);
    const std::uint32_t Gv = ReadSample(S, Row, 3 * Index + 1);
    const std::uint32_t Bv = ReadSample(S, Row, 3 * Index + 2);
    R = ScaleSampleTo8(S, Rv);
    G = ScaleSampleTo8(S, Gv);
    B = ScaleSampleTo8(S, Bv);
    if (S.HasKey && static_cast<std::int32_t>(Rv) == S.KeyR &&
        static_cast<std::int32_t>(Gv) == S.KeyG && static_cast<std::int32_t>(Bv) == S.KeyB)
      Alpha = 0;
    break;
  }
  case 3: {
    const std::size_t I = ReadSample(S, Row, Index);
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
    R = G = B = ScaleSampleTo8(S, ReadSample(S, Row, 2 * Index));
    Alpha = ScaleSampleTo8(S, ReadSample(S, Row, 2 * Index + 1));
    break;
  default: // 6
    R = ScaleSampleTo8(S, ReadSample(S, Row, 4 * Index));
    G = ScaleSampleTo8(S, ReadSample(S, Row, 4 * Index + 1));
    B = ScaleSampleTo8(S, ReadSample(S, Row, 4 * Index + 2));
    Alpha = ScaleSampleTo8(S, ReadSample(S, Row, 4 * Index + 3));
    break;
  }
  if (Alpha != 255) {
    R = OnWhite(Alpha, R);
    G = OnWhite(Alpha, G);
    B = OnWhite(Alpha, B);
  }
  std::uint8_t* P = State.Out + static_cast<std::size_t>(X) * 3;
  P[0] = static_cast<std::uint8_t>(R);
  P[1] = static_cast<std::uint8_t>(G);
  P[2] = static_cast<std::uint8_t>(B);
}

// The inflated image data, handed out in exact portions as the rows need them, so the whole
// inflated picture is never held. They are inflated a buffer at a time, which keeps pictures of
// many tiny rows from paying a zlib call per row. A damaged stream, or one that ends before the
// rows do, fails the read; Finish inflates whatever follows the last row, unlooked at, so a
// stream that is damaged or cut off behind the rows is noticed as well.
class TInflater {
public:
  explicit TInflater(const std::vector<std::uint8_t>& In)
      : FNext(In.data()), FRemaining(In.size()) {
    FReady = inflateInit(&FZ) == Z_OK;
  }
  ~TInflater() {
    if (FReady)
      inflateEnd(&FZ);
  }
  TInflater(const TInflater&) = delete;
  TInflater& operator=(const TInflater&) = delete;

  // Fills Out with the next N bytes; false when the stream cannot give them.
  bool Read(std::uint8_t* Out, std::size_t N) {
    while (N > 0) {
      if (FPos == FEnd && !Refill())
        return false;
      const std::size_t Take = std::min(N, FEnd - FPos);
      std::memcpy(Out, FBuf.get() + FPos, Take);
      FPos += Take;
      Out += Take;
      N -= Take;
    }
    return true;
  }

  // Passes over the next N bytes; false when the stream cannot give them.
  bool Skip(std::size_t N) {
    while (N > 0) {
      if (FPos == FEnd && !Refill())
        return false;
      const std::size_t Take = std::min(N, FEnd - FPos);
      FPos += Take;
      N -= Take;
    }
    return true;
  }

  // True when the rest of the stream inflates without error up to its proper end.
  bool Finish() {
    while (FReady && !FEnded)
      if (!Refill())
        return false;
    return FReady;
  }

  // After a successful Finish: whether anything was inflated that no read took, and how many
  // bytes of the input the stream took.
  bool HasSurplus() const { return FPos != FEnd || FSurplus; }
  std::size_t Used() const { return static_cast<std::size_t>(FZ.total_in); }

private:
  static constexpr std::size_t BufSize = 65536;
  z_stream FZ{};
  bool FReady = false;
  bool FEnded = false;
  const std::uint8_t* FNext;
  std::size_t FRemaining;
  std::unique_ptr<std::uint8_t[]> FBuf{new std::uint8_t[BufSize]};
  std::size_t FPos = 0, FEnd = 0; // the unread part of FBuf
  bool FSurplus = false;          // bytes were inflated over unread ones

  // Inflates the next bytes into FBuf, which may be none when zlib only took input. Z_BUF_ERROR,
  // with output space offered, means the input is used up: the stream is cut off.
  bool Refill() {
    if (!FReady || FEnded)
      return false;
    if (FZ.avail_in == 0 && FRemaining > 0) {
      const auto Take = static_cast<uInt>(std::min<std::size_t>(FRemaining, 1U << 30));
      FZ.next_in = const_cast<Bytef*>(FNext);
      FZ.avail_in = Take;
      FNext += Take;
      FRemaining -= Take;
    }
    FSurplus = FSurplus || FPos != FEnd;
    FZ.next_out = FBuf.get();
    FZ.avail_out = static_cast<uInt>(BufSize);
    const int Rc = inflate(&FZ, Z_NO_FLUSH);
    FPos = 0;
    FEnd = BufSize - FZ.avail_out;
    if (Rc == Z_STREAM_END)
      FEnded = true;
    return Rc == Z_OK || Rc == Z_STREAM_END;
  }
};

struct TPass {
  int X0, Y0, DX, DY;
};

constexpr TPass Adam7[7] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                            {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};

// What every row of a picture needs: its size, the pixel format, the output row and where
// the inflated data come from.
struct TRowJob {
  TPngState& S;
  TInflater& Z;
  TPngRowSink& Sink;
  std::int64_t W, H;
  int Bpp;

  std::size_t Dist() const { return static_cast<std::size_t>(std::max(1, (Bpp + 7) / 8)); }

  // Reads the filter byte and the Stride bytes of the next scanline into Row and unfilters it.
  bool NextScanline(std::uint8_t* Row, const std::uint8_t* Prev, std::size_t Stride) {
    std::uint8_t Filter = 0;
    return Z.Read(&Filter, 1) && Z.Read(Row, Stride) &&
           UnfilterRow(Filter, Row, Prev, Stride, Dist());
  }
};

// A picture without interlacing, one row at a time: only the row and the one above it are held.
bool DecodePlain(TRowJob& J) {
  const std::size_t Stride = StrideOf(J.W, J.Bpp);
  // A picture of one row has no row above to keep.
  std::unique_ptr<std::uint8_t[]> Buf(new std::uint8_t[(J.H > 1 ? 2 : 1) * Stride]);
  std::uint8_t* const Rows[2] = {Buf.get(), Buf.get() + (J.H > 1 ? Stride : 0)};
  for (std::int64_t Y = 0; Y < J.H; ++Y) {
    std::uint8_t* Row = Rows[Y & 1];
    if (!J.NextScanline(Row, Y > 0 ? Rows[(Y - 1) & 1] : nullptr, Stride))
      return false;
    for (std::int64_t X = 0; X < J.W; ++X)
      PutPixel(J.S, Row, static_cast<std::size_t>(X), X);
    J.Sink.Row(J.S.Out);
  }
  return true;
}

// An Adam7 picture: the seven passes come one after the other, so a row of the picture is
// only complete once the last pass is read. The passes are kept unfiltered and packed, as the
// file's own pixels, and the rows are put together from them afterwards.
bool DecodeAdam7(TRowJob& J) {
  std::int64_t PW[7], PH[7];
  std::size_t Stride[7], Offset[7];
  std::size_t Total = 0;
  for (int P = 0; P < 7; ++P) {
    PW[P] = (J.W + Adam7[P].DX - Adam7[P].X0 - 1) / Adam7[P].DX;
    PH[P] = (J.H + Adam7[P].DY - Adam7[P].Y0 - 1) / Adam7[P].DY;
    Stride[P] = PW[P] > 0 && PH[P] > 0 ? StrideOf(PW[P], J.Bpp) : 0;
    Offset[P] = Total;
    Total += Stride[P] * static_cast<std::size_t>(std::max<std::int64_t>(PH[P], 0));
  }
  std::unique_ptr<std::uint8_t[]> Buf(new std::uint8_t[Total]);
  for (int P = 0; P < 7; ++P) {
    if (Stride[P] == 0)
      continue; // a pass with no columns or no rows consumes no data
    for (std::int64_t R = 0; R < PH[P]; ++R) {
      std::uint8_t* Row = Buf.get() + Offset[P] + static_cast<std::size_t>(R) * Stride[P];
      if (!J.NextScanline(Row, R > 0 ? Row - Stride[P] : nullptr, Stride[P]))
        return false;
    }
  }
  for (std::int64_t Y = 0; Y < J.H; ++Y) {
    // Every pixel lies in exactly one pass, so each output row is written whole.
    for (int P = 0; P < 7; ++P) {
      const TPass& Pass = Adam7[P];
      if (Stride[P] == 0 || Y < Pass.Y0 || (Y - Pass.Y0) % Pass.DY != 0)
        continue;
      const std::uint8_t* Row =
          Buf.get() + Offset[P] + static_cast<std::size_t>((Y - Pass.Y0) / Pass.DY) * Stride[P];
      for (std::int64_t K = 0; K < PW[P]; ++K)
        PutPixel(J.S, Row, static_cast<std::size_t>(K), Pass.X0 + K * Pass.DX);
    }
    J.Sink.Row(J.S.Out);
  }
  return true;
}

// The bit depths the PNG format allows for each colour type, and the samples per pixel of the
// type; 0 for a colour type it does not know or a depth it does not allow with it.
int ChannelsOf(int ColorType, int BitDepth) {
  const bool Low = BitDepth == 1 || BitDepth == 2 || BitDepth == 4;
  const bool High = BitDepth == 8 || BitDepth == 16;
  switch (ColorType) {
  case 0: return Low || High ? 1 : 0;
  case 2: return High ? 3 : 0;
  case 3: return Low || BitDepth == 8 ? 1 : 0;
  case 4: return High ? 2 : 0;
  case 6: return High ? 4 : 0;
  default: return 0;
  }
}

// The header: 13 bytes, a colour type and bit depth that go together, compression and filter
// method 0 (the only ones there are), no interlacing or Adam7. Anything else would be read as
// some other picture than the file's, so it is refused rather than guessed at.
bool ReadHeader(const std::vector<std::uint8_t>& Data, std::size_t D, std::size_t Len,
                std::int32_t& W, std::int32_t& H, TPngInfo& S) {
  if (Len != 13)
    return false;
  W = ReadU32BE(Data, D);
  H = ReadU32BE(Data, D + 4);
  S.BitDepth = Data[D + 8];
  S.ColorType = Data[D + 9];
  S.Interlace = Data[D + 12];
  S.Channels = ChannelsOf(S.ColorType, S.BitDepth);
  return S.Channels != 0 && Data[D + 10] == 0 && Data[D + 11] == 0 && S.Interlace <= 1;
}

// A palette: whole entries, at least one, at most 256, and for a palette picture no more than
// its bit depth can index. Grey pictures have none.
bool PaletteFits(std::size_t Len, const TPngInfo& S) {
  if (S.ColorType == 0 || S.ColorType == 4 || Len == 0 || Len % 3 != 0 || Len / 3 > 256)
    return false;
  return S.ColorType != 3 || Len / 3 <= (std::size_t{1} << S.BitDepth);
}

// The transparency of a palette (at most one alpha value per entry), or the one transparent
// grey value or RGB colour; pictures with an alpha channel have none.
bool ReadTransparency(const std::vector<std::uint8_t>& Data, std::size_t D, std::size_t Len,
                      TPngInfo& S) {
  switch (S.ColorType) {
  case 3:
    if (Len > S.Palette.size() / 3)
      return false;
    S.PaletteAlpha.assign(Data.begin() + static_cast<std::ptrdiff_t>(D),
                          Data.begin() + static_cast<std::ptrdiff_t>(D + Len));
    return true;
  case 0:
    if (Len != 2)
      return false;
    S.HasKey = true;
    S.KeyGray = ReadU16BE(Data, D);
    return true;
  case 2:
    if (Len != 6)
      return false;
    S.HasKey = true;
    S.KeyR = ReadU16BE(Data, D);
    S.KeyG = ReadU16BE(Data, D + 2);
    S.KeyB = ReadU16BE(Data, D + 4);
    return true;
  default:
    return false;
  }
}

} // namespace

bool ReadPngInfo(const std::vector<std::uint8_t>& Data, TPngInfo& S) {
  static const std::uint8_t Signature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
  S = TPngInfo();
  const std::size_t N = Data.size();
  if (N <= 32 || std::memcmp(Data.data(), Signature, 8) != 0)
    return false;

  // The chunks that decide the picture come in the order the format gives them, each once:
  // the header first, then the palette, then its transparency, then the image data. A file
  // that breaks the order leaves open which picture it means.
  std::int32_t W = 0, H = 0;
  bool HasPalette = false, HasTransparency = false, HasImageData = false;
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
      if (P != 8 || !ReadHeader(Data, D, Len, W, H, S))
        return false;
    } else if (P == 8) {
      return false; // no chunk before the header
    } else if (std::memcmp(Type, "PLTE", 4) == 0) {
      if (HasPalette || HasTransparency || HasImageData || !PaletteFits(Len, S))
        return false;
      HasPalette = true;
      S.Palette.assign(Data.begin() + static_cast<std::ptrdiff_t>(D),
                       Data.begin() + static_cast<std::ptrdiff_t>(D + Len));
    } else if (std::memcmp(Type, "tRNS", 4) == 0) {
      if (HasTransparency || HasImageData || (S.ColorType == 3 && !HasPalette) ||
          !ReadTransparency(Data, D, Len, S))
        return false;
      HasTransparency = true;
    } else if (std::memcmp(Type, "IDAT", 4) == 0) {
      if (S.ColorType == 3 && !HasPalette)
        return false;
      HasImageData = true;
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
  S.Width = W;
  S.Height = H;
  return true;
}

TPngRows CheckPngRows(const TPngInfo& Info, std::size_t& Length) {
  Length = 0;
  if (Info.Interlace != 0)
    return prBroken;
  const std::size_t Stride = StrideOf(Info.Width, Info.Channels * Info.BitDepth);
  TInflater Z(Info.Compressed);
  for (std::int64_t Y = 0; Y < Info.Height; ++Y) {
    std::uint8_t Filter = 0;
    if (!Z.Read(&Filter, 1) || Filter > 4 || !Z.Skip(Stride))
      return prBroken;
  }
  if (!Z.Finish())
    return prBroken;
  Length = Z.Used();
  return Z.HasSurplus() ? prSurplus : prExact;
}

std::vector<std::uint8_t> PaletteOnWhite(const TPngInfo& Info) {
  const std::size_t Entries = std::size_t{1} << std::min(Info.BitDepth, 8);
  std::vector<std::uint8_t> Rgb(3 * Entries, 0);
  for (std::size_t I = 0; I < Entries; ++I) {
    const std::uint32_t Alpha = I < Info.PaletteAlpha.size() ? Info.PaletteAlpha[I] : 255;
    for (std::size_t C = 0; C < 3; ++C) {
      const std::uint32_t V = 3 * I + 2 < Info.Palette.size() ? Info.Palette[3 * I + C] : 0;
      Rgb[3 * I + C] = static_cast<std::uint8_t>(OnWhite(Alpha, V));
    }
  }
  return Rgb;
}

bool DecodePngRows(const TPngInfo& Info, TPngRowSink& Sink) {
  if (!Sink.Start(Info.Width, Info.Height))
    return false;
  std::unique_ptr<std::uint8_t[]> Out(new std::uint8_t[static_cast<std::size_t>(Info.Width) * 3]);
  TPngState S{Info, Out.get()};
  TInflater Z(Info.Compressed);
  TRowJob Job{S, Z, Sink, Info.Width, Info.Height, Info.Channels * Info.BitDepth};
  if (!(Info.Interlace == 0 ? DecodePlain(Job) : DecodeAdam7(Job)))
    return false;
  return Z.Finish();
}

bool DecodePngRows(const std::vector<std::uint8_t>& Data, TPngRowSink& Sink) {
  TPngInfo Info;
  return ReadPngInfo(Data, Info) && DecodePngRows(Info, Sink);
}

namespace {

// Gathers the rows of one picture into a single array.
class TWholePicture : public TPngRowSink {
public:
  explicit TWholePicture(std::vector<std::uint8_t>& APixels) : Pixels(APixels) {}
  std::int32_t W = 0, H = 0;

  bool Start(std::int32_t AW, std::int32_t AH) override {
    W = AW;
    H = AH;
    Pixels.resize(static_cast<std::size_t>(W) * static_cast<std::size_t>(H) * 3);
    return true;
  }
  void Row(const std::uint8_t* Rgb) override {
    const std::size_t N = static_cast<std::size_t>(W) * 3;
    std::memcpy(Pixels.data() + Filled, Rgb, N);
    Filled += N;
  }

private:
  std::vector<std::uint8_t>& Pixels;
  std::size_t Filled = 0;
};

} // namespace

bool DecodePng(const std::vector<std::uint8_t>& Data, std::int32_t& W, std::int32_t& H,
               std::vector<std::uint8_t>& Pixels) {
  W = H = 0;
  Pixels.clear();
  TWholePicture Whole(Pixels);
  if (DecodePngRows(Data, Whole)) {
    W = Whole.W;
    H = Whole.H;
    return true;
  }
  Pixels.clear();
  return false;
}

} // namespace quendal

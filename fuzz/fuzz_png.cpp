// libFuzzer target for PNG pictures: any input must give true or false, never a crash. The
// decoder must announce a size within its limit once before any row, hand out at most that
// many rows, and all of them on true; the document must refuse a failed picture again at once,
// and keep a picture it takes either decoded, as a complete zlib stream of W x H x 3 bytes, or
// as it is, in which case reading it the way a PDF reader does (inflate, undo the PNG
// predictors, look the samples up in the colour space) must give the decoder's pixels.
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "gaeb/GaebCodepage.h"
#include "pdf/PdfWriter.h"
#include "pdf/PngDecode.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Pictures above this many pixels are declined, so that one input stays quick to run.
constexpr std::int64_t FuzzPixels = 1000000;

class TCheckedRows : public quendal::TPngRowSink {
public:
  std::int32_t W = 0, H = 0, Rows = 0;
  bool Started = false;
  bool Start(std::int32_t AW, std::int32_t AH) override {
    if (Started || AW <= 0 || AH <= 0 || std::int64_t(AW) * AH > 100000000) std::abort();
    Started = true;
    W = AW;
    H = AH;
    return std::int64_t(AW) * AH <= FuzzPixels;
  }
  void Row(const std::uint8_t* Rgb) override {
    if (!Started || Rows >= H || Rgb == nullptr) std::abort();
    ++Rows;
  }
};

// The inflated stream; false when it is not one complete zlib stream with nothing after it.
bool Inflate(const Bytes& Z, Bytes& Out) {
  Out.clear();
  z_stream S{};
  if (inflateInit(&S) != Z_OK) return false;
  S.next_in = const_cast<Bytef*>(Z.data());
  S.avail_in = static_cast<uInt>(Z.size());
  std::uint8_t Buf[65536];
  int Rc = Z_OK;
  while (Rc == Z_OK) {
    S.next_out = Buf;
    S.avail_out = sizeof Buf;
    Rc = inflate(&S, Z_NO_FLUSH);
    Out.insert(Out.end(), Buf, Buf + (sizeof Buf - S.avail_out));
  }
  inflateEnd(&S);
  return Rc == Z_STREAM_END && S.avail_in == 0;
}

int Paeth(int A, int B, int C) {
  const int P = A + B - C, Pa = std::abs(P - A), Pb = std::abs(P - B), Pc = std::abs(P - C);
  return Pa <= Pb && Pa <= Pc ? A : Pb <= Pc ? B : C;
}

// An image kept as it is, read back as a PDF reader reads it, into 8-bit RGB.
bool ReadAsIs(const quendal::TPdfImage& Img, Bytes& Rgb) {
  const std::string Space = quendal::Utf16ToUtf8(Img.ColorSpace);
  const int Colors = Space == "/DeviceRGB" ? 3 : 1;
  const int Bits = Img.BitsPerComponent;
  if (quendal::Utf16ToUtf8(Img.Extra) !=
      "/DecodeParms << /Predictor 15 /Colors " + std::to_string(Colors) + " /BitsPerComponent " +
          std::to_string(Bits) + " /Columns " + std::to_string(Img.Width) + " >>")
    return false;
  // An indexed space's table, from its hexadecimal string.
  Bytes Table;
  if (Space.rfind("[/Indexed /DeviceRGB ", 0) == 0) {
    const std::size_t Lt = Space.find('<'), Gt = Space.find('>');
    if (Lt == std::string::npos || Gt == std::string::npos) return false;
    for (std::size_t I = Lt + 1; I + 1 < Gt; I += 2)
      Table.push_back(static_cast<std::uint8_t>(std::stoi(Space.substr(I, 2), nullptr, 16)));
    if (Table.size() != 3u << Bits) return false;
  } else if (Space != "/DeviceGray" && Space != "/DeviceRGB") {
    return false;
  }
  Bytes Raw;
  if (!Inflate(Img.Data, Raw)) return false;
  const std::size_t W = static_cast<std::size_t>(Img.Width), H = static_cast<std::size_t>(Img.Height);
  const std::size_t Stride = (W * Colors * Bits + 7) / 8;
  const std::size_t Dist = std::max<std::size_t>(1, Colors * Bits / 8);
  if (Raw.size() != H * (Stride + 1)) return false;
  Bytes Prev(Stride, 0), Row(Stride);
  Rgb.clear();
  for (std::size_t Y = 0; Y < H; ++Y) {
    const std::uint8_t* In = Raw.data() + Y * (Stride + 1);
    for (std::size_t J = 0; J < Stride; ++J) {
      const int A = J >= Dist ? Row[J - Dist] : 0, B = Prev[J], C = J >= Dist ? Prev[J - Dist] : 0;
      const int Pred[5] = {0, A, B, (A + B) / 2, Paeth(A, B, C)};
      if (In[0] > 4) return false;
      Row[J] = static_cast<std::uint8_t>(In[1 + J] + Pred[In[0]]);
    }
    for (std::size_t X = 0; X < W; ++X)
      for (int K = 0; K < Colors; ++K) {
        const std::size_t Bit = (X * Colors + K) * Bits;
        const unsigned S = (Row[Bit / 8] >> (8 - Bits - Bit % 8)) & ((1u << Bits) - 1);
        if (!Table.empty()) Rgb.insert(Rgb.end(), Table.begin() + 3 * S, Table.begin() + 3 * S + 3);
        else Rgb.insert(Rgb.end(), 4 - Colors, static_cast<std::uint8_t>(S * 255 / ((1u << Bits) - 1)));
      }
    Prev = Row;
  }
  return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  const Bytes In(Data, Data + Size);
  TCheckedRows Rows;
  if (quendal::DecodePngRows(In, Rows) && Rows.Rows != Rows.H) std::abort();

  quendal::TPdfDocument Doc;
  Doc.PngPixelsBase = FuzzPixels;
  Doc.PngPixelsPerByte = 0;
  std::int32_t W = 0, H = 0;
  const std::int32_t I = Doc.AddImage(quendal::ikPng, In, W, H);
  if (I >= 0) {
    const quendal::TPdfImage& Img = Doc.Image(I);
    if (Img.Width != W || Img.Height != H || Img.Data.capacity() != Img.Data.size()) std::abort();
    Bytes Want, Got;
    std::int32_t DW = 0, DH = 0;
    if (!quendal::DecodePng(In, DW, DH, Want) || DW != W || DH != H) std::abort();
    if (Img.Extra.empty()) {
      if (!Inflate(Img.Data, Got) || Img.BitsPerComponent != 8) std::abort();
    } else if (!ReadAsIs(Img, Got)) {
      std::abort();
    }
    if (Got != Want) std::abort();
  } else if (W != 0 || H != 0 || Doc.AddImage(quendal::ikPng, In, W, H) != -1) {
    std::abort();
  }
  return 0;
}

// libFuzzer target for PNG pictures: any input must give true or false, never a crash. The
// decoder must announce a size within its limit once before any row, hand out at most that
// many rows, and all of them on true; the document must keep a picture it takes as a complete
// zlib stream of W x H x 3 bytes and refuse a failed picture again at once.
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "pdf/PdfWriter.h"
#include "pdf/PngDecode.h"

namespace {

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

// The length of the inflated stream, or -1 when it is not one complete zlib stream.
long long InflatedSize(const std::vector<std::uint8_t>& Z) {
  z_stream S{};
  if (inflateInit(&S) != Z_OK) return -1;
  S.next_in = const_cast<Bytef*>(Z.data());
  S.avail_in = static_cast<uInt>(Z.size());
  std::uint8_t Buf[65536];
  long long N = 0;
  int Rc = Z_OK;
  while (Rc == Z_OK) {
    S.next_out = Buf;
    S.avail_out = sizeof Buf;
    Rc = inflate(&S, Z_NO_FLUSH);
    N += static_cast<long long>(sizeof Buf - S.avail_out);
  }
  inflateEnd(&S);
  return Rc == Z_STREAM_END ? N : -1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  const std::vector<std::uint8_t> In(Data, Data + Size);
  TCheckedRows Rows;
  if (quendal::DecodePngRows(In, Rows) && Rows.Rows != Rows.H) std::abort();

  quendal::TPdfDocument Doc;
  Doc.PixelBoundBase = FuzzPixels;
  std::int32_t W = 0, H = 0;
  const std::int32_t I = Doc.AddImage(quendal::ikPng, In, W, H);
  if (I >= 0) {
    const quendal::TPdfImage& Img = Doc.Image(I);
    if (Img.Width != W || Img.Height != H ||
        InflatedSize(Img.Data) != 3LL * W * H || Img.Data.capacity() != Img.Data.size())
      std::abort();
  } else if (W != 0 || H != 0 || Doc.AddImage(quendal::ikPng, In, W, H) != -1) {
    std::abort();
  }
  return 0;
}

// Feeds arbitrary bytes to the image registration as a JPEG picture. A picture is either
// refused with sizes 0 or stored unchanged with a positive size; nothing may crash or hang.

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "pdf/PdfWriter.h"

using namespace quendal;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  const std::vector<std::uint8_t> Bytes(Data, Data + Size);
  TPdfDocument Doc;
  std::int32_t W = -1, H = -1;
  const std::int32_t Index = Doc.AddImage(ikJpeg, Bytes, W, H);
  if (Index < 0) {
    if (W != 0 || H != 0 || Doc.ImageCount() != 0) std::abort();
    return 0;
  }
  const TPdfImage& Img = Doc.Image(Index);
  if (Index != 0 || W <= 0 || H <= 0 || W != Img.Width || H != Img.Height || Img.Data != Bytes)
    std::abort();
  // The same bytes again give the same image.
  std::int32_t W2 = 0, H2 = 0;
  if (Doc.AddImage(ikJpeg, Bytes, W2, H2) != Index || W2 != W || H2 != H) std::abort();
  Doc.DrawImage(Index, 0, 0, 10, 10);
  return 0;
}

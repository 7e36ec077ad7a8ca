// libFuzzer target for the PNG decoder: any input must give true or false, never a crash,
// and a true result must come with a pixel array of exactly W x H x 3 bytes.
#include "pdf/PngDecode.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  std::vector<std::uint8_t> In(Data, Data + Size);
  std::int32_t W = 0, H = 0;
  std::vector<std::uint8_t> Pixels;
  if (quendal::DecodePng(In, W, H, Pixels)) {
    if (W <= 0 || H <= 0 ||
        Pixels.size() != static_cast<std::size_t>(W) * static_cast<std::size_t>(H) * 3)
      std::abort();
  } else if (W != 0 || H != 0 || !Pixels.empty()) {
    std::abort();
  }
  return 0;
}

#include "pdf/PngDecode.h"

namespace quendal {

// Interim: refuses every picture until the decoder lands.
bool DecodePng(const std::vector<std::uint8_t>& Data, std::int32_t& W, std::int32_t& H,
               std::vector<std::uint8_t>& Pixels) {
  (void)Data;
  W = H = 0;
  Pixels.clear();
  return false;
}

} // namespace quendal

#pragma once
// PNG file bytes to 8-bit RGB pixels, transparency composited onto white.

#include <cstdint>
#include <vector>

namespace quendal {

// True when the picture was decoded completely; on false the outputs are unused.
bool DecodePng(const std::vector<std::uint8_t>& Data, std::int32_t& W, std::int32_t& H,
               std::vector<std::uint8_t>& Pixels);

} // namespace quendal

#pragma once
// PNG file bytes to 8-bit RGB pixels, transparency composited onto white. The pixels are
// handed out one row at a time, so a caller that compresses them as they come never holds
// the whole decoded picture.

#include <cstdint>
#include <vector>

namespace quendal {

// Receives one decoded picture: its size first, then every row from top to bottom.
class TPngRowSink {
public:
  virtual ~TPngRowSink() = default;
  // Called once, before any image data is inflated, with the size of a picture whose header
  // is usable; false declines the picture and decoding stops there.
  virtual bool Start(std::int32_t W, std::int32_t H) = 0;
  // One row of W x 3 bytes (red, green, blue), valid during the call only.
  virtual void Row(const std::uint8_t* Rgb) = 0;
};

// True when the picture was decoded completely. Every row has then reached Sink in order; on
// false the rows Sink got (if any) are to be dropped.
bool DecodePngRows(const std::vector<std::uint8_t>& Data, TPngRowSink& Sink);

// The whole picture at once: W x H x 3 bytes. True when the picture was decoded completely;
// on false the outputs are unused.
bool DecodePng(const std::vector<std::uint8_t>& Data, std::int32_t& W, std::int32_t& H,
               std::vector<std::uint8_t>& Pixels);

} // namespace quendal

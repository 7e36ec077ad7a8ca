#pragma once
// PNG file bytes to 8-bit RGB pixels, transparency composited onto white. The pixels are
// handed out one row at a time, so a caller that compresses them as they come never holds
// the whole decoded picture. For a caller that hands a picture on undecoded: what its chunks
// say, and whether its image data are whole.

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

// What the chunks of a PNG file say about its picture: the header, the palette with its
// transparency, a transparent grey or RGB value, and the image data, still compressed.
struct TPngInfo {
  std::int32_t Width = 0, Height = 0;
  int BitDepth = 8, ColorType = 2, Interlace = 0;
  int Channels = 0;  // samples per pixel of the colour type
  bool HasKey = false;
  // Raw sample values of the transparent colour; -1 never matches a sample.
  std::int32_t KeyGray = -1, KeyR = -1, KeyG = -1, KeyB = -1;
  std::vector<std::uint8_t> Palette;       // red, green, blue per entry
  std::vector<std::uint8_t> PaletteAlpha;  // one per entry
  std::vector<std::uint8_t> Compressed;    // all IDAT data in file order
};

// Reads the chunks of a PNG file; nothing is inflated. True when they describe a picture the
// decoder takes on: a usable size within its limit, a colour type and bit depth the format
// allows together, and image data, with the header, palette and transparency as the format
// lays them down (in their order, each once, of their proper length). Other chunks are passed
// over, and so are wrong checksums and whatever follows a chunk cut off by the end of the file.
bool ReadPngInfo(const std::vector<std::uint8_t>& Data, TPngInfo& Info);

// How the image data of a picture without interlacing inflate: into exactly its rows, each
// with a known filter type, up to the proper end of the stream (prExact); the same with more
// data after the rows, which the decoder passes over (prSurplus); or in a way the decoder
// fails on (prBroken). Length receives how many bytes of Info.Compressed the zlib stream
// takes. Nothing is unfiltered or converted.
enum TPngRows { prBroken, prExact, prSurplus };
TPngRows CheckPngRows(const TPngInfo& Info, std::size_t& Length);

// The colours a palette picture's indexes give, 3 bytes each for every index its bit depth
// allows (at most 256): an index past the palette is black, and each entry's alpha is
// composited onto white, as in the decoded pixels.
std::vector<std::uint8_t> PaletteOnWhite(const TPngInfo& Info);

// True when the picture was decoded completely. Every row has then reached Sink in order; on
// false the rows Sink got (if any) are to be dropped.
bool DecodePngRows(const std::vector<std::uint8_t>& Data, TPngRowSink& Sink);
// The same for a picture whose chunks ReadPngInfo has read.
bool DecodePngRows(const TPngInfo& Info, TPngRowSink& Sink);

// The whole picture at once: W x H x 3 bytes. True when the picture was decoded completely;
// on false the outputs are unused.
bool DecodePng(const std::vector<std::uint8_t>& Data, std::int32_t& W, std::int32_t& H,
               std::vector<std::uint8_t>& Pixels);

} // namespace quendal

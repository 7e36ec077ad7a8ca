/*
 * Turns a PNG whose compressed image data a PDF reader can inflate and unfilter unchanged into a
 * PDF image without decoding it. PassesThrough picks the pictures this fits, and LoadPngAsIs moves
 * the zlib data into the image with the matching colour space and decode parameters. Palette
 * pictures get their colours from PaletteOnWhite, with transparency already composited onto white.
 */
#include "pdf/PngPassThrough.h"

#include <string>

#include "gaeb/GaebCodepage.h"
#include "pdf/PdfWriter.h"
#include "pdf/PngDecode.h"

namespace quendal {

// Interlacing, colour keys, alpha channels and 16-bit RGB are refused; grey and palette pass at
// depths up to 8, RGB only at 8.
bool PassesThrough(const TPngInfo& Info) {
  if (Info.Interlace != 0 || Info.HasKey) return false;
  switch (Info.ColorType) {
    case 0:
    case 3: return Info.BitDepth <= 8;
    case 2: return Info.BitDepth == 8;
    default: return false;
  }
}

namespace {

// An indexed colour space over every index the bit depth allows, in the colours the decoder
// gives them.
std::string IndexedColorSpace(const TPngInfo& Info) {
  static const char Hex[] = "0123456789ABCDEF";
  const std::vector<std::uint8_t> Rgb = PaletteOnWhite(Info);
  // The number is the highest index: a 4-bit picture gives 48 bytes, hence 15.
  std::string S = "[/Indexed /DeviceRGB " + std::to_string(Rgb.size() / 3 - 1) + " <";
  for (std::uint8_t B : Rgb) {
    S.push_back(Hex[B >> 4]);
    S.push_back(Hex[B & 15]);
  }
  return S + ">]";
}

} // namespace

void LoadPngAsIs(TPngInfo& Info, std::size_t Length, TPdfImage& Img) {
  // Whatever follows the end of the zlib stream is left out.
  Info.Compressed.resize(Length);
  Info.Compressed.shrink_to_fit();
  // This moves the data out, so Info holds no image data afterwards.
  Img.Data = std::move(Info.Compressed);
  Img.Width = Info.Width;
  Img.Height = Info.Height;
  Img.BitsPerComponent = Info.BitDepth;
  // Grey and palette pixels have one sample each; for palette pictures it is the index.
  const int Colors = Info.ColorType == 2 ? 3 : 1;
  Img.ColorSpace = Utf8ToUtf16(Info.ColorType == 0   ? "/DeviceGray"
                               : Info.ColorType == 2 ? "/DeviceRGB"
                                                     : IndexedColorSpace(Info));
  Img.Filter = u"/FlateDecode";
  Img.Extra = Utf8ToUtf16("/DecodeParms << /Predictor 15 /Colors " + std::to_string(Colors) +
                          " /BitsPerComponent " + std::to_string(Info.BitDepth) + " /Columns " +
                          std::to_string(Info.Width) + " >>");
}

} // namespace quendal

#pragma once
// The PDF under construction: pages of content-stream text, images, form fields, and the
// writer that turns them into one PDF 1.4 file. Callers work in points with the origin at the
// top-left corner and y growing downwards; the document converts to PDF user space.
// Text is drawn with the four standard Helvetica fonts in WinAnsiEncoding (not embedded).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "gaeb/GaebModel.h"

namespace quendal {

// The zlib level of every compressed stream the writer makes: zlib's default.
inline constexpr int PdfCompressionLevel = -1;
// A decoded picture of more pixels than this is compressed at zlib's fastest level: at the
// default level its compression takes three times as long as its decoding, and a bill of such
// pictures would keep the user waiting for seconds. Smaller pictures keep the default level.
inline constexpr std::int64_t FastPicturePixels = 1000000;
inline constexpr int FastPictureLevel = 1;
// The zlib level a decoded picture of W x H pixels is compressed at.
inline constexpr int PictureCompressionLevel(std::int64_t W, std::int64_t H) {
  return W * H > FastPicturePixels ? FastPictureLevel : PdfCompressionLevel;
}

class TPdfOutput;

// Resource name "/F" + ordinal + 1.
enum TPdfFont : std::uint8_t { pfRegular, pfBold, pfItalic, pfBoldItalic };

class TPdfPage {
public:
  // Content-stream text, whole lines each ended by LF; pure ASCII.
  std::string Content;
  // Indexes of the images drawn on this page, in order of first use, each once.
  std::vector<std::int32_t> Images;
};

class TPdfImage {
public:
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  // "/DeviceRGB", "/DeviceGray", "/DeviceCMYK" or an indexed space "[/Indexed ...]"
  std::u16string ColorSpace;
  std::int32_t BitsPerComponent = 8;  // bits per sample: 1, 2, 4 or 8
  std::u16string Filter;      // "/FlateDecode" or "/DCTDecode"
  std::u16string Extra;       // further dictionary entries, or empty
  std::vector<std::uint8_t> Data;  // the stream content as written
  std::u16string Key;         // de-duplication key of the source bytes
};

// One single-line AcroForm text field; X, Y, W, H in caller space (Y = top edge).
class TPdfField {
public:
  std::u16string Name;
  std::u16string Value;
  std::int32_t Page = 0;
  float X = 0, Y = 0, W = 0, H = 0;
  bool ReadOnly = false;
  std::int32_t Align = 0;  // 0 left, 1 centred, 2 right
  float FontSize = 0;
  bool Background = false;
  std::u16string Calc, Format, Keystroke;  // JavaScript; empty = no such action
};

class TPdfDocument {
public:
  TPdfDocument();
  ~TPdfDocument();
  TPdfDocument(const TPdfDocument&) = delete;
  TPdfDocument& operator=(const TPdfDocument&) = delete;

  float PageWidth = 595.28f;
  // A few bytes of PNG can declare a picture of any size. A PNG picture that declares more
  // pixels than PngPixelsBase and PngPixelsPerByte for each of its bytes is far beyond what
  // its bytes can hold for a real picture and cannot be used; nothing of it is inflated.
  std::int64_t PngPixelsBase = 10000000;
  std::int64_t PngPixelsPerByte = 2000;
  // PNG pictures that a PDF reader can take as they are (PassesThrough) cost little whatever
  // their size. The others have to be decoded and compressed anew, which takes long for many
  // pixels; how many pixels they may decode together: PixelBoundBase, and PixelBoundPerByte
  // more for every byte of the different PNG pictures offered so far. A picture beyond the
  // bound cannot be used, and a picture that fails counts the rows it decoded. The bytes of
  // either still raise the bound for the pictures after it.
  std::int64_t PixelBoundBase = 20000000;
  std::int64_t PixelBoundPerByte = 40;
  float PageHeight = 841.89f;
  std::u16string Title, Subject, Creator;

  std::int32_t AddPage();
  // Raises std::out_of_range for an index outside 0 to PageCount() - 1.
  void SelectPage(std::int32_t Index);
  std::int32_t PageCount() const { return static_cast<std::int32_t>(FPages.size()); }

  void TextOut(float X, float Y, std::u16string_view S, TPdfFont Font, float Size, float Gray,
               bool Underline);
  void TextRight(float XRight, float Y, std::u16string_view S, TPdfFont Font, float Size,
                 float Gray);
  void TextCenter(float XCenter, float Y, std::u16string_view S, TPdfFont Font, float Size,
                  float Gray);
  void Line(float X1, float Y1, float X2, float Y2, float Width, float Gray);
  void FillRect(float X, float Y, float W, float H, float Gray);

  // The image's index, or -1 (PxW = PxH = 0) when the picture cannot be used. Never throws.
  // A picture that could not be used once is refused at once when its bytes come again.
  std::int32_t AddImage(TImageKind Kind, const std::vector<std::uint8_t>& Data, std::int32_t& PxW,
                        std::int32_t& PxH);
  void DrawImage(std::int32_t Index, float X, float Y, float W, float H);

  // The field belongs to the document and lives as long as it.
  TPdfField& AddTextField(std::u16string_view Name, float X, float Y, float W, float H);

  static float TextWidth(std::u16string_view S, TPdfFont Font, float Size);
  static std::u16string FitText(std::u16string_view S, TPdfFont Font, float Size, float MaxW);

  // Writes the whole file. It replaces an existing file of that name only once it is complete:
  // a file that cannot be created raises EFCreateError, a failed write raises Exception, and
  // either way an earlier file stays as it was and nothing half-written is left.
  void SaveToFile(const std::u16string& FileName);

  // Read access to what the document holds.
  const TPdfPage& Page(std::int32_t Index) const { return *FPages.at(Index); }
  std::int32_t ImageCount() const { return static_cast<std::int32_t>(FImages.size()); }
  const TPdfImage& Image(std::int32_t Index) const { return *FImages.at(Index); }
  std::int32_t FieldCount() const { return static_cast<std::int32_t>(FFields.size()); }
  const TPdfField& Field(std::int32_t Index) const { return *FFields.at(Index); }

private:
  std::vector<std::unique_ptr<TPdfPage>> FPages;
  std::vector<std::unique_ptr<TPdfImage>> FImages;
  std::vector<std::unique_ptr<TPdfField>> FFields;
  TPdfPage* FCur = nullptr;
  std::int32_t FCurIndex = -1;  // the index of FCur, so a field finds its page at once
  // Each picture's index by its key, so that a repeated picture is found at once.
  std::unordered_map<std::u16string, std::int32_t> FImageByKey;
  // The pictures that could not be used, by key: the same bytes as the same kind are tried
  // only once. The bytes are compared, since a key may be shared by a picture that works.
  struct TFailedPicture {
    TImageKind Kind;
    std::vector<std::uint8_t> Data;
  };
  std::unordered_map<std::u16string, std::vector<TFailedPicture>> FFailed;
  std::int64_t FPngBytes = 0;   // bytes of the PNG pictures offered
  std::int64_t FPngPixels = 0;  // pixels the decoder has decoded

  // The current page's content text, to append one line to (a page is added when none exists).
  std::string& Content();
  TPdfPage& CurrentPage();
  void LeaveCurrentPage();
  bool HasFailed(const std::u16string& Key, TImageKind Kind,
                 const std::vector<std::uint8_t>& Data) const;
  void RememberFailure(std::u16string Key, TImageKind Kind, const std::vector<std::uint8_t>& Data);
  bool LoadPng(const std::vector<std::uint8_t>& Data, TPdfImage& Img);
  static bool LoadJpeg(const std::vector<std::uint8_t>& Data, TPdfImage& Img);
  void WriteFile(TPdfOutput& Out, std::string_view CreationDate) const;
};

// The number text of coordinates, sizes, widths and grey levels: "0.###", invariant.
std::string PdfNum(float Value);
// The body of a PDF literal string: the text in its printed form as Windows-1252 bytes
// (pdf/PrintedForm), escaped to pure ASCII.
std::string PdfEscape(std::u16string_view Text);
// A text string outside content streams (document information, field names, values and
// scripts), in composed form. Readers take these as PDFDocEncoding, which agrees with
// Windows-1252 in ASCII and from 0xA1 to 0xFF but 0xAD; a text with any character beyond them
// (such as "–", "€", "≤", "λ") is written as UTF-16BE instead, with the characters themselves,
// so that nothing is misread or lost. Otherwise the same as PdfEscape. The document's title
// and subject are written with their control characters as blanks.
std::string PdfTextString(std::u16string_view Text);
// Byte length, ":" and the lookup3 hash (hashlittle, initial value 0) as eight upper-case
// hexadecimal digits.
std::u16string PictureKey(const std::vector<std::uint8_t>& Data);

} // namespace quendal

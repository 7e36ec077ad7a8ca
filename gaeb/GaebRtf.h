#pragma once
// Field texts of GAEB 2000 files: RTF, or plain text with character entities,
// into rich paragraphs.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "gaeb/GaebCodepage.h"
#include "gaeb/GaebModel.h"

namespace quendal {

// RTF (after leading white space, "{\rtf" in any case) goes to RtfToParas,
// anything else is plain text with entities decoded.
TRichParas TextToParas(std::u16string_view S);
// Every line becomes one paragraph in the plain style, trailing white space removed.
TRichParas PlainTextToParas(std::u16string_view S);
// Decodes &amp; &lt; &gt; &quot; &apos; &nbsp; and numeric entities (1 to 65535);
// anything else stays as written.
std::u16string DecodeEntities(std::u16string_view S);

// Never throws on malformed RTF: whatever can be read is returned.
TRichParas RtfToParas(std::u16string_view S);

// The destination of the current RTF group.
enum TDest : std::uint8_t {
  dNormal, // visible text
  dSkip,   // ignored, only \bin is honoured so binary data is not read as RTF
  dPict,   // picture data
  dPnText  // list numbering or bullet text
};

// The state of one RTF group, saved at "{" and restored at "}".
struct TRtfState {
  TRunStyle Style;
  TDest Dest = dNormal;
  bool Hidden = false;
  std::int32_t UcSkip = 1;
};

// A small RTF reader: group structure, bold/italic/underline, hidden text,
// paragraph ends, tabs, special characters, \u and \'hh escapes, list
// bullets and PNG/JPEG pictures. Everything else is ignored.
// The group stack is a heap container, so nesting depth costs memory, not stack.
class TRtfParser {
public:
  TRtfParser();
  ~TRtfParser();
  TRtfParser(const TRtfParser&) = delete;
  TRtfParser& operator=(const TRtfParser&) = delete;

  TRichParas Parse(std::u16string_view ARtf);

private:
  void SetAnsiCodePage(std::int32_t CodePage);
  // The character of an escaped byte in the code page in force.
  char16_t AnsiChar(std::uint8_t Byte);
  void HandleChar(char16_t Ch);
  void ParseControl();
  void HandleControlWord(std::u16string_view Word, bool HasParam, std::int32_t Param);
  void FinishPicture();
  void SkipBinary(std::int32_t Count);

  std::u16string_view FS;
  std::size_t FP = 0; // 0-based position in FS
  std::size_t FLen = 0;
  TRtfState FSt;
  std::vector<TRtfState> FStack;
  std::int64_t FDepth = 0; // may go negative on surplus "}"
  TRichBuilder* FB = nullptr;
  // The map of the page in force is looked up when an escape first needs it,
  // so a text that switches pages without escaping bytes in them costs nothing.
  std::int32_t FAnsiCodePage = 1252; // the page in force
  const TByteMap* FAnsiMap = nullptr;
  std::int32_t FAnsiMapPage = -1;    // the page FAnsiMap belongs to
  std::int32_t FPendingSkip = 0;
  std::int64_t FPictDepth = 0;
  TImageKind FPictKind = ikNone;
  // Picture bytes are assembled from hex digit pairs as they arrive.
  std::vector<std::uint8_t> FPictData;
  bool FPictHalf = false; // a high nibble is waiting in FPictData.back()
  std::int32_t FPicWGoal = 0;
  std::int32_t FPicHGoal = 0;
  std::int32_t FScaleX = 100;
  std::int32_t FScaleY = 100;
};

bool IsSkippedDestination(std::u16string_view Word);
int HexDigitValue(char16_t Ch);

} // namespace quendal

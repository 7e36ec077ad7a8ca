// Feeds arbitrary bytes to the RTF reader (and to the field-text entry point,
// which also covers the entity decoder). The bytes are read as UTF-8 when they
// are valid UTF-8, otherwise as Windows-1252.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "gaeb/Exception.h"
#include "gaeb/GaebCodepage.h"
#include "gaeb/GaebRtf.h"

using namespace quendal;

namespace {

// Every output character stems from at least one input character, and every
// picture byte from two hex digits, so the output can never outgrow the input.
void CheckBounded(const TRichParas& Paras, std::size_t InputLen) {
  std::size_t Chars = 0, Bytes = 0;
  for (const auto& P : Paras) {
    for (const auto& R : P.Runs) {
      if (R.Text.empty()) std::abort();
      Chars += R.Text.size();
    }
    if (P.IsImage() && P.ImgData.empty()) std::abort();
    Bytes += P.ImgData.size();
  }
  if (Chars > InputLen || Bytes * 2 > InputLen || Paras.size() > InputLen) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  std::u16string Text;
  try {
    Text = Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(Data), Size));
  } catch (const Exception&) {
    Text = DecodeCp1252(Data, Size);
  }
  CheckBounded(RtfToParas(Text), Text.size());
  CheckBounded(TextToParas(Text), Text.size());
  return 0;
}

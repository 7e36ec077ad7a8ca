#include "gaeb/GaebRtf.h"

namespace quendal {

// Interim: every text is taken as plain lines until the RTF reader lands.
TRichParas TextToParas(std::u16string_view S) {
  TRichBuilder B;
  std::size_t Start = 0;
  while (Start <= S.size()) {
    std::size_t End = S.find_first_of(u"\r\n", Start);
    if (End == std::u16string_view::npos) End = S.size();
    B.AddText(TrimRight(S.substr(Start, End - Start)), {});
    B.EndPara();
    if (End < S.size() && S[End] == u'\r' && End + 1 < S.size() && S[End + 1] == u'\n') ++End;
    Start = End + 1;
  }
  return B.Build();
}

TRichParas RtfToParas(std::u16string_view S) { return TextToParas(S); }

} // namespace quendal

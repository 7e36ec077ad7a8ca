#pragma once
// Helpers shared by the RTF, field-text and DA XML tests: a compact, readable dump of
// a paragraph list so whole results can be compared in one string.

#include <cstdio>
#include <string>
#include <string_view>

#include "gaeb/GaebCodepage.h"
#include "gaeb/GaebModel.h"

namespace quendal::test {

// Test input written as UTF-8 source text.
inline std::u16string U(std::string_view Utf8) { return Utf8ToUtf16(Utf8); }

// One line per paragraph, joined by "\n". A run is "[text]" in the plain style
// and "[bi:text]" with its style letters (b, i, u). A picture is
// "{png|jpeg WxH nB}". Control characters other than tab and all surrogates
// appear as "<XXXX>", everything else as UTF-8.
inline std::string DumpParas(const TRichParas& Paras) {
  std::string R;
  for (std::size_t P = 0; P < Paras.size(); ++P) {
    const TRichPara& Para = Paras[P];
    if (P > 0) R += "\n";
    if (Para.IsImage()) {
      char Buf[96];
      std::snprintf(Buf, sizeof Buf, "{%s %gx%g %zuB}", Para.ImgKind == ikPng ? "png" : "jpeg",
                    double(Para.ImgW), double(Para.ImgH), Para.ImgData.size());
      R += Buf;
      continue;
    }
    for (const TRun& Run : Para.Runs) {
      R += "[";
      if (Run.Style.Has(rsBold)) R += "b";
      if (Run.Style.Has(rsItalic)) R += "i";
      if (Run.Style.Has(rsUnderline)) R += "u";
      if (!Run.Style.IsEmpty()) R += ":";
      std::u16string Plain;
      auto Flush = [&] {
        R += Utf16ToUtf8(Plain);
        Plain.clear();
      };
      for (char16_t C : Run.Text) {
        if ((C < 0x20 && C != u'\t') || (C >= 0xD800 && C <= 0xDFFF)) {
          Flush();
          char Buf[12];
          std::snprintf(Buf, sizeof Buf, "<%04X>", unsigned(C));
          R += Buf;
        } else {
          Plain += C;
        }
      }
      Flush();
      R += "]";
    }
  }
  return R;
}

} // namespace quendal::test

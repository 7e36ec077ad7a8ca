// The rich-text walk on arbitrary markup inside a text element. Checks the
// builder's promises on the way: no empty paragraph at either end, no two
// neighbouring runs of one style, no empty run, no picture from XML. Run e.g.
//   build-fuzz/fuzz/fuzz_xmlrich -dict=fuzz/xml.dict -max_len=65536 -max_total_time=600 \
//     fuzz/corpus-work/xmlrich fuzz/corpus/xmlrich

#include <cstdint>
#include <cstdlib>
#include <string>

#include "gaeb/Exception.h"
#include "gaeb/GaebXmlReader.h"
#include "gaeb/XmlDom.h"

using namespace quendal;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  std::string Xml = "<DetailTxt>";
  Xml.append(reinterpret_cast<const char*>(Data), Size);
  Xml += "</DetailTxt>";
  std::shared_ptr<TXmlDocument> Doc;
  try {
    Doc = TXmlDocument::LoadFromMemory(Xml);
  } catch (const Exception&) {
    return 0;
  }
  _xmlNode* Root = Doc->DocumentElement();
  TRichParas Paras = XmlRich(Root);
  if (!Paras.empty() && (Paras.front().IsEmptyText() || Paras.back().IsEmptyText())) abort();
  for (const auto& P : Paras) {
    if (P.IsImage()) abort();
    for (std::size_t I = 0; I < P.Runs.size(); ++I) {
      if (P.Runs[I].Text.empty()) abort();
      if (I > 0 && P.Runs[I].Style == P.Runs[I - 1].Style) abort();
    }
  }
  std::u16string Plain = ParasToPlainText(Paras);
  if (Plain.find(u"  ") != std::u16string::npos) abort();
  (void)XmlNodeText(Root);
  (void)XmlNodeRaw(Root);
  (void)XmlChildText(Root, u"p");
  return 0;
}

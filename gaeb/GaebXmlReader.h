#pragma once
// The GAEB DA XML reader: loads an exchange file through gaeb/XmlDom and
// builds the bill. The node helpers below accept an absent node (nullptr)
// everywhere and then give an empty result.

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "gaeb/GaebModel.h"

struct _xmlNode;

namespace quendal {

std::unique_ptr<TGaebDoc> LoadDaXmlFile(const std::u16string& FileName);

// First child element whose local name equals Name (A-Z folded), any namespace.
_xmlNode* XmlChild(const _xmlNode* Node, std::u16string_view Name);
_xmlNode* XmlPath(const _xmlNode* Node, std::initializer_list<std::u16string_view> Names);
// All text and CDATA below Node in document order, untrimmed.
std::u16string XmlNodeText(const _xmlNode* Node);
std::u16string XmlChildText(const _xmlNode* Node, std::u16string_view Name);
std::u16string XmlAttr(const _xmlNode* Node, std::u16string_view Name);
std::u16string XmlNodeRaw(const _xmlNode* Node);
// yyyy-mm-dd... becomes dd.mm.yyyy; anything else is returned as it is.
std::u16string XmlDateToDisplay(std::u16string_view S);
std::u16string CollapseSpaces(std::u16string_view S);
TRunStyle XmlRunStyle(const _xmlNode* Element, TRunStyle Base);
void XmlWalkRich(const _xmlNode* Node, TRunStyle Style, TRichBuilder& Builder);
TRichParas XmlRich(const _xmlNode* Node);

} // namespace quendal

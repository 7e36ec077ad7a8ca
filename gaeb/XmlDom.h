#pragma once
// The XML DOM under the DA XML reader, on libxml2. Only this unit includes
// libxml2's headers; everyone else sees documents as TXmlDocument and nodes
// as opaque _xmlNode pointers that stay valid while their document lives.
//
// Loading is locked down: white space is kept, nothing is fetched from the
// network, entities are never substituted and no DTD is loaded, so a file
// cannot make the parser read other files or expand entities without bound.
// Entity references that remain in the tree have no children for the walks
// below and contribute no text.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

struct _xmlDoc;
struct _xmlNode;

namespace quendal {

struct TFileIdentity; // gaeb/GaebFile

// Node kinds by the DOM's numbering; every other libxml2 kind keeps its own number.
enum TXmlNodeType : int { xntElement = 1, xntText = 3, xntCData = 4 };

class TXmlDocument {
public:
  // Parses a whole file. A file that cannot be read raises an Exception with
  // the system's reason; one that is not well-formed XML raises one with
  // libxml2's message and line number. Source, where given, is the file read.
  static std::shared_ptr<TXmlDocument> LoadFromFile(const std::u16string& FileName,
                                                    TFileIdentity* Source = nullptr);
  // The same for bytes already in memory.
  static std::shared_ptr<TXmlDocument> LoadFromMemory(std::string_view Bytes);

  ~TXmlDocument();
  TXmlDocument(const TXmlDocument&) = delete;
  TXmlDocument& operator=(const TXmlDocument&) = delete;

  // The root element; a loaded document always has one.
  _xmlNode* DocumentElement() const;

  // Takes ownership of a parsed libxml2 document.
  static std::shared_ptr<TXmlDocument> Adopt(_xmlDoc* ADoc);

private:
  explicit TXmlDocument(_xmlDoc* ADoc) : FDoc(ADoc) {}
  _xmlDoc* FDoc;
};

// The libxml2 parser options (XML_PARSE_* flags) of every load above. The export benchmark
// parses with them too, to set the readers against libxml2 alone.
int XmlParseOptions();

// True when Node (an element) has at least one child of any kind. Nodes of
// other kinds (text, entity references, ...) are treated as having none.
bool XmlHasChildNodes(const _xmlNode* Node);
// The children in document order: the first one, then each one's next sibling.
_xmlNode* XmlFirstChild(const _xmlNode* Node);
_xmlNode* XmlNextSibling(const _xmlNode* Node);
int XmlNodeType(const _xmlNode* Node);
// The element's name without any namespace prefix.
std::u16string XmlLocalName(const _xmlNode* Node);
// Local name equals Name, folding only A-Z against a-z.
bool XmlLocalNameIs(const _xmlNode* Node, std::u16string_view Name);
// The namespace URI of an element, empty when it has none.
std::u16string XmlNamespaceURI(const _xmlNode* Node);
// Appends the character data of a text or CDATA node to Out.
void XmlAppendNodeValue(const _xmlNode* Node, std::u16string& Out);
// Attribute by its exact (qualified) name; false when the element has none.
bool XmlGetAttribute(const _xmlNode* Node, std::u16string_view Name, std::u16string& Value);
// The node with its whole subtree as markup.
std::u16string XmlSerialize(const _xmlNode* Node);

} // namespace quendal

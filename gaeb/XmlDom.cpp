#include "gaeb/XmlDom.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlsave.h>

#include "gaeb/Exception.h"
#include "gaeb/GaebCodepage.h"
#include "gaeb/GaebFile.h"
#include "gaeb/GaebModel.h"

namespace quendal {

namespace {

// libxml2 hands out valid UTF-8; its error texts may quote raw input bytes.
std::u16string FromUtf8(const char* S, std::size_t N) {
  try {
    return Utf8ToUtf16(std::string_view(S, N));
  } catch (const Exception&) {
    return DecodeCp1252(reinterpret_cast<const std::uint8_t*>(S), N);
  }
}

std::u16string FromXml(const xmlChar* S) {
  if (!S) return {};
  return FromUtf8(reinterpret_cast<const char*>(S), std::strlen(reinterpret_cast<const char*>(S)));
}

// Collects the first error of a parse instead of letting libxml2 print it.
// A fatal error is what stopped the parse; a namespace error before it is not.
struct TParseError {
  bool Have = false;
  std::string Message;
  int Line = 0;
};
struct TParseErrors {
  TParseError Fatal, Error;
  // libxml2 ran out of memory somewhere, also where it reports this only as
  // an error and goes on: its tree may then be incomplete.
  bool OutOfMemory = false;
};

void OnStructuredError(void* Ctx, xmlErrorPtr Error) {
  auto* Errors = static_cast<TParseErrors*>(Ctx);
  if (Error && Error->code == XML_ERR_NO_MEMORY) Errors->OutOfMemory = true;
  if (!Error || Error->level < XML_ERR_ERROR) return;
  TParseError& E = Error->level == XML_ERR_FATAL ? Errors->Fatal : Errors->Error;
  if (E.Have) return;
  E.Have = true;
  E.Message = Error->message ? Error->message : "";
  E.Line = Error->line;
}

void OnGenericError(void*, const char*, ...) {}

// Routes libxml2's error output of this thread into Errors while it lives.
class TErrorCapture {
public:
  explicit TErrorCapture(TParseErrors& Errors)
      : FOldStructured(xmlStructuredError), FOldStructuredCtx(xmlStructuredErrorContext),
        FOldGeneric(xmlGenericError), FOldGenericCtx(xmlGenericErrorContext) {
    xmlSetStructuredErrorFunc(&Errors, OnStructuredError);
    xmlSetGenericErrorFunc(nullptr, OnGenericError);
  }
  ~TErrorCapture() {
    xmlSetStructuredErrorFunc(FOldStructuredCtx, FOldStructured);
    xmlSetGenericErrorFunc(FOldGenericCtx, FOldGeneric);
  }
  TErrorCapture(const TErrorCapture&) = delete;
  TErrorCapture& operator=(const TErrorCapture&) = delete;

private:
  xmlStructuredErrorFunc FOldStructured;
  void* FOldStructuredCtx;
  xmlGenericErrorFunc FOldGeneric;
  void* FOldGenericCtx;
};

[[noreturn]] void RaiseParseError(const TParseErrors& Errors, const xmlParserCtxt* Ctxt) {
  const TParseError& E = Errors.Fatal.Have ? Errors.Fatal : Errors.Error;
  std::string Msg = E.Message;
  int Line = E.Line;
  if (!E.Have && Ctxt && Ctxt->lastError.message) {
    Msg = Ctxt->lastError.message;
    Line = Ctxt->lastError.line;
  }
  // libxml2's bound on the nesting of elements is a limit like the readers' own, and worded as
  // they word theirs: 256 levels below the root element.
  if (Msg.rfind("Excessive depth in document", 0) == 0)
    throw Exception(u"Die Datei ist zu tief verschachtelt: mehr als " +
                    WholeNumberText(static_cast<std::int64_t>(xmlParserMaxDepth) + 1) +
                    u" ineinander geschachtelte XML-Elemente.");
  while (!Msg.empty() && static_cast<unsigned char>(Msg.back()) <= 0x20) Msg.pop_back();
  // One line, for the status bar: some messages put the offending bytes on a second line.
  for (char& C : Msg)
    if (C == '\n' || C == '\r') C = ' ';
  if (Msg.empty()) Msg = "Document is not well-formed";
  std::u16string Text = u"XML-Fehler";
  if (Line > 0) {
    Text += u" in Zeile ";
    for (char C : std::to_string(Line)) Text += char16_t(C);
  }
  Text += u": ";
  Text += FromUtf8(Msg.data(), Msg.size());
  throw Exception(std::move(Text));
}

// White space is kept (no XML_PARSE_NOBLANKS); no XML_PARSE_NOENT, DTDLOAD,
// DTDATTR or HUGE: entities stay references, no external subset is read, and
// libxml2's limits on depth (256 levels below the root) and text size stay in force. Short
// text nodes are stored inside their node (COMPACT); the tree is never changed.
constexpr int ParseOptions =
    XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_COMPACT;

struct TCtxtFree {
  void operator()(xmlParserCtxt* C) const noexcept { xmlFreeParserCtxt(C); }
};


} // namespace

namespace {

// Parses through Read, which calls one of libxml2's xmlCtxtRead functions.
template <typename TRead> std::shared_ptr<TXmlDocument> Parse(TRead Read) {
  xmlInitParser();
  TParseErrors Errors;
  TErrorCapture Capture(Errors);
  std::unique_ptr<xmlParserCtxt, TCtxtFree> Ctxt(xmlNewParserCtxt());
  if (!Ctxt) throw std::bad_alloc();
  xmlDocPtr Doc = Read(Ctxt.get());
  const bool OutOfMemory = Errors.OutOfMemory || Ctxt->errNo == XML_ERR_NO_MEMORY;
  if (Doc && (OutOfMemory || !Ctxt->wellFormed || !xmlDocGetRootElement(Doc))) {
    xmlFreeDoc(Doc);
    Doc = nullptr;
  }
  // Not a fault of the file: raised as the C++ library would, so that the
  // entry points give it their one message.
  if (OutOfMemory) throw std::bad_alloc();
  if (!Doc) RaiseParseError(Errors, Ctxt.get());
  return TXmlDocument::Adopt(Doc);
}

} // namespace

std::shared_ptr<TXmlDocument> TXmlDocument::Adopt(_xmlDoc* Doc) {
  TXmlDocument* Owner;
  try {
    Owner = new TXmlDocument(Doc);
  } catch (...) {
    xmlFreeDoc(Doc);
    throw;
  }
  return std::shared_ptr<TXmlDocument>(Owner);  // deletes Owner if it throws
}

std::shared_ptr<TXmlDocument> TXmlDocument::LoadFromFile(const std::u16string& FileName,
                                                        TFileIdentity* Source) {
  // We read the file ourselves, so the name can never be taken for a URL.
  TFileIdentity Read;
  const TBytes Bytes = ReadFileBytes(FileName, Read);
  if (Source) *Source = Read;
  return LoadFromMemory(
      std::string_view(reinterpret_cast<const char*>(Bytes.data()), Bytes.size()));
}

std::shared_ptr<TXmlDocument> TXmlDocument::LoadFromMemory(std::string_view Bytes) {
  if (Bytes.size() > std::size_t(INT_MAX)) throw Exception(u"Die XML-Daten sind zu groß.");
  return Parse([&](xmlParserCtxt* Ctxt) {
    return xmlCtxtReadMemory(Ctxt, Bytes.data(), static_cast<int>(Bytes.size()), nullptr, nullptr,
                             ParseOptions);
  });
}

int XmlParseOptions() { return ParseOptions; }

TXmlDocument::~TXmlDocument() { xmlFreeDoc(FDoc); }

_xmlNode* TXmlDocument::DocumentElement() const { return xmlDocGetRootElement(FDoc); }

// ---------------------------------------------------------------- nodes

bool XmlHasChildNodes(const _xmlNode* Node) {
  return Node && Node->type == XML_ELEMENT_NODE && Node->children;
}

_xmlNode* XmlFirstChild(const _xmlNode* Node) {
  return XmlHasChildNodes(Node) ? Node->children : nullptr;
}

_xmlNode* XmlNextSibling(const _xmlNode* Node) { return Node ? Node->next : nullptr; }

int XmlNodeType(const _xmlNode* Node) { return Node ? static_cast<int>(Node->type) : 0; }

namespace {
// The part of a name after its prefix. An undeclared prefix leaves libxml2
// with the qualified name; the DOM's local name still drops the prefix.
std::string_view LocalPart(const _xmlNode* Node) {
  if (!Node || Node->type != XML_ELEMENT_NODE || !Node->name) return {};
  std::string_view N(reinterpret_cast<const char*>(Node->name));
  std::size_t Colon = N.rfind(':');
  return Colon == std::string_view::npos ? N : N.substr(Colon + 1);
}
} // namespace

std::u16string XmlLocalName(const _xmlNode* Node) {
  std::string_view N = LocalPart(Node);
  return FromUtf8(N.data(), N.size());
}

bool XmlLocalNameIs(const _xmlNode* Node, std::u16string_view Name) {
  if (!Node || Node->type != XML_ELEMENT_NODE) return false;
  std::string_view N = LocalPart(Node);
  bool Ascii = true;
  for (char16_t C : Name) Ascii = Ascii && C < 0x80;
  if (!Ascii) return SameTextAscii(FromUtf8(N.data(), N.size()), Name);
  // Bytes of a multi-byte UTF-8 sequence are 0x80 or above and never match.
  if (N.size() != Name.size()) return false;
  for (std::size_t I = 0; I < N.size(); ++I)
    if (AsciiLower(static_cast<unsigned char>(N[I])) != AsciiLower(Name[I])) return false;
  return true;
}

std::u16string XmlNamespaceURI(const _xmlNode* Node) {
  if (!Node || Node->type != XML_ELEMENT_NODE || !Node->ns) return {};
  return FromXml(Node->ns->href);
}

void XmlAppendNodeValue(const _xmlNode* Node, std::u16string& Out) {
  if (!Node || (Node->type != XML_TEXT_NODE && Node->type != XML_CDATA_SECTION_NODE) ||
      !Node->content)
    return;
  Out += FromXml(Node->content);
}

bool XmlGetAttribute(const _xmlNode* Node, std::u16string_view Name, std::u16string& Value) {
  Value.clear();
  if (!Node || Node->type != XML_ELEMENT_NODE) return false;
  std::string Want = Utf16ToUtf8(Name);
  for (const xmlAttr* A = Node->properties; A; A = A->next) {
    std::string QName;
    if (A->ns && A->ns->prefix) {
      QName = reinterpret_cast<const char*>(A->ns->prefix);
      QName += ':';
    }
    QName += reinterpret_cast<const char*>(A->name);
    if (QName != Want) continue;
    // Text children only: an entity reference is never expanded.
    for (const xmlNode* C = A->children; C; C = C->next)
      if (C->type == XML_TEXT_NODE && C->content) Value += FromXml(C->content);
    return true;
  }
  return false;
}

std::u16string XmlSerialize(const _xmlNode* Node) {
  if (!Node) return {};
  xmlOutputBufferPtr Out = xmlAllocOutputBuffer(nullptr);
  if (!Out) throw std::bad_alloc();
  // With an explicit UTF-8 encoding libxml2 writes characters as they are
  // instead of character references.
  struct TCloser {
    xmlOutputBufferPtr Out;
    ~TCloser() { xmlOutputBufferClose(Out); }
  } Closer{Out};
  xmlNodeDumpOutput(Out, Node->doc, const_cast<xmlNode*>(Node), 0, 0, "UTF-8");
  xmlOutputBufferFlush(Out);
  // A buffer that libxml2 could not grow withholds its content; that must
  // not pass as an empty text.
  const xmlChar* Content = Out->buffer ? xmlBufContent(Out->buffer) : nullptr;
  if (!Content || Out->error == XML_ERR_NO_MEMORY) throw std::bad_alloc();
  if (Out->error != 0) return {};
  return FromUtf8(reinterpret_cast<const char*>(Content), xmlBufUse(Out->buffer));
}

} // namespace quendal

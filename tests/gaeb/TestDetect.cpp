// Format detection: which reader a file reaches, and the two refusals.

#include <gtest/gtest.h>

#include "TestFiles.h"
#include "gaeb/GaebCodepage.h"
#include "gaeb/GaebReader.h"

using namespace quendal;
using quendal::test::TTempDir;

namespace {

enum TOutcome { oP2000, oXml, oXmlError, oGaeb90, oUnknown, oOtherError };

const char* Gaeb90Msg = "GAEB 90 (D8x, Festformat) wird derzeit nicht unterstützt.";
const char* UnknownMsg = "Unbekanntes Dateiformat - keine GAEB-2000- oder GAEB-XML-Datei.";

const char* Name(TOutcome O) {
  static const char* Names[] = {"GAEB 2000 reader", "DA XML document", "XML parser error",
                                "GAEB 90 refusal", "unknown-format refusal", "other error"};
  return Names[O];
}

// What OpenGaebFile made of the file.
TOutcome Detect(const std::u16string& File, std::string& Message) {
  try {
    auto Doc = OpenGaebFile(File);
    return Doc->FileFormat == gfXml ? oXml : oP2000;
  } catch (const Exception& E) {
    Message = E.what();
    if (Message == Gaeb90Msg) return oGaeb90;
    if (Message == UnknownMsg) return oUnknown;
    if (Message.rfind("XML-Fehler", 0) == 0) return oXmlError;
    return oOtherError;
  }
}

} // namespace

TEST(Detect, HeadsInMemory) {
  struct {
    std::string Bytes;
    TOutcome Want;
  } Cases[] = {
      {"", oUnknown},
      {" \t\r\n  \n", oUnknown},
      {std::string(5000, ' ') + "#begin[GAEB]", oUnknown},
      {"7", oUnknown},
      {"7a 83", oUnknown},
      {"83", oGaeb90},
      {"\r\n   00 83L Muster", oGaeb90},
      {"\x01\x02" "12", oGaeb90},
      {"00 Satz <GAEB>", oXmlError},  // <GAEB anywhere wins, the XML reader then fails
      {"#begin[GAEB]\n#end[GAEB]\n", oP2000},
      {"\n\n   #BeGiN[gaeb]\n#end[GAEB]\n", oP2000},
      {"#begin GAEB\n", oUnknown},
      // Both reach the XML reader; libxml2 then refuses the upper-case
      // declaration and white space before it.
      {"<?XML version='1.0'?><Foo/>", oXmlError},
      {"  <?xml version='1.0'?>\n<Foo/>", oXmlError},
      {"\n<?xml version='1.0'?>\n<Foo/>", oXmlError},
      {"<?xml version='1.0'?>\n<Foo><Award/></Foo>", oXml},
      {"<?xml version='1.0'?>", oXmlError},
      {"<!-- Kommentar --><gAeB><Award/></gAeB>", oXml},
      {"Text <gaeb und mehr", oXmlError},
      {"\xEF\xBB\xBF<GAEB><Award/></GAEB>", oXml},
      // "<GAEB" must end within the first 4096 bytes.
      {"<!--" + std::string(4085, ' ') + "--><GAEB><Award/></GAEB>", oUnknown},  // starts at byte 4092
      {"<!--" + std::string(4084, ' ') + "--><GAEB><Award/></GAEB>", oXml},      // ends at byte 4096
      // A first line that is a fixed-format record: 80 characters ending in a six-digit
      // counter, whatever the record type.
      {"T0" + std::string(72, ' ') + "000001\r\nT1 Text", oGaeb90},
      {"T0" + std::string(72, ' ') + "000001\nT1 Text", oGaeb90},
      {"T0" + std::string(72, ' ') + "000001", oGaeb90},
      {"  " + std::string(72, 'x') + "123456\r", oGaeb90},
      {"T0" + std::string(71, ' ') + "000001\n", oUnknown},  // 79 characters
      {"T0" + std::string(73, ' ') + "000001\n", oUnknown},  // 81 characters
      {"T0" + std::string(72, ' ') + "00000A\n", oUnknown},
      {"T0" + std::string(73, ' ') + "00001\n", oUnknown},
  };
  TTempDir Dir;
  int N = 0;
  for (const auto& C : Cases) {
    std::string Message;
    TOutcome Got = Detect(Dir.Write("f" + std::to_string(N++), C.Bytes), Message);
    EXPECT_EQ(Got, C.Want) << "case " << N - 1 << ": got " << Name(Got) << " (" << Message
                           << "), want " << Name(C.Want);
  }
}

TEST(Detect, Fixtures) {
  struct {
    const char* File;
    TOutcome Want;
  } Cases[] = {
      {"bom.p83", oP2000},
      {"space-before-bom.p83", oUnknown},  // the mark counts only at the very first byte
      {"utf16.x83", oUnknown},
      {"gaeb-in-head.x83", oXml},
      {"gaeb-after-head.x83", oUnknown},
      {"gaeb90.d83", oGaeb90},
      {"gaeb90-textrecord.d83", oGaeb90},
      {"gaeb90-text.d83", oUnknown},
  };
  for (const auto& C : Cases) {
    std::string Message;
    TOutcome Got =
        Detect(Utf8ToUtf16(std::string(QUENDAL_TEST_DATA) + "/detect/" + C.File), Message);
    EXPECT_EQ(Got, C.Want) << C.File << ": got " << Name(Got) << " (" << Message << ")";
  }
}

TEST(Detect, UnreadableFiles) {
  TTempDir Dir;
  for (const std::u16string& File :
       {Utf8ToUtf16((Dir.Path() / "fehlt.x83").string()), Utf8ToUtf16(Dir.Path().string())}) {
    try {
      OpenGaebFile(File);
      ADD_FAILURE();
    } catch (const Exception& E) {
      EXPECT_EQ(std::string(E.what()).rfind("Die Datei „" + Utf16ToUtf8(File) +
                                            "“ kann nicht gelesen werden: ", 0),
                0u)
          << E.what();
    }
  }
}

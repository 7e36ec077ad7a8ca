// The node helpers and the rich-text walk of the DA XML reader.

#include <gtest/gtest.h>

#include "gaeb/GaebCodepage.h"
#include "gaeb/GaebXmlReader.h"
#include "gaeb/XmlDom.h"

using namespace quendal;

namespace {

// TParsed keeps the shared document beside the root pointer so the tree that Root points into
// stays alive as long as a test holds the struct.
struct TParsed {
  std::shared_ptr<TXmlDocument> Doc;
  _xmlNode* Root;
};

// LoadFromMemory throws Exception on malformed input, as the XmlLoad tests show, so a bad literal
// fails the calling test instead of yielding a null root.
TParsed Parse(const std::string& Xml) {
  auto Doc = TXmlDocument::LoadFromMemory(Xml);
  return {Doc, Doc->DocumentElement()};
}

// Paragraphs as text: runs in braces with their style bits, paragraphs split by '|'.
std::string Show(const TRichParas& Paras) {
  std::string R;
  for (std::size_t I = 0; I < Paras.size(); ++I) {
    // The separator goes before every paragraph but the first, so an empty paragraph between two
    // others shows as "||" and a single paragraph has no bar.
    if (I) R += '|';
    for (const auto& Run : Paras[I].Runs) {
      R += '{';
      // Style letters always come out in the order b, i, u, whatever the nesting order in the
      // markup, so "<B><I>" and "<I><B>" both give "{bi}".
      if (Run.Style.Has(rsBold)) R += 'b';
      if (Run.Style.Has(rsItalic)) R += 'i';
      if (Run.Style.Has(rsUnderline)) R += 'u';
      R += '}';
      R += Utf16ToUtf8(Run.Text);
    }
  }
  return R;
}

// The TParsed temporary from Parse lives until the end of this full expression, so the document is
// still alive while XmlRich walks it and Show reads the runs.
std::string RichOf(const std::string& Xml) { return Show(XmlRich(Parse(Xml).Root)); }

} // namespace

// The text and the comment that read "Award" are skipped. The prefixed x:award in another
// namespace matches on its local name and wins as the first element in document order, so its id
// is "1".
TEST(XmlNodes, ChildMatchesLocalNameAsciiCaseInsensitive) {
  auto P = Parse(
      "<r xmlns:x='urn:other'>Award<!--Award--><x:award id='1'/><AWARD id='2'/>"
      "<Award id='3'/></r>");
  EXPECT_EQ(XmlAttr(XmlChild(P.Root, u"Award"), u"id"), u"1");
  EXPECT_EQ(XmlChild(P.Root, u"Missing"), nullptr);
  EXPECT_EQ(XmlChild(nullptr, u"Award"), nullptr);

  // Only A-Z fold: a non-ASCII letter must match code for code.
  auto Q = Parse("<r><\xC3\x84nderung n='upper'/><\xC3\xA4nderung n='lower'/></r>");
  EXPECT_EQ(XmlAttr(XmlChild(Q.Root, u"\u00e4nderung"), u"n"), u"lower");
  EXPECT_EQ(XmlAttr(XmlChild(Q.Root, u"\u00c4NDERUNG"), u"n"), u"upper");
  // Non-ASCII letters must match exactly, but the ASCII tail still folds: "Änderung" matches
  // "ÄnderunG" and not "änderung".
  EXPECT_EQ(XmlChild(Q.Root, u"\u00c4nderunG"), XmlChild(Q.Root, u"\u00c4nderung"));
  EXPECT_EQ(XmlChild(Q.Root, u"\u00e4NDERUNG"), XmlChild(Q.Root, u"\u00e4nderung"));
}

TEST(XmlNodes, PathStopsAtMissingStep) {
  auto P = Parse("<r><Description><CompleteText><DetailTxt>x</DetailTxt></CompleteText>"
                 "</Description></r>");
  // The lower-case first step shows that every step of the path uses the same case-insensitive
  // local-name match as XmlChild.
  EXPECT_EQ(XmlNodeText(XmlPath(P.Root, {u"description", u"CompleteText", u"DetailTxt"})), u"x");
  EXPECT_EQ(XmlPath(P.Root, {u"Nope", u"CompleteText"}), nullptr);
  // An empty path returns the start node unchanged.
  EXPECT_EQ(XmlPath(P.Root, {}), P.Root);
  EXPECT_EQ(XmlPath(nullptr, {u"a"}), nullptr);
}

TEST(XmlNodes, TextContentAndTrimming) {
  auto P = Parse("<r><a>x<b>y</b><![CDATA[z<]]><!-- c --><?pi q?></a>"
                 "<c>\n  <d>one</d>\n  <d>two</d>\n</c><e/><f> \t spaced\n </f></r>");
  // Element text, nested element text and CDATA are concatenated, while the comment and the
  // processing instruction add nothing.
  EXPECT_EQ(XmlNodeText(XmlChild(P.Root, u"a")), u"xyz<");
  // Only the outer whitespace is trimmed: c holds "\n  one\n  two\n", which keeps its inner "\n  "
  // as "one\n  two".
  EXPECT_EQ(XmlChildText(P.Root, u"c"), u"one\n  two");
  EXPECT_EQ(XmlChildText(P.Root, u"e"), u"");
  EXPECT_EQ(XmlChildText(P.Root, u"f"), u"spaced");
  EXPECT_EQ(XmlChildText(P.Root, u"missing"), u"");
  EXPECT_EQ(XmlNodeText(nullptr), u"");
}

// Attribute names are matched exactly, case included, and a prefixed attribute is found only by
// its qualified name "p:q", not by "q". Values are trimmed, including the newline.
TEST(XmlNodes, AttributesAreExactAndTrimmed) {
  auto P = Parse("<r a=' v \n' empty='' Upper='U' xmlns:p='urn:p' p:q='pq'/>");
  EXPECT_EQ(XmlAttr(P.Root, u"a"), u"v");
  EXPECT_EQ(XmlAttr(P.Root, u"empty"), u"");
  EXPECT_EQ(XmlAttr(P.Root, u"upper"), u"");
  EXPECT_EQ(XmlAttr(P.Root, u"Upper"), u"U");
  EXPECT_EQ(XmlAttr(P.Root, u"p:q"), u"pq");
  EXPECT_EQ(XmlAttr(P.Root, u"q"), u"");
  EXPECT_EQ(XmlAttr(nullptr, u"a"), u"");
}

// Serialised markup keeps non-ASCII characters as characters, keeps &amp; escaped and writes
// attribute values in double quotes.
TEST(XmlNodes, RawMarkupKeepsCharacters) {
  auto P = Parse("<r><LblTx a='1'>Gr\xC3\xBC\xC3\x9F" "e &amp; m\xC2\xB3<span>x</span></LblTx></r>");
  EXPECT_EQ(XmlNodeRaw(XmlChild(P.Root, u"LblTx")),
            u"<LblTx a=\"1\">Gr\u00fc\u00dfe &amp; m\u00b3<span>x</span></LblTx>");
  EXPECT_EQ(XmlNodeRaw(nullptr), u"");
}

TEST(XmlNodes, DatesAndSpaces) {
  struct {
    std::u16string In, Out;
  } Dates[] = {{u"2019-01-07", u"07.01.2019"},
               {u"2019-01-07T10:00:00+01:00", u"07.01.2019"},
               {u"07.01.2019", u"07.01.2019"},
               {u"2019-1-7", u"2019-1-7"},
               {u"", u""},
               {u"abcd-ef-gh", u"gh.ef.abcd"}};
  // The expectations show that only the dash layout is checked, not digits: "2019-01-07T..." is
  // cut to its first ten characters and becomes "07.01.2019", "abcd-ef-gh" is reordered the same
  // way, and "2019-1-7" does not fit the layout and is returned as given.
  for (const auto& D : Dates) EXPECT_EQ(XmlDateToDisplay(D.In), D.Out) << Utf16ToUtf8(D.In);

  // Each run of blanks, tabs, CR and LF becomes one blank, leading and trailing runs included. The
  // no-break space U+00A0 is not folded.
  EXPECT_EQ(CollapseSpaces(u"\n    Text  mit\t\r\nLuft\n"), u" Text mit Luft ");
  EXPECT_EQ(CollapseSpaces(u"a\u00a0 b"), u"a\u00a0 b");
  EXPECT_EQ(CollapseSpaces(u""), u"");
}

TEST(XmlRich, StylesFromNamesAndStyleAttribute) {
  struct {
    const char* Xml;
    const char* Want;
  } Cases[] = {
      {"<t><b>a</b><strong>b</strong><i>c</i><em>d</em><u>e</u></t>", "{b}ab{i}cd{u}e"},
      {"<t><span style='FONT-STYLE : Italic'>x</span></t>", "{i}x"},
      {"<t><span style='font-weight:700'>x</span></t>", "{}x"},
      {"<t><span style='font-weight: bolder'>x</span></t>", "{b}x"},
      {"<t><b><span style='font-weight:normal'>x</span></b></t>", "{b}x"},
      {"<t><B><I>x</I></B></t>", "{bi}x"},
      {"<t><span style='text-decoration:underline;font-weight:bold'>x</span></t>", "{bu}x"},
      {"<t><p style='font-style:italic'>x</p></t>", "{i}x"},
  };
  // Only the keywords bold and bolder make bold, so a numeric weight such as 700 adds nothing.
  // Styles only accumulate: font-weight:normal inside b does not clear the bold.
  for (const auto& C : Cases) EXPECT_EQ(RichOf(C.Xml), C.Want) << C.Xml;
}

TEST(XmlRich, ParagraphsBreaksTablesAndWhiteSpace) {
  struct {
    const char* Xml;
    const char* Want;
  } Cases[] = {
      // indentation between tags vanishes, a blank on one line survives
      {"<t>\n  <p>\n    <span>a</span>\n    <span>b</span>\n  </p>\n</t>", "{}ab"},
      {"<t><p><span>a</span> <span>b</span></p></t>", "{}a b"},
      {"<t><p>  lead and\ttrail  </p></t>", "{} lead and trail "},
      {"<t><p>one<br/>two</p></t>", "{}one|{}two"},
      {"<t><p>one</p><p/><p>two</p></t>", "{}one||{}two"},
      {"<t><p/><p>x</p><p> </p><div/></t>", "{}x"},
      {"<t><table><tr><td>a</td><th>b</th></tr><tr><td>c</td></tr></table></t>",
       "{}a\tb\t|{}c\t"},
      {"<t><p>a<image>hidden<b>too</b></image><img/>b</p></t>", "{}ab"},
      {"<t><p>a<br>ignored</br>b</p></t>", "{}a|{}b"},
      {"<t><div>x<div>y</div>z</div></t>", "{}x|{}y|{}z"},
      {"<t>a<![CDATA[ b ]]><!-- c -->d</t>", "{}a b d"},
      {"<t/>", ""},
  };
  // Interior empty paragraphs survive ("one||two"), but empty ones at the start and end are
  // dropped. Each table cell ends with a tab and each row ends a paragraph. Content inside image
  // and br is discarded.
  for (const auto& C : Cases) EXPECT_EQ(RichOf(C.Xml), C.Want) << C.Xml;
  // A null root gives no paragraphs, and the plain text of no paragraphs is the empty string.
  EXPECT_TRUE(XmlRich(nullptr).empty());
  EXPECT_EQ(ParasToPlainText(XmlRich(nullptr)), u"");
}

TEST(XmlRich, ListItemsAreParagraphsWithTheirMarkers) {
  struct {
    const char* Xml;
    const char* Want;
  } Cases[] = {
      {"<t><ol><li>a</li><li>b</li></ol></t>", "{}1. a|{}2. b"},
      {"<t><ul>\n  <li>a</li>\n  <!-- c --><li>b</li>\n</ul></t>", "{}\u2022 a|{}\u2022 b"},
      {"<t><OL><LI>a</LI></OL></t>", "{}1. a"},
      // each list counts its own items, a nested one too; the paragraph end of the item
      // around a nested list leaves an empty line, as a p around a p does
      {"<t><ol><li>a<ol><li>x</li><li>y</li></ol></li><li>b<ul><li>z</li></ul></li></ol>"
       "<ol><li>c</li></ol></t>",
       "{}1. a|{}1. x|{}2. y||{}2. b|{}\u2022 z||{}1. c"},
      // the marker takes the item's style, the content its own
      {"<t><ol><li style='font-weight:bold'>a</li><li><b>b</b></li></ol></t>", "{b}1. a|{}2. {b}b"},
      // an item ends the paragraph before it and the one it is in
      {"<t><p>vor<ul><li>a</li></ul>nach</p></t>", "{}vor|{}\u2022 a|{}nach"},
      // outside a list an item is a plain paragraph
      {"<t><li>a</li><li>b</li></t>", "{}a|{}b"},
  };
  // Each list numbers its own items from 1, and ul items take the bullet U+2022 followed by a
  // blank.
  for (const auto& C : Cases) EXPECT_EQ(RichOf(C.Xml), C.Want) << C.Xml;
}

// Every message starts with "XML-Fehler" and names the line as "in Zeile N" where the parser
// reports one. The empty document names no line.
TEST(XmlLoad, ParseErrorsCarryParserMessageAndLine) {
  struct {
    const char* Xml;
    const char* Fragment;
  } Cases[] = {
      {"", "Document is empty"},
      {"<?xml version='1.0'?>\n<r>\n<a></b>\n</r>", "in Zeile 3: Opening and ending tag mismatch"},
      {"<r>&undefined;</r>", "Entity 'undefined' not defined"},
      {"<?xml version='1.0' encoding='UTF-8'?>\n<r>\xE4</r>",
       "in Zeile 2: Input is not proper UTF-8, indicate encoding ! Bytes: 0xE4"},
      {"<?xml version='1.0' encoding='X-NONE'?><r/>", "Unsupported encoding X-NONE"},
  };
  for (const auto& C : Cases) {
    try {
      TXmlDocument::LoadFromMemory(C.Xml);
      ADD_FAILURE() << "no error for " << C.Xml;
    } catch (const Exception& E) {
      EXPECT_NE(std::string(E.what()).find(C.Fragment), std::string::npos) << E.what();
      // rfind with position 0 matches only at the start, so this checks the prefix and not merely
      // that the word appears somewhere.
      EXPECT_EQ(std::string(E.what()).rfind("XML-Fehler", 0), 0u) << E.what();
    }
  }
}

TEST(XmlLoad, EntityReferencesStayUnexpanded) {
  // Declared internal entities stay references: no text from them, and the
  // serialised markup shows the reference, not its expansion.
  auto P = Parse("<!DOCTYPE r [<!ENTITY e 'EXPANDED'>]><r a='x&e;y'><p>1&e;2</p></r>");
  // The reference to the declared entity contributes no text, so only "1" and "2" remain.
  EXPECT_EQ(XmlNodeText(P.Root), u"12");
  EXPECT_EQ(RichOf("<!DOCTYPE r [<!ENTITY e 'EXPANDED'>]><r><p>1&e;2</p></r>"), "{}12");
  // In the attribute value the reference is dropped, leaving "xy", while the raw markup below
  // still shows "&e;".
  EXPECT_EQ(XmlAttr(P.Root, u"a"), u"xy");
  EXPECT_EQ(XmlNodeRaw(P.Root), u"<r a=\"x&e;y\"><p>1&e;2</p></r>");
}

TEST(XmlLoad, LongLineAndLargeTextNodes) {
  // One line of about 3 MB with a 2 MB text node; libxml2 limits text nodes to
  // 10 MB without XML_PARSE_HUGE, far above any bill.
  std::string Text(2 * 1024 * 1024, 'x');
  std::string Xml = "<r>";
  for (int I = 0; I < 20000; ++I) Xml += "<i n='" + std::to_string(I) + "'>t</i>";
  Xml += "<big>" + Text + "</big></r>";
  auto P = Parse(Xml);
  EXPECT_EQ(XmlChildText(P.Root, u"big").size(), Text.size());
  EXPECT_EQ(XmlAttr(XmlChild(P.Root, u"i"), u"n"), u"0");
}

TEST(XmlLoad, DeclaredEncodingAndByteOrderMark) {
  // The bytes 0xFC and 0xDF are decoded by the declared ISO-8859-1 encoding into ü and ß.
  auto Latin1 = Parse("<?xml version='1.0' encoding='ISO-8859-1'?><r>Gr\xFC\xDF" "e</r>");
  EXPECT_EQ(XmlNodeText(Latin1.Root), u"Gr\u00fc\u00dfe");
  // The leading byte order mark is consumed by the parser and never appears as text.
  auto Bom = Parse("\xEF\xBB\xBF<?xml version='1.0' encoding='UTF-8'?>\r\n<r>\r\n<a>\xE2\x82\xAC</a>\r\n</r>");
  EXPECT_EQ(XmlChildText(Bom.Root, u"a"), u"\u20ac");
  // Line ends are normalised by the parser.
  EXPECT_EQ(XmlNodeText(Bom.Root), u"\n\u20ac\n");
}

// A PDF is never written over the bill it is made from: not under the bill's own name, not
// through a link to it. Another file of the same bytes is a file like any other.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "TestFiles.h"
#include "TestTools.h"
#include "gaeb/Exception.h"
#include "gaeb/GaebReader.h"
#include "report/GaebPdf.h"

using namespace quendal;
using namespace quendal::test;
namespace fs = std::filesystem;

namespace {

std::set<std::string> Entries(const fs::path& Dir) {
  std::set<std::string> Names;
  for (const auto& E : fs::directory_iterator(Dir)) Names.insert(E.path().filename().string());
  return Names;
}

// Exporting Doc to Target is refused as the bill itself, with the message the user reads.
void ExpectRefusedAsTheBill(const TGaebDoc& Doc, const fs::path& Target) {
  const std::u16string Name = Utf8ToUtf16(Target.string());
  try {
    ExportPdf(Doc, Name, u"angebot.pdf", false);
    ADD_FAILURE() << "the bill was overwritten";
  } catch (const EFCreateError& E) {
    ADD_FAILURE() << "refused as a file that cannot be created: " << E.what();
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message(), u"Die PDF-Datei \u201E" + Name +
                               u"\u201C ist die GAEB-Datei, aus der sie erzeugt wird, und wird "
                               u"nicht überschrieben. Bitte wählen Sie einen anderen Namen für "
                               u"die PDF-Datei.");
  }
}

} // namespace

TEST(ExportTarget, NeverTheBillItself) {
  // Both readers: a GAEB file that is named like a PDF, as the window would choose it.
  for (const std::string Fixture : {"priced.p83", "unpriced.x83"}) {
    SCOPED_TRACE(Fixture);
    TTempDir T;
    const fs::path Bill = T / "angebot.pdf";
    fs::copy_file(fs::path(QUENDAL_TEST_DATA) / "app" / Fixture, Bill);
    fs::create_symlink("angebot.pdf", T / "verweis.pdf");
    fs::create_hard_link(Bill, T / "hart.pdf");
    const std::string Bytes = ReadAll(Bill);
    const auto Doc = OpenGaebFile(Utf8ToUtf16(Bill.string()));
    const std::set<std::string> Before = Entries(T.Path());
    for (const fs::path& Target : {Bill, T / "verweis.pdf", T / "hart.pdf"}) {
      SCOPED_TRACE(Target.string());
      ExpectRefusedAsTheBill(*Doc, Target);
      EXPECT_EQ(ReadAll(Bill), Bytes);
      EXPECT_TRUE(fs::is_symlink(T / "verweis.pdf"));
      EXPECT_EQ(Entries(T.Path()), Before) << "nothing written";
    }
    // A copy of the bill is another file, and gets the PDF.
    fs::copy_file(Bill, T / "kopie.pdf");
    ExportPdf(*Doc, Utf8ToUtf16((T / "kopie.pdf").string()), u"angebot.pdf", false);
    std::string Out;
    REQUIRE_TOOLS("qpdf");
    EXPECT_EQ(RunCommand("qpdf --check " + Quote(T / "kopie.pdf"), Out), 0) << Out;
  }
}

// A bill that an editor or a sync client replaced after it was loaded (a new version renamed
// over it, a new file) is still the bill to the user: a PDF to its name is refused, given as
// it was or through a link to its folder, and the new version keeps its bytes.
TEST(ExportTarget, NeverTheBillReplacedAfterLoading) {
  for (const std::string Fixture : {"priced.p83", "unpriced.x83"}) {
    SCOPED_TRACE(Fixture);
    TTempDir T;
    fs::create_directories(T / "lv");
    fs::create_symlink("lv", T / "ordner");
    const fs::path Bill = T / "lv" / Fixture;
    fs::copy_file(fs::path(QUENDAL_TEST_DATA) / "app" / Fixture, Bill);
    const auto Doc = OpenGaebFile(Utf8ToUtf16(Bill.string()));
    fs::copy_file(Bill, T / "lv" / "neu.tmp");
    std::ofstream(T / "lv" / "neu.tmp", std::ios::app) << "\n";
    fs::rename(T / "lv" / "neu.tmp", Bill);
    const std::string Bytes = ReadAll(Bill);
    for (const fs::path& Target : {Bill, T / "ordner" / Fixture}) {
      SCOPED_TRACE(Target.string());
      ExpectRefusedAsTheBill(*Doc, Target);
      EXPECT_EQ(ReadAll(Bill), Bytes);
      EXPECT_EQ(Entries(T / "lv"), std::set<std::string>{Fixture}) << "nothing written";
    }
  }
}

// A bill loaded through a link that was then pointed at a new version of the bill, as a
// release folder's "current" link is: the link is the bill's name to the user, so a PDF to it
// is refused wherever it points now, also through a further link to it; the new version keeps
// its bytes and the links stay as they are.
TEST(ExportTarget, NeverALinkTheBillWasReadThrough) {
  for (const std::string Fixture : {"priced.p83", "unpriced.x83"}) {
    SCOPED_TRACE(Fixture);
    TTempDir T;
    const std::string Ext = fs::path(Fixture).extension().string();
    fs::copy_file(fs::path(QUENDAL_TEST_DATA) / "app" / Fixture, T / ("v1" + Ext));
    const fs::path Link = T / ("aktuell" + Ext);
    fs::create_symlink("v1" + Ext, Link);
    const auto Doc = OpenGaebFile(Utf8ToUtf16(Link.string()));
    fs::copy_file(T / ("v1" + Ext), T / ("v2" + Ext));
    std::ofstream(T / ("v2" + Ext), std::ios::app) << "\n";
    fs::create_symlink("v2" + Ext, T / "neu");
    fs::rename(T / "neu", Link);  // as "ln -sfn" points it anew
    fs::create_symlink(Link.filename(), T / "weiter.pdf");
    const std::string Bytes = ReadAll(T / ("v2" + Ext));
    const std::set<std::string> Before = Entries(T.Path());
    for (const fs::path& Target : {Link, T / "weiter.pdf"}) {
      SCOPED_TRACE(Target.string());
      ExpectRefusedAsTheBill(*Doc, Target);
      EXPECT_EQ(ReadAll(T / ("v2" + Ext)), Bytes);
      EXPECT_EQ(fs::read_symlink(Link), "v2" + Ext);
      EXPECT_EQ(Entries(T.Path()), Before) << "nothing written";
    }
  }
}

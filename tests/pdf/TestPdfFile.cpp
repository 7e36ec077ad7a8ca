/*
 * Checks that TPdfDocument::SaveToFile writes a PDF 1.4 file of an exact layout: the catalog, the
 * page tree, four font objects, the information object, then images, field widgets and their
 * appearances, pages with their content streams, and last the cross-reference table and trailer.
 * TFileMatcher walks the saved bytes front to back, matching one literal after another and
 * recording each object's offset as it is met, so the cross-reference table can be rebuilt and
 * compared at the end. The creation date and each stream length are read from the file itself.
 * Further tests cover replacing files, refused targets, a write cut short by a size limit, links
 * and pipes, and, where the tools are installed, what real readers and a renderer make of the
 * file.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cctype>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "PdfTestUtil.h"
#include "gaeb/Exception.h"
#include "gaeb/GaebCodepage.h"
#include "pdf/PdfWriter.h"

using namespace quendal;
using namespace quendal::test;

namespace {

// Walks a written file part by part against what it must hold. Offsets of the objects are
// recorded as they are met, so the cross-reference table can be checked at the end.
class TFileMatcher {
public:
  // Holds the whole saved file; matching starts at byte 0.
  explicit TFileMatcher(std::string Actual) : A(std::move(Actual)) {}

  // After the first mismatch Ok stays false and every later check returns at once, so one
  // divergence gives one failure report instead of a cascade.
  bool Lit(std::string_view S) {
    if (!Ok) return false;
    if (A.compare(Pos, S.size(), S) != 0) {
      // The excerpt shows the expected length plus 20 bytes of context; clamping Pos to the size
      // keeps the subtraction from wrapping when Pos has run past the end.
      const std::size_t N = std::min<std::size_t>(S.size() + 20, A.size() - std::min(Pos, A.size()));
      ADD_FAILURE() << "at byte " << Pos << "\n  expected: " << Show(S)
                    << "\n  found:    " << Show(A.substr(std::min(Pos, A.size()), N));
      Ok = false;
      return false;
    }
    Pos += S.size();
    return true;
  }
  // Offsets is indexed by object number minus one; a number never met keeps offset 0, and the
  // rebuilt cross-reference table then differs from the file's.
  void Obj(int N, std::string_view Body) {
    if (Offsets.size() < static_cast<std::size_t>(N)) Offsets.resize(N, 0);
    Offsets[N - 1] = Pos;
    Lit(std::to_string(N) + " 0 obj\n");
    Lit(Body);
  }
  // The local date and time of writing, "yyyymmddhhnnss".
  void Date() {
    // Only the 14 digits and the current local year are checked, not the exact time; a failure
    // here sets Ok false, stopping every later check.
    if (!Ok) return;
    const std::string D = A.substr(Pos, 14);
    Ok = D.size() == 14 && D.find_first_not_of("0123456789") == std::string::npos;
    EXPECT_TRUE(Ok) << "creation date " << D;
    std::time_t Now = std::time(nullptr);
    std::tm Tm{};
    localtime_r(&Now, &Tm);
    EXPECT_EQ(D.substr(0, 4), std::to_string(Tm.tm_year + 1900));
    Date_ = D;
    Pos += 14;
  }
  // A compressed content stream; its inflated bytes must be Content.
  void Flate(int N, std::string_view Content) {
    // The Length value is read from the file, not expected: only the inflated bytes are compared,
    // never the compressed ones.
    Obj(N, "<< /Length ");
    if (!Ok) return;
    std::size_t Digits = 0;
    // stoul stops at the first non-digit, e.g. "123 /Filter" gives Len 123 and Digits 3.
    const std::size_t Len = std::stoul(A.substr(Pos), &Digits);
    Pos += Digits;
    if (!Lit(" /Filter /FlateDecode >>\nstream\n")) return;
    EXPECT_EQ(Inflate(A.substr(Pos, Len)), Content) << "content of object " << N;
    Pos += Len;
    Lit("\nendstream\nendobj\n");
  }
  // X is where "xref" starts, which startxref must name. Entry 0 is the free-list head; each
  // further entry is a ten-digit offset, generation 00000 and "n" ended by CR LF. /Size counts
  // entry 0 as well, and Root 1 and Info 7 are fixed.
  void XrefAndTrailer() {
    const std::size_t X = Pos;
    std::string S = "xref\n0 " + std::to_string(Offsets.size() + 1) + "\n0000000000 65535 f\r\n";
    for (std::size_t Off : Offsets) {
      char E[32];
      // Zero-padded to ten digits, e.g. offset 15 becomes 0000000015.
      std::snprintf(E, sizeof E, "%010zu 00000 n\r\n", Off);
      S += E;
    }
    S += "trailer\n<< /Size " + std::to_string(Offsets.size() + 1) +
         " /Root 1 0 R /Info 7 0 R >>\nstartxref\n" + std::to_string(X) + "\n%%EOF\n";
    Lit(S);
    // Any byte after %%EOF is a failure.
    EXPECT_EQ(Pos, A.size()) << "bytes after %%EOF";
  }
  bool Ok = true;
  std::string Date_;

private:
  // Makes line ends visible in failure messages.
  static std::string Show(std::string_view S) {
    std::string R;
    for (char C : S) R += (C == '\n') ? std::string("\\n") : (C == '\r') ? std::string("\\r") : std::string(1, C);
    return R;
  }
  std::string A;
  std::size_t Pos = 0;
  std::vector<std::size_t> Offsets;
};

// The version line, followed by a comment line of bytes above 127.
const char* const Header = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";

// Objects 3 to 6, in the order F1 to F4 that PageResources refers to them.
void Fonts(TFileMatcher& M) {
  const char* Names[] = {"Helvetica", "Helvetica-Bold", "Helvetica-Oblique", "Helvetica-BoldOblique"};
  for (int I = 0; I < 4; ++I)
    M.Obj(3 + I, std::string("<< /Type /Font /Subtype /Type1 /BaseFont /") + Names[I] +
                     " /Encoding /WinAnsiEncoding >>\nendobj\n");
}

// Leaves the /Resources dictionary open: callers append " >>" or their /XObject entry first.
const char* const PageResources =
    "/Resources << /Font << /F1 3 0 R /F2 4 0 R /F3 5 0 R /F4 6 0 R >>";

// SaveToFile takes a UTF-16 path, so the UTF-8 path is converted before saving.
std::string SaveAndRead(TPdfDocument& D, const TTempDir& T, const std::string& Name) {
  const auto P = T / Name;
  D.SaveToFile(Utf8ToUtf16(P.string()));
  return AsString(ReadBytes(P));
}

} // namespace

TEST(PdfFile, EmptyDocument) {
  TTempDir T;
  TPdfDocument D;
  const std::string F = SaveAndRead(D, T, "empty.pdf");
  // Object numbers are fixed: 1 catalog, 2 page tree, 3 to 6 fonts, 7 information, then page 8
  // with content 9.
  EXPECT_EQ(D.PageCount(), 1);  // the one page saving adds
  TFileMatcher M(F);
  M.Lit(Header);
  M.Obj(1, "<< /Type /Catalog /Pages 2 0 R >>\nendobj\n");
  M.Obj(2, "<< /Type /Pages /Kids [8 0 R ] /Count 1 >>\nendobj\n");
  Fonts(M);
  M.Obj(7, "<< /Title () /Subject () /Creator () /Producer (Quendal) /CreationDate (D:");
  M.Date();
  M.Lit(") >>\nendobj\n");
  M.Obj(8, std::string("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595.28 841.89] ") + PageResources +
               " >> /Contents 9 0 R >>\nendobj\n");
  M.Flate(9, "");
  M.XrefAndTrailer();

  // A second save writes the same objects again; the document keeps its one page.
  const std::string F2 = SaveAndRead(D, T, "again.pdf");
  EXPECT_EQ(D.PageCount(), 1);
  TFileMatcher M2(F2);
  // Compared only up to the creation date, which may differ between the two saves.
  M2.Lit(F.substr(0, F.find("/CreationDate")));
}

// One page with text, an image and two fields, only the second with a calculation script.
TEST(PdfFile, PageWithImageAndFields) {
  TTempDir T;
  TPdfDocument D;
  D.Title = u"Leistungsverzeichnis (Test) \u00DCbersicht";
  D.Subject = u"Stra\u00DFe";
  D.Creator = u"Quendal";
  D.TextOut(45, 30, u"Ma\u00DF \u2013 12,50 \u20AC\u2026", pfBold, 9, 0, false);
  std::int32_t W, H;
  const TBytes Jpg = ReadFixture("rgb8x4.jpg");
  // The first image gets index 0; object 8 then comes before the field widgets 9 and 10, their
  // appearances 11 and 12, page 13 and content 14.
  ASSERT_EQ(D.AddImage(ikJpeg, Jpg, W, H), 0);
  D.DrawImage(0, 100, 50, 40, 20);
  TPdfField& Ep = D.AddTextField(u"EP_1", 380, 100, 80, 12.5f);
  Ep.Align = 2;
  Ep.Background = true;
  Ep.Value = u"1.234,56";
  Ep.Format = u"AFNumber_Format(2, 2, 0, 0, \"\", true);";
  Ep.Keystroke = u"AFNumber_Keystroke(2, 2, 0, 0, \"\", true);";
  TPdfField& Gp = D.AddTextField(u"GP_1", 465, 100, 85, 12.5f);
  Gp.Align = 2;
  Gp.ReadOnly = true;
  Gp.Calc = u"event.value = AFMakeNumber(this.getField(\"EP_1\").value) * 2;";

  TFileMatcher M(SaveAndRead(D, T, "page.pdf"));
  M.Lit(Header);
  // /CO lists only GP_1, the one field with a calculation script.
  M.Obj(1, "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [9 0 R 10 0 R ] /NeedAppearances true "
           "/DA (/Helv 0 Tf 0 g) /DR << /Font << /Helv 3 0 R >> >> /CO [10 0 R ] >> >>\nendobj\n");
  M.Obj(2, "<< /Type /Pages /Kids [13 0 R ] /Count 1 >>\nendobj\n");
  Fonts(M);
  M.Obj(7, "<< /Title (Leistungsverzeichnis \\(Test\\) \\334bersicht) /Subject (Stra\\337e) "
           "/Creator (Quendal) /Producer (Quendal) /CreationDate (D:");
  M.Date();
  M.Lit(") >>\nendobj\n");
  // The 670 is the size of the fixture file, which goes out unchanged.
  M.Obj(8, "<< /Type /XObject /Subtype /Image /Width 8 /Height 4 /ColorSpace /DeviceRGB "
           "/BitsPerComponent 8 /Filter /DCTDecode  /Length 670 >>\nstream\n");
  M.Lit(AsString(Jpg));
  M.Lit("\nendstream\nendobj\n");
  // The rectangle is turned to bottom-up: 841.89 - 100 - 12.5 = 729.39 to 741.89, and x runs 380
  // to 380 + 80. /Q 2 is the right alignment set above and /MK carries the background.
  M.Obj(9, "<< /Type /Annot /Subtype /Widget /FT /Tx /T (EP_1) /Rect [380 729.39 460 741.89] "
           "/P 13 0 R /F 4 /Q 2 /DA (/Helv 9 Tf 0 g) /V (1.234,56) /MK << /BG [0.88 0.93 1] >> "
           "/AA << /F << /S /JavaScript /JS (AFNumber_Format\\(2, 2, 0, 0, \"\", true\\);) >> "
           "/K << /S /JavaScript /JS (AFNumber_Keystroke\\(2, 2, 0, 0, \"\", true\\);) >> >> "
           "/AP << /N 11 0 R >> >>\nendobj\n");
  // ReadOnly gives /Ff 1; with an empty Value no /V is written and without Background no /MK.
  M.Obj(10, "<< /Type /Annot /Subtype /Widget /FT /Tx /T (GP_1) /Rect [465 729.39 550 741.89] "
            "/P 13 0 R /F 4 /Q 2 /DA (/Helv 9 Tf 0 g) /Ff 1 /AA << /C << /S /JavaScript /JS "
            "(event.value = AFMakeNumber\\(this.getField\\(\"EP_1\"\\).value\\) * 2;) >> >> "
            "/AP << /N 12 0 R >> >>\nendobj\n");
  // Right-aligned 80 pt wide at size 9: x = 78 - 35.028 (the width of 1.234,56).
  const std::string Ap1 = "0.88 0.93 1 rg 0 0 80 12.5 re f\n/Tx BMC\n"
                          "q BT /Helv 9 Tf 0 g 42.972 3.1 Td (1.234,56) Tj ET Q\nEMC";
  // The Length is taken from the appearance text itself.
  M.Obj(11, "<< /Type /XObject /Subtype /Form /BBox [0 0 80 12.5] /Resources << /Font << /Helv 3 0 R "
            ">> >> /Length " + std::to_string(Ap1.size()) + " >>\nstream\n" + Ap1 + "\nendstream\nendobj\n");
  // An empty, unfilled field's appearance holds only the marked-content pair: 11 bytes.
  M.Obj(12, "<< /Type /XObject /Subtype /Form /BBox [0 0 85 12.5] /Resources << /Font << /Helv 3 0 R "
            ">> >> /Length 11 >>\nstream\n/Tx BMC\nEMC\nendstream\nendobj\n");
  M.Obj(13, std::string("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595.28 841.89] ") + PageResources +
                " /XObject << /Im0 8 0 R >> >> /Annots [9 0 R 10 0 R ] /Contents 14 0 R >>\nendobj\n");
  // The non-Latin-1 characters go out as their single-byte codes, as in Escaping; the image's y is
  // 841.89 - 50 - 20 = 771.89.
  M.Flate(14, "BT /F2 9 Tf 45 811.89 Td (Ma\\337 \\226 12,50 \\200\\205) Tj ET\n"
              "q 40 0 0 20 100 771.89 cm /Im0 Do Q\n");
  M.XrefAndTrailer();
}

TEST(PdfFile, FieldVariants) {
  TTempDir T;
  TPdfDocument D;
  D.AddPage();
  D.AddPage();
  // Two AddPage calls leave page 1 current, so A lands there until SelectPage(0).
  TPdfField& A = D.AddTextField(u"A", 10, 10, 50, 14);  // page 1: no scripts, centred value
  A.Align = 1;
  A.Value = u"abc";
  A.FontSize = 10;
  D.SelectPage(0);
  TPdfField& B = D.AddTextField(u"B", 10, 10, 50, 14);  // keystroke only, left-aligned value
  B.Keystroke = u"k();";
  B.Value = u"(x)";
  TPdfField& C = D.AddTextField(u"C", 10, 40, 50, 14);  // empty value with background
  C.Background = true;
  // A separate document whose only field has just a format script, to show /CO left out when no
  // field calculates.
  TPdfDocument NoCalc;
  NoCalc.AddTextField(u"X", 0, 0, 1, 1).Format = u"f();";
  D.AddTextField(u"D", 10, 70, 50, 14).Calc = u"d();";
  D.AddTextField(u"E", 10, 90, 50, 14);
  D.AddTextField(u"F", 10, 110, 50, 14).Calc = u"f();";
  const std::string F = SaveAndRead(D, T, "fields.pdf");
  // W0 = 8, six fields: widgets 8..13, appearances 14..19, pages 20 and 22.
  EXPECT_NE(F.find("/CO [11 0 R 13 0 R ] >> >>"), std::string::npos);
  EXPECT_NE(F.find("/Fields [8 0 R 9 0 R 10 0 R 11 0 R 12 0 R 13 0 R ]"), std::string::npos);
  // A is on page 1, object 22; its y is 841.89 - 10 - 14 = 817.89.
  EXPECT_NE(F.find("/T (A) /Rect [10 817.89 60 831.89] /P 22 0 R /F 4 /Q 1 /DA (/Helv 10 Tf 0 g) "
                   "/V (abc) /AP << /N 14 0 R >> >>"),
            std::string::npos);
  EXPECT_NE(F.find("/T (B) /Rect [10 817.89 60 831.89] /P 20 0 R /F 4 /Q 0 /DA (/Helv 9 Tf 0 g) "
                   "/V (\\(x\\)) /AA << /K << /S /JavaScript /JS (k\\(\\);) >> >> /AP << /N 15 0 R >> >>"),
            std::string::npos);
  // Centred: (50 - 16.12) / 2, "abc" being 16.12 pt wide at 10 pt; left-aligned: 2.
  EXPECT_NE(F.find("/Tx BMC\nq BT /Helv 10 Tf 0 g 16.94 3.5 Td (abc) Tj ET Q\nEMC"), std::string::npos);
  EXPECT_NE(F.find("/Tx BMC\nq BT /Helv 9 Tf 0 g 2 3.85 Td (\\(x\\)) Tj ET Q\nEMC"), std::string::npos);
  // C's appearance: the 30-byte background fill plus the 11-byte empty marked content makes 41.
  EXPECT_NE(F.find("/Length 41 >>\nstream\n0.88 0.93 1 rg 0 0 50 14 re f\n/Tx BMC\nEMC\nendstream"),
            std::string::npos);
  // Page 0 lists B to F in creation order; page 1 only A.
  EXPECT_NE(F.find("/Annots [9 0 R 10 0 R 11 0 R 12 0 R 13 0 R ] /Contents 21 0 R"), std::string::npos);
  EXPECT_NE(F.find("/Annots [8 0 R ] /Contents 23 0 R"), std::string::npos);
  EXPECT_NE(F.find("/T (E) /Rect [10 737.89 60 751.89] /P 20 0 R /F 4 /Q 0 /DA (/Helv 9 Tf 0 g) "
                   "/AP << /N 18 0 R >> >>"),
            std::string::npos);
  // No field with an empty value writes /V.
  EXPECT_EQ(F.find(" /V ()"), std::string::npos);

  const std::string G = SaveAndRead(NoCalc, T, "nocalc.pdf");
  EXPECT_EQ(G.find("/CO"), std::string::npos);
  // Without /CO the AcroForm dictionary closes right after /DR.
  EXPECT_NE(G.find("/DR << /Font << /Helv 3 0 R >> >> >> >>"), std::string::npos);
  EXPECT_NE(G.find("/AA << /F << /S /JavaScript /JS (f\\(\\);) >> >>"), std::string::npos);
}

TEST(PdfFile, ImagesOnPages) {
  TTempDir T;
  TPdfDocument D;
  std::int32_t W, H;
  const TBytes Rgb = ReadFixture("rgb8x4.jpg");
  ASSERT_EQ(D.AddImage(ikJpeg, Rgb, W, H), 0);
  // The same bytes added again give the same index and no second image object.
  ASSERT_EQ(D.AddImage(ikJpeg, Rgb, W, H), 0);  // the same picture again
  TBytes Cmyk{0xFF, 0xD8, 0xFF, 0xC0, 0, 17, 8, 0, 2, 0, 3, 4, 0, 0, 0, 0, 0xFF, 0xD9};
  // The hand-made JPEG gets index 1 and, by the check below, the CMYK colour space with a Decode
  // array.
  ASSERT_EQ(D.AddImage(ikJpeg, Cmyk, W, H), 1);
  D.AddPage();
  D.DrawImage(1, 0, 0, 10, 10);
  D.DrawImage(0, 0, 0, 10, 10);
  D.AddPage();
  D.DrawImage(0, 0, 0, 10, 10);
  const std::string F = SaveAndRead(D, T, "images.pdf");
  EXPECT_NE(F.find("/ColorSpace /DeviceCMYK /BitsPerComponent 8 /Filter /DCTDecode /Decode [1 0 1 0 1 0 1 0] /Length 18 >>"),
            std::string::npos);
  // Images are objects 8 and 9, pages 10 and 12; the page's image list follows drawing order, Im1
  // before Im0.
  EXPECT_NE(F.find("/XObject << /Im1 9 0 R /Im0 8 0 R >> >> /Contents 11 0 R"), std::string::npos);
  EXPECT_NE(F.find("/XObject << /Im0 8 0 R >> >> /Contents 13 0 R"), std::string::npos);
  // One image object for the picture added twice.
  std::size_t N = 0;
  // Counts image objects: two, for three AddImage calls.
  for (std::size_t P = F.find("/Subtype /Image"); P != std::string::npos; P = F.find("/Subtype /Image", P + 1)) ++N;
  EXPECT_EQ(N, 2u);
}

TEST(PdfFile, ReplacesAnExistingFile) {
  TTempDir T;
  const auto P = T / "old.pdf";
  // An earlier file far longer than the new PDF: none of its bytes may survive.
  std::ofstream(P) << std::string(100000, 'Z');
  TPdfDocument D;
  D.SaveToFile(Utf8ToUtf16(P.string()));
  const std::string F = AsString(ReadBytes(P));
  EXPECT_EQ(F.substr(0, 8), "%PDF-1.4");
  EXPECT_EQ(F.substr(F.size() - 6), "%%EOF\n");
  EXPECT_EQ(F.find("ZZ"), std::string::npos);
  EXPECT_LT(F.size(), 2000u);
}

TEST(PdfFile, CannotCreate) {
  TTempDir T;
  struct Case {
    std::filesystem::path Path;
    const char16_t* Reason;
  } Cases[] = {
      {T / "missing" / "out.pdf", u"Der Ordner existiert nicht."},
      {T.Path(), u"Der Pfad ist ein Ordner."},
      // The new file is made under a short name; taking the target's name is what fails.
      {T / (std::string(300, 'a') + ".pdf"), u"Der Dateiname ist zu lang."},
  };
  for (const auto& C : Cases) {
    TPdfDocument D;
    const std::u16string Name = Utf8ToUtf16(C.Path.string());
    try {
      D.SaveToFile(Name);
      ADD_FAILURE() << "no error for " << C.Path;
    } catch (const EFCreateError& E) {
      // The message quotes the UTF-16 path between German quotation marks, then the reason.
      EXPECT_EQ(E.Message(), u"Die Datei \u201E" + Name + u"\u201C kann nicht erstellt werden: " + C.Reason);
    }
  }
  // A failed save leaves no new file in the folder.
  EXPECT_TRUE(std::filesystem::is_empty(T.Path())) << "nothing is left behind";
}

// A write that fails half-way (here: the file size limit of the process) leaves nothing
// half-written behind, and an earlier file of the same name keeps every byte it had.
TEST(PdfFileDeathTest, FailedWriteLeavesNothing) {
  // Once without and once with an earlier file of the same name.
  for (const bool Earlier : {false, true}) {
    TTempDir T;
    const auto P = T / "partial.pdf";
    std::string Before;
    if (Earlier) {
      TPdfDocument Old;
      Old.Title = u"earlier";
      // Written before the size limit, which applies only to the forked child below.
      Old.SaveToFile(Utf8ToUtf16(P.string()));
      Before = AsString(ReadBytes(P));
    }
    // Ignoring SIGXFSZ turns the limit into a failing write instead of a killed process. Exit code
    // 0 means the expected "too large" message; 2 a refused creation, 1 another message, 3 no
    // error at all.
    EXPECT_EXIT(
        {
          std::signal(SIGXFSZ, SIG_IGN);
          rlimit L{};
          L.rlim_cur = L.rlim_max = 200;
          setrlimit(RLIMIT_FSIZE, &L);
          TPdfDocument D;
          D.Title = std::u16string(1000, u'x');
          int Code = 3;
          try {
            D.SaveToFile(Utf8ToUtf16(P.string()));
          } catch (const EFCreateError&) {
            Code = 2;
          } catch (const Exception& E) {
            Code = E.Message().find(u"konnte nicht vollständig geschrieben werden: Die Datei wird zu groß.") !=
                           std::u16string::npos
                       ? 0
                       : 1;
          }
          std::_Exit(Code);
        },
        ::testing::ExitedWithCode(0), "")
        << (Earlier ? "with an earlier file" : "without an earlier file");
    // After the child: only the earlier file, or nothing.
    std::vector<std::string> Left;
    for (const auto& E : std::filesystem::directory_iterator(T.Path()))
      Left.push_back(E.path().filename().string());
    EXPECT_EQ(Left, Earlier ? std::vector<std::string>{"partial.pdf"} : std::vector<std::string>{});
    if (Earlier) {
      EXPECT_EQ(AsString(ReadBytes(P)), Before);
    }
  }
}

// A symbolic link keeps pointing at its file, which gets the new PDF. A named pipe is no file
// to save to: it is refused at once, also while a program reads from it, and stays a pipe.
TEST(PdfFile, LinkAndPipeTargets) {
  TTempDir T;
  const auto Real = T / "real.pdf", Link = T / "link.pdf", Pipe = T / "pipe.pdf";
  std::ofstream(Real) << "old";
  std::filesystem::create_symlink(Real, Link);
  TPdfDocument D;
  D.SaveToFile(Utf8ToUtf16(Link.string()));
  EXPECT_TRUE(std::filesystem::is_symlink(Link));
  EXPECT_EQ(AsString(ReadBytes(Real)).substr(0, 8), "%PDF-1.4");

  ASSERT_EQ(::mkfifo(Pipe.c_str(), 0600), 0);
  std::string Received;
  // The reader blocks in opening the pipe until a writer opens it.
  std::thread Reader([&] { Received = ReadAll(Pipe); });
  try {
    D.SaveToFile(Utf8ToUtf16(Pipe.string()));
    ADD_FAILURE() << "saved into a pipe";
  } catch (const EFCreateError& E) {
    EXPECT_EQ(E.Cause(), ccNotAFile);
    EXPECT_EQ(E.Reason(), u"Sie ist keine gewöhnliche Datei, sondern eine Pipe (FIFO).");
  }
  // Opening and closing the pipe for writing gives the reader an end, so the thread can be joined;
  // Received being empty shows SaveToFile sent nothing.
  std::ofstream{Pipe};  // lets the reader see the end
  Reader.join();
  EXPECT_TRUE(std::filesystem::is_fifo(Pipe));
  EXPECT_EQ(Received, "");
  // Three entries: the file, the link and the pipe, nothing more.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(T.Path()), {}), 3);
}

// Real readers: qpdf's structure check, the text that pdftotext finds, pdfinfo's metadata.
TEST(PdfFile, RealReadersAcceptIt) {
  REQUIRE_TOOLS("qpdf pdftotext pdfinfo");
  TTempDir T;
  TPdfDocument D;
  D.Title = u"Leistungsverzeichnis \u2013 Stra\u00DFenbau (Los 1)";
  D.Subject = u"Angebotsabgabe";
  D.Creator = u"Quendal Test";
  D.TextOut(45, 100, u"Gr\u00FCnfl\u00E4che \u00E4\u00F6\u00FC\u00C4\u00D6\u00DC\u00DF", pfRegular, 10, 0, true);
  D.TextOut(45, 120, u"Summe: 1.234,56 \u20AC \u2013 netto\u2026", pfBold, 10, 0.3f, false);
  D.TextRight(550, 140, u"Backslash \\ (Klammer)", pfItalic, 9, 0);
  D.Line(45, 150, 550, 150, 0.5f, 0.5f);
  D.FillRect(45, 160, 100, 20, 0.9f);
  std::int32_t W, H;
  // AddImage's index goes straight into DrawImage.
  D.DrawImage(D.AddImage(ikJpeg, ReadFixture("gray6x3.jpg"), W, H), 45, 200, 60, 30);
  D.AddPage();
  D.TextCenter(297, 100, u"Seite 2", pfBoldItalic, 12, 0);
  TPdfField& F = D.AddTextField(u"EP_1", 380, 100, 75, 12.5f);
  F.Value = u"12,50";
  F.Align = 2;
  const auto P = T / "readers.pdf";
  D.SaveToFile(Utf8ToUtf16(P.string()));

  std::string Out;
  EXPECT_EQ(RunCommand("qpdf --check " + Quote(P), Out), 0) << Out;
  EXPECT_NE(Out.find("No syntax or stream encoding errors found"), std::string::npos) << Out;
  ASSERT_EQ(RunCommand("pdftotext -enc UTF-8 " + Quote(P) + " -", Out), 0) << Out;
  // pdftotext must give back the Unicode text, so encoding and escaping reverse as they should.
  for (const char* Want : {"Grünfläche äöüÄÖÜß", "Summe: 1.234,56 € – netto…", "Backslash \\ (Klammer)", "Seite 2"})
    EXPECT_NE(Out.find(Want), std::string::npos) << Want << "\n" << Out;
  ExpectInfo(P, {"Title:           Leistungsverzeichnis – Straßenbau (Los 1)", "Subject:         Angebotsabgabe",
                 "Creator:         Quendal Test", "Producer:        Quendal", "Pages:           2",
                 "Form:            AcroForm", "PDF version:     1.4"});
}

// The pictures land where DrawImage put them, the right way up.
TEST(PdfFile, RenderedImages) {
  REQUIRE_TOOLS("pdftoppm");
  TTempDir T;
  TPdfDocument D;
  std::int32_t W, H;
  // rgb8x4.jpg: left half red, right half blue.
  D.DrawImage(D.AddImage(ikJpeg, ReadFixture("rgb8x4.jpg"), W, H), 100, 300, 200, 100);
  // Grey 0.5 is expected as 128 within 2; the JPEG colours get a tolerance of 40.
  D.FillRect(100, 500, 100, 50, 0.5f);
  const auto P = T / "render.pdf";
  D.SaveToFile(Utf8ToUtf16(P.string()));
  TRendered R;
  ASSERT_TRUE(R.Load(P, T));
  // The picture spans x 100 to 300 and y 300 to 400; x 130 is in the left half, x 270 in the
  // right.
  ExpectNear(R.At(130, 350), {220, 30, 30}, 40, "left half");
  ExpectNear(R.At(270, 350), {30, 30, 220}, 40, "right half");
  ExpectNear(R.At(50, 350), {255, 255, 255}, 0, "beside the picture");
  ExpectNear(R.At(150, 525), {128, 128, 128}, 2, "grey rectangle");
  ExpectNear(R.At(150, 490), {255, 255, 255}, 0, "above the rectangle");
}

// Transparency is white, the pixels are exact.
TEST(PdfFile, RenderedPngPixels) {
  REQUIRE_TOOLS("pdftoppm qpdf");
  TTempDir T;
  TPdfDocument D;
  std::int32_t W, H;
  const std::int32_t I = D.AddImage(ikPng, ReadFixture("rgba2x2.png"), W, H);
  ASSERT_GE(I, 0);
  // Each of the 2x2 pixels covers a 100 pt square, so (150,150) is the top left pixel and
  // (250,250) the bottom right.
  D.DrawImage(I, 100, 100, 200, 200);
  const auto P = T / "png.pdf";
  D.SaveToFile(Utf8ToUtf16(P.string()));
  std::string Out;
  EXPECT_EQ(RunCommand("qpdf --check " + Quote(P), Out), 0) << Out;
  TRendered R;
  ASSERT_TRUE(R.Load(P, T));
  ExpectNear(R.At(150, 150), {255, 0, 0}, 0, "opaque red");
  ExpectNear(R.At(250, 150), {255, 255, 255}, 0, "transparent");
  // Half-transparent black over white comes out as 127 exactly.
  ExpectNear(R.At(150, 250), {127, 127, 127}, 0, "half-transparent black");
  ExpectNear(R.At(250, 250), {0, 0, 255}, 0, "opaque blue");
}

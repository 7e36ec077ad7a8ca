// Opens the files in a real PDF viewer (pdf.js, through the formcheck tool) and lets it
// compute the form. Skips when the tool is not installed (scripts/setup.sh installs it).

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "PdfTestUtil.h"
#include "gaeb/GaebCodepage.h"
#include "pdf/PdfWriter.h"

using namespace quendal;
using namespace quendal::test;

namespace {

std::filesystem::path FormcheckHome() {
  if (const char* H = std::getenv("FORMCHECK_HOME"); H && *H) return H;
  if (const char* X = std::getenv("XDG_CACHE_HOME"); X && *X) return std::filesystem::path(X) / "formcheck";
  if (const char* H = std::getenv("HOME"); H && *H) return std::filesystem::path(H) / ".cache" / "formcheck";
  return {};
}

// The command that runs the viewer, or empty when it is not installed. The wrapper would
// install itself on first use; the test never does that.
std::string Formcheck() {
  const std::filesystem::path Tool = std::filesystem::path(QUENDAL_TOOLS) / "formcheck" / "formcheck";
  const std::filesystem::path Home = FormcheckHome();
  if (!std::filesystem::exists(Tool) || Home.empty() ||
      !std::filesystem::exists(Home / "node_modules" / "pdfjs-dist") ||
      !std::filesystem::exists(Home / ".stamp"))
    return {};
  return "FORMCHECK_NO_APT=1 " + Quote(Tool) + " --engine node";
}

#define REQUIRE_FORMCHECK(Cmd)                                                                  \
  const std::string Cmd = Formcheck();                                                          \
  if (Cmd.empty())                                                                              \
    GTEST_SKIP() << "formcheck is not installed (run: FORMCHECK_NO_APT=1 " QUENDAL_TOOLS        \
                    "/formcheck/formcheck --install-only, or scripts/setup.sh)";

// An input field and two calculated fields, the sum reading the total's result. With
// SumFirst the sum is created, and so calculated, before the total it reads.
void MakeCalcForm(TPdfDocument& D, bool SumFirst = false) {
  D.Title = u"Formular \u2013 Test";
  D.TextOut(45, 100, u"Einheitspreis \u20AC", pfRegular, 9, 0, false);
  const std::u16string Fmt = u"AFNumber_Format(2, 2, 0, 0, \"\", true);";
  TPdfField& A = D.AddTextField(u"EP_1", 380, 90, 75, 12.5f);
  A.Align = 2;
  A.Background = true;
  A.Format = Fmt;
  A.Keystroke = u"AFNumber_Keystroke(2, 2, 0, 0, \"\", true);";
  auto AddCalc = [&](const char16_t* Name, float Y, const char16_t* Script) {
    TPdfField& F = D.AddTextField(Name, 465, Y, 85, 12.5f);
    F.Align = 2;
    F.ReadOnly = true;
    F.Format = Fmt;
    F.Calc = Script;
  };
  const char16_t* Total = u"event.value = AFMakeNumber(this.getField(\"EP_1\").value) * 2;";
  const char16_t* Sum = u"event.value = AFMakeNumber(this.getField(\"GP_1\").value) + 1;";
  if (SumFirst) AddCalc(u"Summe_1", 110, Sum);
  AddCalc(u"GP_1", 90, Total);
  if (!SumFirst) AddCalc(u"Summe_1", 110, Sum);
}

} // namespace

TEST(Formcheck, ViewerComputesInCalculationOrder) {
  REQUIRE_FORMCHECK(Cmd);
  TTempDir T;
  struct Case {
    bool SumFirst;
    const char* Sum;  // what the viewer shows after one entry
  } Cases[] = {{false, "26,00"}, {true, "1,00"}};  // created first, calculated first
  for (const auto& C : Cases) {
    TPdfDocument D;
    MakeCalcForm(D, C.SumFirst);
    const auto P = T / "calc.pdf";
    D.SaveToFile(Utf8ToUtf16(P.string()));
    std::string Out;
    const int Rc = RunCommand(Cmd + " " + Quote(P) + " --strict --set EP_1=12,5 --expect GP_1=25,00 --expect Summe_1=" +
                                  C.Sum,
                              Out, false);
    EXPECT_EQ(Rc, 0) << Out;
    EXPECT_NE(Out.find("\"errors\": []"), std::string::npos) << Out;
  }
}

TEST(Formcheck, ViewerOpensEveryKindOfFile) {
  REQUIRE_FORMCHECK(Cmd);
  TTempDir T;
  std::int32_t W, H;
  TPdfDocument Empty;
  TPdfDocument Form;
  MakeCalcForm(Form);
  Form.DrawImage(Form.AddImage(ikJpeg, ReadFixture("rgb8x4.jpg"), W, H), 45, 200, 80, 40);
  Form.AddPage();
  TPdfField& F = Form.AddTextField(u"Ort_Datum", 45, 700, 200, 14);
  F.Value = u"Holmtal, 16.12.2026 \u2013 gez.";
  F.Background = true;
  F.FontSize = 10;
  struct Case {
    TPdfDocument* Doc;
    const char* Name;
    const char* Want;
  } Cases[] = {{&Empty, "empty.pdf", ""}, {&Form, "form.pdf", "Ort_Datum"}};
  for (const auto& C : Cases) {
    const auto P = T / C.Name;
    C.Doc->SaveToFile(Utf8ToUtf16(P.string()));
    std::string Out;
    EXPECT_EQ(RunCommand(Cmd + " " + Quote(P) + " --list", Out, false), 0) << C.Name << "\n" << Out;
    EXPECT_NE(Out.find(C.Want), std::string::npos) << Out;
  }
}

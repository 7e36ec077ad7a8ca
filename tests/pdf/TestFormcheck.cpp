// Opens the files in real PDF viewers (pdf.js through the formcheck tool, MuPDF through the
// project's own script) and lets them compute the form.

#include <gtest/gtest.h>

#include "Formcheck.h"
#include "PdfTestUtil.h"
#include "gaeb/GaebCodepage.h"
#include "pdf/PdfWriter.h"

using namespace quendal;
using namespace quendal::test;

namespace {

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

class Formcheck : public testing::TestWithParam<TViewer> {};

TEST_P(Formcheck, ViewerComputesInCalculationOrder) {
  REQUIRE_VIEWER(V, GetParam());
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
    TFormState S = V.Fill(P, {{"EP_1", "12,5"}});
    EXPECT_EQ(S.Rc, 0) << S.Output;
    EXPECT_EQ(S.Fields["GP_1"], "25,00") << S.Output;
    EXPECT_EQ(S.Fields["Summe_1"], C.Sum) << S.Output;
    EXPECT_EQ(S.Alerts + S.Errors, 0u) << S.Output;
  }
}

TEST_P(Formcheck, ViewerOpensEveryKindOfFile) {
  REQUIRE_VIEWER(V, GetParam());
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
  // MuPDF's answer is read from the field's appearance stream, where the dash is the font's
  // WinAnsi code 0x96; pdf.js gives the field's text itself. Both show the dash.
  const std::string Dash = "\u2013";
  struct Case {
    TPdfDocument* Doc;
    const char* Name;
    std::map<std::string, std::string> Want;
  } Cases[] = {{&Empty, "empty.pdf", {}},
               {&Form, "form.pdf",
                {{"EP_1", ""}, {"GP_1", ""}, {"Summe_1", ""}, {"Ort_Datum", "Holmtal, 16.12.2026 " + Dash + " gez."}}}};
  for (const auto& C : Cases) {
    const auto P = T / C.Name;
    C.Doc->SaveToFile(Utf8ToUtf16(P.string()));
    const TFormState S = V.Fill(P);
    EXPECT_EQ(S.Rc, 0) << C.Name << "\n" << S.Output;
    EXPECT_EQ(S.Fields, C.Want) << S.Output;
  }
}

INSTANTIATE_TEST_SUITE_P(Viewers, Formcheck, testing::Values(TViewer::PdfJs, TViewer::MuPdf), ViewerTestName);

// The project's MuPDF script reports what MuPDF refuses, so that a test checking for no alerts
// can fail: MuPDF's number keystroke check refuses an empty entry with an alert and keeps the
// value before it; a field that does not exist or may not be typed into is a failure.
TEST(MuPdfScript, ReportsRefusalsAndFieldsItCannotFill) {
  REQUIRE_VIEWER(V, TViewer::MuPdf);
  TTempDir T;
  TPdfDocument D;
  MakeCalcForm(D);
  const auto P = T / "calc.pdf";
  D.SaveToFile(Utf8ToUtf16(P.string()));
  TFormState S = V.Fill(P, {{"EP_1", "12,5"}, {"EP_1", ""}});
  EXPECT_EQ(S.Rc, 0) << S.Output;
  EXPECT_EQ(S.Alerts, 1u) << S.Output;
  EXPECT_EQ(S.Fields["EP_1"], "12,50") << S.Output;
  EXPECT_EQ(S.Fields["GP_1"], "25,00") << S.Output;
  for (const char* Name : {"EP_9", "GP_1"}) {
    S = V.Fill(P, {{Name, "1"}});
    EXPECT_NE(S.Rc, 0) << Name << "\n" << S.Output;
    EXPECT_TRUE(S.Fields.empty()) << S.Output;
  }
}

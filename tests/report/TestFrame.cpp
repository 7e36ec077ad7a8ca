// The page frame: header texts and captions, footers with the page count, number texts.

#include <gtest/gtest.h>

#include "ReportTestAccess.h"

using namespace quendal;

namespace {

TEST(ReportFrame, NumberAndUnitTexts) {
  TGaebDoc Doc;
  TReport R(Doc, u"a.x83", false);
  EXPECT_EQ(TReportTestAccess::FmtMoney(R, -1234.5), u"-1.234,50");
  EXPECT_EQ(TReportTestAccess::FmtMoney(R, 0), u"0,00");
  EXPECT_EQ(TReportTestAccess::FmtQty(R, 1000), u"1.000,000");
  EXPECT_EQ(UnitText(u"M3"), u"m\u00B3");
  EXPECT_EQ(UnitText(u"m2 "), u"m2 ");
}

} // namespace

// The program itself, started as a user starts it with a GAEB file as its first argument: the
// PDF of the whole report appears next to the file without any dialog and is then handed to the
// open command.

#include <gtest/gtest.h>

#include <QProcess>

#include "AppTestUtil.h"
#include "TestTools.h"

using namespace quendal::test;

TEST(Program, ConvertsItsFirstArgumentWithoutAsking) {
  REQUIRE_TOOLS("qpdf pdftotext");
  TTempDir Tmp;
  const std::string Name = "Neubau Halle & Söhne $1;";
  const QString Bill = CopyFixture(Tmp, "app/priced.p83", Name + ".p83");
  const QString Pdf = QPath(Tmp / (Name + ".pdf"));
  TFakeOpener Opener;  // "PDF nach dem Erstellen öffnen" is ticked

  QProcess Program;
  QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
  Env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  Program.setProcessEnvironment(Env);
  Program.setProcessChannelMode(QProcess::ForwardedChannels);
  Program.start(QStringLiteral(QUENDAL_PROGRAM), {Bill});
  ASSERT_TRUE(Program.waitForStarted(10000));

  // The open command is started once the PDF is complete.
  const auto Calls = Opener.WaitForCalls(1, 30000);
  EXPECT_EQ(Program.state(), QProcess::Running);  // the window stays open
  Program.kill();
  Program.waitForFinished(10000);
  EXPECT_EQ(Calls, std::vector<QStringList>{{Pdf}});
  std::string Out;
  EXPECT_EQ(RunCommand("qpdf --check " + Quote(Tmp / (Name + ".pdf")), Out), 0) << Out;
  // The report names its source by the file's name alone.
  ASSERT_EQ(RunCommand("pdftotext -enc UTF-8 " + Quote(Tmp / (Name + ".pdf")) + " -", Out), 0);
  EXPECT_NE(Out.find("Baustelle einrichten"), std::string::npos) << Out;
  EXPECT_NE(Out.find(Name + ".p83 \u00B7 erstellt am"), std::string::npos) << Out;
  EXPECT_EQ(Out.find(Tmp.Path().string()), std::string::npos);
}

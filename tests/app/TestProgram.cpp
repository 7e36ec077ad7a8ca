// The program itself, started as a user starts it with a GAEB file as its first argument: the
// PDF appears next to the file without any dialog and is then handed to the open command.

#include <gtest/gtest.h>

#include <QProcess>

#include "AppTestUtil.h"
#include "pdf/PdfTestUtil.h"

using namespace quendal::test;

TEST(Program, ConvertsItsFirstArgumentWithoutAsking) {
  REQUIRE_OR_SKIP(HaveTool("qpdf"), "qpdf");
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
}

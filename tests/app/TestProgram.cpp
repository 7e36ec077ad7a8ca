// The program itself, started as a user starts it with a GAEB file as its first argument: the
// PDF of the whole report appears next to the file without any dialog and is then handed to the
// open command; a failure or a warning also reaches standard error, and the script for machines
// without a desktop reports every outcome.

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

// A failure the program shows in its error dialog, and a warning about the PDF it wrote, are also
// written to standard error, where a run without a desktop can read them.
TEST(Program, WritesTheErrorOrWarningItShowsToStandardError) {
  struct {
    const char* Fixture;
    const char* Name;
    std::string Expected;  // "{dir}" is the temporary folder
  } Cases[] = {
      {"pdf/rgba2x2.png", "bild.p83",
       "Fehler: Die Datei konnte nicht gelesen werden:\n\n"
       "Unbekanntes Dateiformat - keine GAEB-2000- oder GAEB-XML-Datei.\n"},
      {"png/bound.p83", "Bilder.p83",
       "Warnung: PDF erstellt: {dir}/Bilder.pdf\n\n"
       "2 Grafiken konnten nicht dargestellt werden und stehen im PDF als \u201E[Grafik nicht "
       "darstellbar]\u201C: Position 0002 (Seite 1), Position 0003 (Seite 1).\n"},
      // Every place, however many; the message box shows the first ten.
      {"png/lost-12.p83", "Bilder.p83",
       "Warnung: PDF erstellt: {dir}/Bilder.pdf\n\n"
       "12 Grafiken konnten nicht dargestellt werden und stehen im PDF als \u201E[Grafik nicht "
       "darstellbar]\u201C: Position 0001 (Seite 1), Position 0002 (Seite 1), Position 0003 (Seite 1), "
       "Position 0004 (Seite 1), Position 0005 (Seite 1), Position 0006 (Seite 1), Position 0007 (Seite 1), "
       "Position 0008 (Seite 1), Position 0009 (Seite 2), Position 0010 (Seite 2), Position 0011 (Seite 2), "
       "Position 0012 (Seite 2).\n"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    TTempDir Tmp;
    const QString Bill = CopyFixture(Tmp, C.Fixture, C.Name);
    QProcess Program;
    QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
    Env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    Program.setProcessEnvironment(Env);
    Program.start(QStringLiteral(QUENDAL_PROGRAM), {Bill});
    ASSERT_TRUE(Program.waitForStarted(10000));
    std::string Text = C.Expected;
    for (std::size_t At; (At = Text.find("{dir}")) != std::string::npos;)
      Text.replace(At, 5, Tmp.Path().string());
    const QByteArray Expected = QByteArray::fromStdString(Text);
    QByteArray Err;
    for (int Wait = 0; Wait < 300 && !Err.contains(Expected); ++Wait) {
      Program.waitForReadyRead(100);
      Err += Program.readAllStandardError();
    }
    EXPECT_EQ(Program.state(), QProcess::Running);  // the dialog waits for the user
    Program.kill();
    Program.waitForFinished(10000);
    EXPECT_TRUE(Err.contains(Expected)) << Err.toStdString();
  }
}

// The script for machines without a desktop, on a virtual display: it prints where the PDF is, or
// the program's own message and ends with an error.
TEST(Program, HeadlessRunSaysWhatCameOfIt) {
  REQUIRE_TOOLS("Xvfb xwininfo");
  const std::filesystem::path Script =
      std::filesystem::path(QUENDAL_TEST_DATA).parent_path().parent_path() / "scripts" / "headless.sh";
  const std::filesystem::path Build = std::filesystem::path(QUENDAL_PROGRAM).parent_path().parent_path();
  TTempDir Tmp;
  struct {
    const char* Fixture;
    const char* Name;
    int Status;
    std::string Output;  // all of it; "{dir}" is the temporary folder
    const char* Pdf;     // the PDF written, or nullptr
  } Cases[] = {
      {"app/priced.p83", "priced.p83", 0,
       "PDF written: {dir}/priced.pdf\n"
       "Quendal's window needs a desktop; without one it converted the file on a virtual display and was "
       "ended.\n",
       "priced.pdf"},
      {"pdf/rgba2x2.png", "bild.p83", 1,
       "Quendal could not convert {dir}/bild.p83; no PDF was written. Its message:\n"
       "Die Datei konnte nicht gelesen werden:\n\n"
       "Unbekanntes Dateiformat - keine GAEB-2000- oder GAEB-XML-Datei.\n",
       nullptr},
      {"png/bound.p83", "Bilder.p83", 0,
       "Quendal wrote the PDF with a warning:\n"
       "PDF erstellt: {dir}/Bilder.pdf\n\n"
       "2 Grafiken konnten nicht dargestellt werden und stehen im PDF als \u201E[Grafik nicht "
       "darstellbar]\u201C: Position 0002 (Seite 1), Position 0003 (Seite 1).\n"
       "PDF written: {dir}/Bilder.pdf\n"
       "Quendal's window needs a desktop; without one it converted the file on a virtual display and was "
       "ended.\n",
       "Bilder.pdf"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    const QString Bill = CopyFixture(Tmp, C.Fixture, C.Name);
    std::string Out;
    EXPECT_EQ(RunCommand("bash " + Quote(Script) + " --build " + Quote(Build) + " " + Quote(Bill.toStdString()), Out),
              C.Status);
    std::string Expected = C.Output;
    for (std::size_t At; (At = Expected.find("{dir}")) != std::string::npos;)
      Expected.replace(At, 5, Tmp.Path().string());
    EXPECT_EQ(Out, Expected);
    if (C.Pdf) {
      EXPECT_EQ(ReadAll(Tmp / C.Pdf).rfind("%PDF-", 0), 0u);
    }
  }
}

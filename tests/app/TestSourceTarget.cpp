// The window never writes a PDF over the bill it was made from, however the bill came in: a
// GAEB file named like a PDF on the command line or dropped, or the save dialog answered with
// the bill itself or a link to it. The user reads why, as for any failed export. And the
// program survives a file size limit, so that an oversized PDF ends in the German message.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <csignal>
#include <filesystem>
#include <fstream>

#include "AppTestUtil.h"
#include "app/MainWindow.h"

using namespace quendal;
using namespace quendal::test;

namespace {

// A dropped file, as the desktop delivers it.
void DropFile(QWidget* W, const QString& File) {
  QMimeData Data;
  Data.setUrls({QUrl::fromLocalFile(File)});
  const QPoint At(340, 300);
  QDragEnterEvent Enter(At, Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(W, &Enter);
  QDropEvent Drop(At, Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(W, &Drop);
}

// The signals the process ignores, from the kernel's view of it; 0 when it has ended.
unsigned long long IgnoredSignals(qint64 Pid) {
  std::ifstream In("/proc/" + std::to_string(Pid) + "/status");
  for (std::string Line; std::getline(In, Line);)
    if (Line.rfind("SigIgn:", 0) == 0) return std::stoull(Line.substr(7), nullptr, 16);
  return 0;
}

} // namespace

TEST(SourceAsTarget, WindowShowsTheRefusalAndKeepsTheBill) {
  enum THow { hArgument, hDrop, hSaveAsBill, hSaveAsLink };
  const struct {
    const char* What;
    THow How;
    const char* Name;  // the bill's name in the folder
  } Cases[] = {
      {"GAEB file named .pdf on the command line", hArgument, "angebot.pdf"},
      {"GAEB file named .pdf dropped", hDrop, "angebot.pdf"},
      {"save dialog answered with the bill", hSaveAsBill, "angebot.p83"},
      {"save dialog answered with a link to the bill", hSaveAsLink, "angebot.p83"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.What);
    TTempDir T;
    const QString Bill = CopyFixture(T, "app/priced.p83", C.Name);
    std::filesystem::create_symlink(C.Name, T / "verweis.pdf");
    const std::string Bytes = ReadAll(T / C.Name);
    TFakeDesktop D;
    QString Target = Bill;
    if (C.How == hArgument) D.Args = {Bill};
    if (C.How == hSaveAsBill) D.SaveAnswer = Bill;
    if (C.How == hSaveAsLink) D.SaveAnswer = Target = QPath(T / "verweis.pdf");
    TFrmMain F(D);
    if (C.How != hArgument) F.tmrStart->stop();
    F.show();
    if (C.How == hArgument) {
      ASSERT_TRUE(QTest::qWaitFor([&] { return !F.tmrStart->isActive(); }, 5000));
    } else if (C.How == hDrop) {
      DropFile(&F, Bill);
    } else {
      D.OpenAnswer = Bill;
      QTest::mouseClick(F.btnOpen, Qt::LeftButton);
      EXPECT_EQ(D.SaveAsked.size(), 1u);
    }
    const QString Msg = QStringLiteral("Die PDF-Datei \u201E") + Target +
                        QStringLiteral("\u201C ist die GAEB-Datei, aus der sie erzeugt wird, und wird "
                                       "nicht überschrieben. Bitte wählen Sie einen anderen Namen "
                                       "für die PDF-Datei.");
    // The status line shows as much of it as fits; the dialog shows all of it.
    EXPECT_EQ(F.lblStatus->text(),
              F.lblStatus->fontMetrics().elidedText(QStringLiteral("Fehler bei der PDF-Erzeugung: ") + Msg,
                                                    Qt::ElideRight, F.lblStatus->contentsRect().width()));
    EXPECT_EQ(D.Errors, QStringList{QStringLiteral("Fehler bei der PDF-Erzeugung:\n\n") + Msg});
    EXPECT_FALSE(F.btnPdf->isEnabled());
    EXPECT_TRUE(D.Opened.empty());
    EXPECT_EQ(ReadAll(T / C.Name), Bytes);
    EXPECT_TRUE(std::filesystem::is_symlink(T / "verweis.pdf"));
  }
}

// A write beyond the file size limit must fail with EFBIG, not end the program: it ignores
// the signal the kernel sends then.
TEST(SourceAsTarget, ProgramIgnoresTheFileSizeSignal) {
  QProcess Program;
  QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
  Env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  Program.setProcessEnvironment(Env);
  Program.start(QStringLiteral(QUENDAL_PROGRAM), {});
  ASSERT_TRUE(Program.waitForStarted(10000));
  const unsigned long long Bit = 1ull << (SIGXFSZ - 1);
  const bool Ignored = QTest::qWaitFor([&] { return (IgnoredSignals(Program.processId()) & Bit) != 0; }, 10000);
  EXPECT_EQ(Program.state(), QProcess::Running);
  Program.kill();
  Program.waitForFinished(10000);
  EXPECT_TRUE(Ignored);
}

// The real main window on Qt's offscreen platform: its controls after construction, every way
// a processing run ends, labels given outside text, drag and drop, the start timer, the
// buttons and the links. The desktop (dialogs, open command) is answered by TFakeDesktop.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QDir>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <set>

#include "AppTestUtil.h"
#include "TestTools.h"
#include "app/MainWindow.h"
#include "app/MakerData.h"

using namespace quendal;
using namespace quendal::test;

namespace {

constexpr QRgb Green = 0xFF529F35;
constexpr QRgb Red = 0xFFFF0000;
constexpr QRgb Grey = 0xFF6B6B6B;
constexpr QRgb Black = 0xFF000000;
const QString Dash = QStringLiteral("\u2013");

const QString PricedSummary = QStringLiteral(
    "Projekt: Neubau Halle Nord (PRJ-7)\n"
    "LV: LV 1 \u2013 Rohbau\n"
    "Format: GAEB 2000, DA 84 \u2013 Angebotsabgabe\n"
    "3 Positionen in 3 Bereichen  \u00B7  Gesamtsumme netto: 1.236.790,09 EUR (enthält Preise \u2013 ohne "
    "Eingabefelder)");
const QString UnpricedSummary = QStringLiteral(
    "Projekt: Sanierung Schule (S-12)\n"
    "LV: LV 2 \u2013 Fenster\n"
    "Format: GAEB DA XML 3.2, DA 83 \u2013 Angebotsaufforderung\n"
    "2 Positionen in 1 Bereichen");
const QString OpenHint = QStringLiteral(
    "Keine Datei ausgewählt. Über \u201EGAEB-Datei öffnen \u2026\u201C oder per Drag & Drop starten.");

QRgb TextColor(const QWidget* W) { return W->palette().color(QPalette::WindowText).rgba(); }

// How wide the label's text is on screen: from its left edge to the last column with ink.
int InkWidth(QLabel* Label) {
  const QImage Img = Label->grab().toImage();
  const QRgb Paper = Img.pixel(0, 0);
  int Right = 0;
  for (int Y = 0; Y < Img.height(); ++Y)
    for (int X = Right; X < Img.width(); ++X)
      if (Img.pixel(X, Y) != Paper) Right = X + 1;
  return Right;
}

// Whether some pixel of the widget on screen has exactly this colour (the stems of the glyphs
// are drawn in the text colour itself).
bool ShowsColor(QWidget* W, QRgb Color) {
  const QImage Img = W->grab().toImage().convertToFormat(QImage::Format_ARGB32);
  for (int Y = 0; Y < Img.height(); ++Y)
    for (int X = 0; X < Img.width(); ++X)
      if (Img.pixel(X, Y) == Color) return true;
  return false;
}

// The label shows each line of Full as far as it fits: a line that fits as it is, a longer one
// cut with an ellipsis, as late as the label's width allows. No line wraps, and every line is
// on screen.
void ExpectCut(QLabel* Label, const QString& Full) {
  const QFontMetrics Metrics = Label->fontMetrics();
  const int Width = Label->contentsRect().width();
  const QStringList Lines = Full.split(u'\n'), Shown = Label->text().split(u'\n');
  ASSERT_EQ(Shown.size(), Lines.size()) << Label->text().toStdString();
  EXPECT_FALSE(Label->wordWrap());
  EXPECT_LE(Metrics.lineSpacing() * Lines.size(), Label->contentsRect().height());
  for (qsizetype I = 0; I < Lines.size(); ++I) {
    SCOPED_TRACE(Lines[I].toStdString());
    EXPECT_LE(Metrics.horizontalAdvance(Shown[I]), Width);
    if (Metrics.horizontalAdvance(Lines[I]) <= Width) {
      EXPECT_EQ(Shown[I], Lines[I]);
      continue;
    }
    ASSERT_TRUE(Shown[I].endsWith(QChar(0x2026))) << Shown[I].toStdString();
    const QString Kept = Shown[I].chopped(1);
    EXPECT_TRUE(Lines[I].startsWith(Kept));
    EXPECT_GE(Metrics.horizontalAdvance(Lines[I].left(Kept.size() + 1) + QChar(0x2026)), Width);
  }
  EXPECT_LE(InkWidth(Label), Width);
}

QLabel* LabelWithText(QWidget* W, const QString& Text) {
  QLabel* Found = nullptr;
  for (QLabel* L : W->findChildren<QLabel*>())
    if (L->text() == Text) {
      EXPECT_EQ(Found, nullptr) << "two labels read " << Text.toStdString();
      Found = L;
    }
  return Found;
}

std::set<std::string> Entries(const std::filesystem::path& Dir) {
  std::set<std::string> Names;
  for (const auto& E : std::filesystem::recursive_directory_iterator(Dir))
    Names.insert(std::filesystem::relative(E.path(), Dir).string());
  return Names;
}

void SendDrag(QWidget* W, const QMimeData& Data, bool& EnterAccepted, bool& MoveAccepted, bool& DropAccepted) {
  const QPoint At(340, 300);
  QDragEnterEvent Enter(At, Qt::CopyAction | Qt::MoveAction, &Data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(W, &Enter);
  EnterAccepted = Enter.isAccepted() && Enter.dropAction() == Qt::CopyAction;
  QDragMoveEvent Move(At, Qt::CopyAction | Qt::MoveAction, &Data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(W, &Move);
  MoveAccepted = Move.isAccepted() && Move.dropAction() == Qt::CopyAction;
  QDropEvent Drop(At, Qt::CopyAction | Qt::MoveAction, &Data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(W, &Drop);
  DropAccepted = Drop.isAccepted();
}

// A dropped file, as the desktop delivers it.
void DropFiles(QWidget* W, const QStringList& Files) {
  QMimeData Data;
  QList<QUrl> Urls;
  for (const QString& F : Files) Urls << QUrl::fromLocalFile(F);
  Data.setUrls(Urls);
  bool Enter, Move, Drop;
  SendDrag(W, Data, Enter, Move, Drop);
  EXPECT_TRUE(Enter && Move && Drop);
}

// A shown window with its start timer stopped, and a fresh temporary folder.
class Window : public ::testing::Test {
protected:
  void SetUp() override {
    W = std::make_unique<TFrmMain>(Desk);
    W->tmrStart->stop();
    W->show();
  }
  QString Dir() const { return QPath(Tmp.Path()); }
  QString Copy(const std::string& Fixture, const std::string& Name) { return CopyFixture(Tmp, Fixture, Name); }

  TTempDir Tmp;
  TFakeDesktop Desk;
  std::unique_ptr<TFrmMain> W;
};

} // namespace

TEST_F(Window, ControlsAfterConstruction) {
  EXPECT_EQ(W->windowTitle(), QStringLiteral("Quendal \u2013 GAEB nach PDF  \u00B7  Velmor IT Holmtal GmbH"));
  EXPECT_EQ(W->size(), QSize(680, 520));
  EXPECT_EQ(W->minimumSize(), QSize(680, 520));
  EXPECT_EQ(W->maximumSize(), QSize(680, 520));
  const Qt::WindowFlags Flags = W->windowFlags();
  EXPECT_TRUE(Flags & Qt::WindowMinimizeButtonHint);
  EXPECT_TRUE(Flags & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(Flags & Qt::WindowMaximizeButtonHint);
  // Centred on the screen, give or take the frame that the platform adds when it shows the window.
  const QPoint Off = W->geometry().center() - W->screen()->availableGeometry().center();
  const QPoint Frame = W->geometry().topLeft() - W->frameGeometry().topLeft();
  EXPECT_LE(std::abs(Off.x()), Frame.x() + 1) << Off.x();
  EXPECT_LE(std::abs(Off.y()), Frame.y() + 1) << Off.y();
  EXPECT_TRUE(W->acceptDrops());

  const QString Street = QString::fromStdU16String(MakerStreet), Town = QString::fromStdU16String(MakerTown);
  const QString Mail = QString::fromStdU16String(MakerMail), Web = QString::fromStdU16String(MakerWeb);
  const QString Phone = QString::fromStdU16String(MakerPhone);
  const QString Footer = QStringLiteral("\u00A9 ") + QString::number(QDate::currentDate().year()) +
                         QStringLiteral(" Velmor IT Holmtal GmbH  \u00B7  ") + Street +
                         QStringLiteral("  \u00B7  ") + Town + QStringLiteral("  \u00B7  ") + Web;
  // The web link keeps its place at 400 when the mail address leaves room, else follows it.
  const QLabel* MailLink = LabelWithText(W.get(), Mail);
  ASSERT_NE(MailLink, nullptr);
  const int MailEnd = MailLink->x() + MailLink->sizeHint().width();
  const int WebX = MailEnd + 12 <= 400 ? 400 : MailEnd + 12;
  enum TIn { inWindow, inHeader, inFooter };
  struct TRow {
    QLabel* Label;  // or found by its text
    QString Text;
    TIn In;
    QRect Rect;  // an empty size: sized to its text
    int Size;
    bool Bold, Underline, Wrap;
    QRgb Color;
  } Rows[] = {
      {nullptr, QStringLiteral("Velmor IT Holmtal GmbH"), inHeader, {262, 16, 0, 0}, 17, true, false, false,
       0xFF8C8F8B},
      {nullptr, Street + QStringLiteral("  \u00B7  ") + Town, inHeader, {262, 46, 0, 0}, 12, false, false, false,
       Grey},
      {nullptr, Phone, inHeader, {262, 66, 0, 0}, 12, false, false, false, Grey},
      {nullptr, Mail, inHeader, {262, 88, 0, 0}, 12, false, true, false, Green},
      {nullptr, Web, inHeader, {WebX, 88, 0, 0}, 12, false, true, false, Green},
      {nullptr, Footer, inFooter, {0, 0, 680, 28}, 11, false, false, false, Grey},
      {nullptr, QStringLiteral("GAEB-Datei in PDF umwandeln"), inWindow, {24, 150, 0, 0}, 18, true, false, false,
       Black},
      {nullptr,
       QStringLiteral("Unterstützt GAEB 2000 (P81\u2013P86) und GAEB DA XML (X81\u2013X86). "
                      "Wählen Sie eine Datei aus oder ziehen Sie sie in dieses Fenster."),
       inWindow, {24, 180, 630, 36}, 12, false, false, true, Grey},
      {nullptr, QStringLiteral("Datei"), inWindow, {24, 284, 0, 0}, 12, true, false, false, Black},
      {W->lblFile, Dash, inWindow, {100, 284, 556, 20}, 12, false, false, false, Black},
      {nullptr, QStringLiteral("Inhalt"), inWindow, {24, 308, 0, 0}, 12, true, false, false, Black},
      {W->lblInfo, Dash, inWindow, {100, 308, 556, 84}, 12, false, false, false, Black},
      {W->lblStatus, QStringLiteral("Bereit."), inWindow, {24, 446, 632, 20}, 12, false, false, false, Grey},
  };
  const QRect Bands[] = {{0, 0, 680, 128}, {0, 0, 680, 128}, {0, 492, 680, 28}};
  for (const TRow& R : Rows) {
    SCOPED_TRACE(R.Text.toStdString());
    QLabel* L = R.Label ? R.Label : LabelWithText(W.get(), R.Text);
    ASSERT_NE(L, nullptr);
    EXPECT_EQ(L->text(), R.Text);
    EXPECT_EQ(L->textFormat(), Qt::PlainText);
    if (R.In == inWindow) {
      EXPECT_EQ(L->parentWidget(), W.get());
    } else {
      EXPECT_EQ(L->parentWidget()->geometry(), Bands[R.In]);
    }
    EXPECT_EQ(L->pos(), R.Rect.topLeft());
    EXPECT_EQ(L->size(), R.Rect.isEmpty() ? L->sizeHint() : R.Rect.size());
    EXPECT_EQ(L->font().pixelSize(), R.Size);
    EXPECT_EQ(L->font().bold(), R.Bold);
    EXPECT_EQ(L->font().underline(), R.Underline);
    EXPECT_EQ(L->wordWrap(), R.Wrap);
    EXPECT_EQ(TextColor(L), R.Color);
    // Only the two links take the mouse.
    EXPECT_EQ(L->testAttribute(Qt::WA_TransparentForMouseEvents), !R.Underline);
    if (R.Underline) {
      EXPECT_EQ(L->cursor().shape(), Qt::PointingHandCursor);
    }
  }
  EXPECT_EQ(LabelWithText(W.get(), Footer)->alignment(), Qt::AlignCenter);
  EXPECT_EQ(W->lblInfo->alignment(), Qt::AlignLeft | Qt::AlignTop);

  struct {
    QPushButton* Button;
    QString Text;
    QRect Rect;
    bool Enabled, Default;
  } Buttons[] = {{W->btnOpen, QStringLiteral("GAEB-Datei öffnen \u2026"), {24, 226, 200, 34}, true, true},
                 {W->btnPdf, QStringLiteral("PDF öffnen"), {24, 402, 150, 30}, false, false},
                 {W->btnFolder, QStringLiteral("Ordner anzeigen"), {184, 402, 150, 30}, false, false}};
  for (const auto& B : Buttons) {
    SCOPED_TRACE(B.Text.toStdString());
    EXPECT_EQ(B.Button->text(), B.Text);
    EXPECT_EQ(B.Button->geometry(), B.Rect);
    EXPECT_EQ(B.Button->isEnabled(), B.Enabled);
    EXPECT_EQ(B.Button->isDefault(), B.Default);
  }
  struct {
    QCheckBox* Box;
    QString Text;
    QRect Rect;
  } Boxes[] = {
      {W->chkFormular, QStringLiteral("Ausfüllbares PDF (EP eintragen, Summen rechnen automatisch)"),
       {244, 222, 420, 20}},
      {W->chkOpenAfter, QStringLiteral("PDF nach dem Erstellen öffnen"), {244, 244, 420, 20}}};
  for (const auto& B : Boxes) {
    EXPECT_EQ(B.Box->text(), B.Text);
    EXPECT_EQ(B.Box->geometry(), B.Rect);
    EXPECT_TRUE(B.Box->isChecked());
  }

  // The logo fills the height of its area, keeping its proportions and its transparency.
  EXPECT_EQ(W->imgLogo->geometry(), QRect(18, 12, 200, 104));
  EXPECT_EQ(W->imgLogo->parentWidget()->geometry(), QRect(0, 0, 680, 128));
  const QPixmap Logo = W->imgLogo->pixmap();
  ASSERT_FALSE(Logo.isNull());
  EXPECT_EQ(Logo.deviceIndependentSize().toSize(), QSize(196, 104));
  EXPECT_TRUE(Logo.hasAlphaChannel());

  // The bands and the background as painted: header, accent bar, content area, footer.
  const QImage Shot = W->grab().toImage();
  struct {
    int Y;
    QRgb Color;
  } Fills[] = {{0, 0xFFFFFFFF}, {127, 0xFFFFFFFF}, {128, Green}, {130, Green}, {131, 0xFFF7F7F7},
               {491, 0xFFF7F7F7}, {492, 0xFFFFFFFF}, {519, 0xFFFFFFFF}};
  for (const auto& F : Fills) EXPECT_EQ(Shot.pixel(676, F.Y), F.Color) << "y " << F.Y;
  EXPECT_TRUE(ShowsColor(W->lblStatus, Grey));

  // A new window's timer is armed for one shot after 300 ms.
  TFakeDesktop Other;
  TFrmMain Fresh(Other);
  EXPECT_TRUE(Fresh.tmrStart->isActive());
  EXPECT_EQ(Fresh.tmrStart->interval(), 300);
  Fresh.tmrStart->stop();
}

// Every way a run ends: status text and colour, error dialog, buttons, summary, and which
// files are there afterwards.
TEST(WindowRuns, EveryOutcome) {
  enum THow { hDrop, hDialog };
  struct TRun {
    const char* What;
    const char* Fixture;  // under tests/data
    const char* Name;     // the copy in the temporary folder
    THow How;
    const char* SaveAs;   // the save dialog's answer in that folder; nullptr: cancelled
    const char* Folder;   // a folder made there before the run
    bool Locked;          // the temporary folder may not be written to in the run
    QString Status;       // "{dir}" is the temporary folder
    bool Ok;
    QString Error;  // the error dialog's text; empty: none
    bool Buttons;
    QString Summary;  // in full; the label shows each line as far as it fits
    const char* Pdf;  // the one new file afterwards; nullptr: none
  };
  const QString ReadError = QStringLiteral("Die Datei konnte nicht gelesen werden:\n\n");
  const QString Gaeb90 = QStringLiteral("GAEB 90 (D8x, Festformat) wird derzeit nicht unterstützt.");
  const QString Unknown = QStringLiteral("Unbekanntes Dateiformat - keine GAEB-2000- oder GAEB-XML-Datei.");
  const QString CreateStatus = QStringLiteral(
      "PDF konnte nicht geschrieben werden \u2013 ist die Datei noch in einem anderen Programm geöffnet?");
  const QString CreateError = QStringLiteral(
      "Die PDF-Datei konnte nicht geschrieben werden:\n{dir}/%1\n\n"
      "Bitte schließen Sie die Datei im PDF-Programm und versuchen Sie es erneut.");
  const QString SaveElsewhere = QStringLiteral(
      " Bitte wählen Sie über \u201EGAEB-Datei öffnen \u2026\u201C einen anderen Ordner zum Speichern.");
  const std::string LongName = std::string(300, 'a') + ".pdf";
  const QString OtherName = QStringLiteral(
      " Bitte wählen Sie über \u201EGAEB-Datei öffnen \u2026\u201C einen anderen Namen oder Ordner zum Speichern.");
  const QString NoFolderStatus =
      QStringLiteral("PDF konnte nicht geschrieben werden \u2013 der Ordner \u201E{dir}%1\u201C existiert nicht.");
  const QString NoFolderError = QStringLiteral(
                                    "Die PDF-Datei konnte nicht geschrieben werden:\n{dir}/%1\n\n"
                                    "Der Ordner \u201E{dir}%2\u201C existiert nicht.") +
                                SaveElsewhere;
  const QString NoAccessStatus = QStringLiteral(
      "PDF konnte nicht geschrieben werden \u2013 keine Schreibberechtigung für den Ordner \u201E{dir}\u201C.");
  const QString NoAccessError =
      QStringLiteral("Die PDF-Datei konnte nicht geschrieben werden:\n{dir}/%1\n\n"
                     "In den Ordner \u201E{dir}\u201C darf nicht geschrieben werden (keine Schreibberechtigung "
                     "oder schreibgeschütztes Laufwerk).") +
      SaveElsewhere;
  const QString Done = QStringLiteral("PDF erstellt: %1  \u2013  Ordner: {dir}");
  // The run that may not write is the last one, as a machine that cannot check it ends the test.
  const TRun Runs[] = {
      {"priced bill through both dialogs", "app/priced.p83", "priced.p83", hDialog, "priced.pdf", nullptr, false,
       Done.arg("priced.pdf"), true, "", true, PricedSummary, "priced.pdf"},
      {"unpriced bill dropped", "app/unpriced.x83", "unpriced.x83", hDrop, nullptr, nullptr, false,
       Done.arg("unpriced.pdf"), true, "", true, UnpricedSummary, "unpriced.pdf"},
      {"GAEB 90 refused", "detect/gaeb90.d83", "alt.d83", hDrop, nullptr, nullptr, false,
       QStringLiteral("Fehler beim Lesen: ") + Gaeb90, false, ReadError + Gaeb90, false, Dash, nullptr},
      {"no GAEB file", "pdf/rgba2x2.png", "bild.png", hDialog, "bild.pdf", nullptr, false,
       QStringLiteral("Fehler beim Lesen: ") + Unknown, false, ReadError + Unknown, false, Dash, nullptr},
      {"save dialog cancelled", "app/priced.p83", "priced.p83", hDialog, nullptr, nullptr, false,
       QStringLiteral("Speichern abgebrochen."), false, "", false, PricedSummary, nullptr},
      {"saved under a name without extension", "app/priced.p83", "priced.p83", hDialog, "Angebot", nullptr, false,
       Done.arg("Angebot.pdf"), true, "", true, PricedSummary, "Angebot.pdf"},
      {"saved under another extension", "app/priced.p83", "priced.p83", hDialog, "Angebot.txt", nullptr, false,
       Done.arg("Angebot.txt"), true, "", true, PricedSummary, "Angebot.txt"},
      {"PDF in a folder that does not exist", "app/priced.p83", "priced.p83", hDialog, "fehlt/Angebot.pdf",
       nullptr, false, NoFolderStatus.arg("/fehlt"), false, NoFolderError.arg("fehlt/Angebot.pdf", "/fehlt"),
       false, PricedSummary, nullptr},
      {"PDF below a file", "app/priced.p83", "priced.p83", hDialog, "priced.p83/Angebot.pdf", nullptr, false,
       NoFolderStatus.arg("/priced.p83"), false, NoFolderError.arg("priced.p83/Angebot.pdf", "/priced.p83"),
       false, PricedSummary, nullptr},
      {"PDF name taken by a folder", "app/priced.p83", "priced.p83", hDrop, nullptr, "priced.pdf", false,
       QStringLiteral("PDF konnte nicht geschrieben werden \u2013 \u201Epriced.pdf\u201C ist keine gewöhnliche "
                      "Datei."),
       false,
       QStringLiteral("Die PDF-Datei konnte nicht geschrieben werden:\n{dir}/priced.pdf\n\nDer Pfad ist ein "
                      "Ordner.") +
           OtherName,
       false, PricedSummary, nullptr},
      {"PDF name too long for the file system", "app/priced.p83", "priced.p83", hDialog, LongName.c_str(), nullptr,
       false, CreateStatus, false, CreateError.arg(QString::fromStdString(LongName)), false, PricedSummary,
       nullptr},
      {"bill in a folder that may not be written to", "app/priced.p83", "priced.p83", hDrop, nullptr, nullptr,
       true, NoAccessStatus, false, NoAccessError.arg("priced.pdf"), false, PricedSummary, nullptr},
  };
  for (const TRun& R : Runs) {
    SCOPED_TRACE(R.What);
    TTempDir T;
    TFakeDesktop D;
    TFrmMain F(D);
    F.tmrStart->stop();
    F.show();
    const QString Source = CopyFixture(T, R.Fixture, R.Name);
    if (R.Folder) std::filesystem::create_directory(T / R.Folder);
    const std::set<std::string> Before = Entries(T.Path());
    const QString Dir = QPath(T.Path());
    {
      using std::filesystem::perms;
      // Readable by every user, writable by none.
      if (R.Locked) std::filesystem::permissions(T.Path(), perms::owner_read | perms::owner_exec |
                                                                perms::group_read | perms::group_exec |
                                                                perms::others_read | perms::others_exec);
      std::optional<TOtherUser> Other;
      if (R.Locked) {
        Other.emplace();
        if (!Other->Holds()) {
          Other.reset();
          std::filesystem::permissions(T.Path(), perms::owner_all);
          const char* Why = "file access as a user other than root is not possible here";
          if (InCI()) FAIL() << Why;
          GTEST_SKIP() << Why;
        }
      }
      if (R.How == hDialog) {
        D.OpenAnswer = Source;
        if (R.SaveAs) D.SaveAnswer = Dir + "/" + R.SaveAs;
        QTest::mouseClick(F.btnOpen, Qt::LeftButton);
        EXPECT_EQ(D.OpenAsked.size(), 1u);
      } else {
        DropFiles(&F, {Source});
        EXPECT_TRUE(D.OpenAsked.empty());
        EXPECT_TRUE(D.SaveAsked.empty());
      }
    }
    if (R.Locked) std::filesystem::permissions(T.Path(), std::filesystem::perms::owner_all);
    QString Status = R.Status, Error = R.Error;
    Status.replace("{dir}", Dir);
    Error.replace("{dir}", Dir);
    ExpectCut(F.lblStatus, Status);
    EXPECT_EQ(TextColor(F.lblStatus), R.Ok ? Green : Red);
    EXPECT_TRUE(ShowsColor(F.lblStatus, R.Ok ? Green : Red));
    EXPECT_EQ(D.Errors, Error.isEmpty() ? QStringList() : QStringList{Error});
    EXPECT_TRUE(D.Warnings.isEmpty());
    EXPECT_EQ(F.btnPdf->isEnabled(), R.Buttons);
    EXPECT_EQ(F.btnFolder->isEnabled(), R.Buttons);
    ExpectCut(F.lblInfo, R.Summary);
    EXPECT_EQ(F.lblFile->text(), Source);
    std::set<std::string> New;
    for (const std::string& E : Entries(T.Path()))
      if (!Before.count(E)) New.insert(E);
    EXPECT_EQ(New, R.Pdf ? std::set<std::string>{R.Pdf} : std::set<std::string>{});
    if (R.Pdf) {
      EXPECT_EQ(ReadAll(T / R.Pdf).rfind("%PDF-", 0), 0u);
      // "PDF nach dem Erstellen öffnen" is ticked.
      EXPECT_EQ(D.Opened, (std::vector<std::pair<QString, bool>>{{Dir + "/" + R.Pdf, false}}));
    } else {
      EXPECT_TRUE(D.Opened.empty());
    }
  }
}

// What stands at a name, as a shared folder or an odd file has it: a pipe named like the PDF or
// dropped as the bill, another user's write-protected PDF or planted link in a folder that
// everyone may write to, a bill that a new version replaced after loading. Each run ends at
// once, in red, with a dialog that says what is there and what to do, and nothing is written
// anywhere. An alarm bounds the test: a pipe that kept a run waiting ends it as a failure.
TEST(WindowRuns, OddNamesAndSharedFoldersSayWhy) {
  if (::geteuid() != 0) {
    const char* Why = "files of other users need root";
    if (InCI()) FAIL() << Why;
    GTEST_SKIP() << Why;
  }
  constexpr uid_t Planter = 4242;  // a user other than root and "nobody"
  // A desktop whose save dialog lets something happen to the files while it is open.
  struct TDesktop : TFakeDesktop {
    std::function<void()> WhileAsked;
    bool AskSaveFile(QWidget* W, const TFileDialogRequest& Request, QString& FileName) override {
      if (WhileAsked) WhileAsked();
      return TFakeDesktop::AskSaveFile(W, Request, FileName);
    }
  };
  const QString Head = QStringLiteral("Die PDF-Datei konnte nicht geschrieben werden:\n{dir}/priced.pdf\n\n");
  const QString OtherName = QStringLiteral(
      " Bitte wählen Sie über \u201EGAEB-Datei öffnen \u2026\u201C einen anderen Namen oder Ordner zum Speichern.");
  const QString Lead = QStringLiteral("PDF konnte nicht geschrieben werden \u2013 ");
  const QString Pipe = QStringLiteral("Sie ist keine gewöhnliche Datei, sondern eine Pipe (FIFO).");
  const QString PipeBill =
      QStringLiteral("Die Datei \u201E{dir}/pipe.p83\u201C kann nicht gelesen werden: ") + Pipe;
  const QString OwnBill = QStringLiteral(
      "Die PDF-Datei \u201E{dir}/priced.p83\u201C ist die GAEB-Datei, aus der sie erzeugt wird, und wird "
      "nicht überschrieben. Bitte wählen Sie einen anderen Namen für die PDF-Datei.");
  namespace fs = std::filesystem;
  const struct {
    const char* What;
    const char* Dropped;  // the file dropped; nullptr: priced.p83 through both dialogs
    bool Shared;          // the folder may be written by everyone and has the sticky bit
    bool AsOther;         // the run's file access is that of a user other than root
    std::function<void(const fs::path&)> Make;
    QString Status, Error;
  } Runs[] = {
      {"a pipe named like the PDF", "priced.p83", false, false,
       [](const fs::path& T) { ASSERT_EQ(::mkfifo((T / "priced.pdf").c_str(), 0666), 0); },
       Lead + QStringLiteral("\u201Epriced.pdf\u201C ist keine gewöhnliche Datei."), Head + Pipe + OtherName},
      {"a pipe dropped as the bill", "pipe.p83", false, false,
       [](const fs::path& T) { ASSERT_EQ(::mkfifo((T / "pipe.p83").c_str(), 0666), 0); },
       QStringLiteral("Fehler beim Lesen: ") + PipeBill,
       QStringLiteral("Die Datei konnte nicht gelesen werden:\n\n") + PipeBill},
      {"another user's write-protected PDF in a shared folder", "priced.p83", true, true,
       [&](const fs::path& T) {
         std::ofstream(T / "priced.pdf") << "%PDF-1.4 eines anderen";
         ASSERT_EQ(::chown((T / "priced.pdf").c_str(), Planter, Planter), 0);
       },
       Lead + QStringLiteral("die Datei \u201Epriced.pdf\u201C ist schreibgeschützt."),
       Head + QStringLiteral("Die Datei gehört einem anderen Benutzer und ist für Sie schreibgeschützt. Sie "
                             "bleibt unverändert.") +
           OtherName},
      {"a link planted by another user in a shared folder", "priced.p83", true, false,
       [&](const fs::path& T) {
         fs::create_directory(T / "ziel");
         fs::create_symlink(T / "ziel" / "priced.pdf", T / "priced.pdf");
         ASSERT_EQ(::lchown((T / "priced.pdf").c_str(), Planter, Planter), 0);
       },
       Lead + QStringLiteral("der Verknüpfung \u201Epriced.pdf\u201C wird nicht gefolgt."),
       Head + QStringLiteral("Der Name ist eine symbolische Verknüpfung, die ein anderer Benutzer in einem "
                             "gemeinsam genutzten Ordner angelegt hat; ihr wird aus Sicherheitsgründen nicht "
                             "gefolgt.") +
           OtherName},
      {"the bill replaced after loading and chosen as the PDF", nullptr, false, false,
       [](const fs::path&) {}, QStringLiteral("Fehler bei der PDF-Erzeugung: ") + OwnBill,
       QStringLiteral("Fehler bei der PDF-Erzeugung:\n\n") + OwnBill},
  };
  ::alarm(60);
  for (const auto& R : Runs) {
    SCOPED_TRACE(R.What);
    TTempDir T;
    const QString Dir = QPath(T.Path());
    const QString Bill = CopyFixture(T, "app/priced.p83", "priced.p83");
    R.Make(T.Path());
    if (R.Shared) fs::permissions(T.Path(), fs::perms(01777));
    TDesktop D;
    TFrmMain F(D);
    F.tmrStart->stop();
    F.show();
    // The new version that an editor saves by renaming it over the bill.
    const std::string NewVersion = "#begin[GAEB]\nneue Fassung\n";
    D.WhileAsked = [&] {
      std::ofstream(T / "neu.tmp") << NewVersion;
      fs::rename(T / "neu.tmp", T / "priced.p83");
    };
    const std::set<std::string> Before = Entries(T.Path());
    {
      std::optional<TOtherUser> Other;
      if (R.AsOther) Other.emplace();
      ASSERT_TRUE(!Other || Other->Holds());
      if (R.Dropped) {
        DropFiles(&F, {Dir + "/" + R.Dropped});
      } else {
        D.OpenAnswer = Bill;
        D.SaveAnswer = Bill;
        QTest::mouseClick(F.btnOpen, Qt::LeftButton);
        ASSERT_EQ(D.SaveAsked.size(), 1u);
      }
    }
    QString Status = R.Status, Error = R.Error;
    ExpectCut(F.lblStatus, Status.replace("{dir}", Dir));
    EXPECT_EQ(TextColor(F.lblStatus), Red);
    EXPECT_EQ(D.Errors, QStringList{Error.replace("{dir}", Dir)});
    EXPECT_FALSE(F.btnPdf->isEnabled());
    EXPECT_EQ(Entries(T.Path()), Before) << "nothing written";
    if (R.Dropped == nullptr) {
      EXPECT_EQ(ReadAll(T / "priced.p83"), NewVersion);
    }
    if (R.AsOther) {
      EXPECT_EQ(ReadAll(T / "priced.pdf"), "%PDF-1.4 eines anderen");
    }
  }
  ::alarm(0);
}

// A PDF that prints pictures as the placeholder is written all the same, but the run ends in
// red with the places named, and in a warning the user closes before the PDF is opened. The
// warning names every place; where there are more than ten, the message box names the first
// ten, says how many there are and that all of them are under its details button, which holds
// the whole list, one a line.
TEST(WindowRuns, PicturesPrintedAsThePlaceholderAreNamed) {
  struct TDesktop : TFakeDesktop {
    std::size_t OpenedBeforeWarning = 99;
    void ShowWarning(QWidget* Parent, const QString& Msg, const QString& Shown, const QString& Details) override {
      OpenedBeforeWarning = Opened.size();
      TFakeDesktop::ShowWarning(Parent, Msg, Shown, Details);
    }
  };
  const QString Lead = QStringLiteral(" im PDF als \u201E[Grafik nicht darstellbar]\u201C: ");
  auto Places = [](int From, int To) {  // eight positions with their picture fill a page
    QStringList L;
    for (int I = From; I <= To; ++I)
      L << QStringLiteral("Position %1 (Seite %2)").arg(I, 4, 10, QLatin1Char('0')).arg(I <= 8 ? 1 : 2);
    return L;
  };
  const struct {
    const char* Fixture;
    QString Status, Warning, Shown, Details;
  } Cases[] = {
      {"png/bound.p83",
       QStringLiteral("2 Grafiken nicht darstellbar: Position 0002 (Seite 1), Position 0003 (Seite 1)"),
       QStringLiteral("2 Grafiken konnten nicht dargestellt werden und stehen") + Lead +
           Places(2, 3).join(QStringLiteral(", ")) + QStringLiteral("."),
       {}, {}},
      {"png/lost-12.p83",
       QStringLiteral("12 Grafiken nicht darstellbar: ") + Places(1, 10).join(QStringLiteral(", ")) +
           QStringLiteral(" und 2 weitere"),
       QStringLiteral("12 Grafiken konnten nicht dargestellt werden und stehen") + Lead +
           Places(1, 12).join(QStringLiteral(", ")) + QStringLiteral("."),
       QStringLiteral("12 Grafiken konnten nicht dargestellt werden und stehen") + Lead +
           Places(1, 10).join(QStringLiteral(", ")) +
           QStringLiteral(" und 2 weitere.\n\nAlle 12 Stellen stehen unter \u201EDetails einblenden...\u201C."),
       Places(1, 12).join(u'\n')},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Fixture);
    TTempDir T;
    TDesktop D;
    TFrmMain F(D);
    F.tmrStart->stop();
    F.show();
    DropFiles(&F, {CopyFixture(T, C.Fixture, "Bilder.p83")});
    const QString Head = QStringLiteral("PDF erstellt: ") + QPath(T.Path()) + QStringLiteral("/Bilder.pdf\n\n");
    ExpectCut(F.lblStatus, QStringLiteral("PDF erstellt: Bilder.pdf  \u2013  ") + C.Status);
    EXPECT_EQ(TextColor(F.lblStatus), Red);
    EXPECT_EQ(D.Warnings, QStringList{Head + C.Warning});
    EXPECT_EQ(D.WarningsShown, QStringList{C.Shown.isEmpty() ? QString() : Head + C.Shown});
    EXPECT_EQ(D.WarningDetails, QStringList{C.Details});
    EXPECT_TRUE(D.Errors.isEmpty());
    EXPECT_TRUE(F.btnPdf->isEnabled());
    EXPECT_EQ(ReadAll(T / "Bilder.pdf").rfind("%PDF-", 0), 0u);
    EXPECT_EQ(D.OpenedBeforeWarning, 0u);
    EXPECT_EQ(D.Opened, (std::vector<std::pair<QString, bool>>{{QPath(T / "Bilder.pdf"), false}}));
  }
}

TEST_F(Window, DialogsStartWhereTheUserIs) {
  const QString Source = Copy("app/priced.p83", "priced.p83");
  Desk.OpenAnswer = Source;
  Desk.SaveAnswer = Dir() + "/priced.pdf";
  W->btnOpen->click();
  W->btnOpen->click();
  ASSERT_EQ(Desk.OpenAsked.size(), 2u);
  const TFileDialogRequest& Open = Desk.OpenAsked[0];
  EXPECT_EQ(Open.Title, QStringLiteral("GAEB-Datei auswählen"));
  EXPECT_EQ(Open.Filters, (QStringList{QStringLiteral("GAEB-Dateien (P8x, X8x, D8x, B8x, XML) ("
                                                      "*.p81 *.p82 *.p83 *.p84 *.p85 *.p86 "
                                                      "*.x81 *.x82 *.x83 *.x84 *.x85 *.x86 "
                                                      "*.d81 *.d82 *.d83 *.d84 *.d85 *.d86 "
                                                      "*.b81 *.b82 *.b83 *.b84 *.b85 *.b86 *.xml *.gaeb)"),
                                       QStringLiteral("Alle Dateien (*)")}));
  EXPECT_EQ(Open.Folder, QString());
  // The second time the dialog starts in the folder of the file opened before.
  EXPECT_EQ(Desk.OpenAsked[1].Folder, Dir() + "/");

  ASSERT_EQ(Desk.SaveAsked.size(), 2u);
  const TFileDialogRequest& Save = Desk.SaveAsked[0];
  EXPECT_EQ(Save.Title, QStringLiteral("PDF speichern unter"));
  EXPECT_EQ(Save.Filters, QStringList{QStringLiteral("PDF-Dokument (*.pdf)")});
  EXPECT_EQ(Save.DefaultSuffix, QStringLiteral("pdf"));
  EXPECT_EQ(Save.Folder, Dir() + "/");
  EXPECT_EQ(Save.FileName, QStringLiteral("priced.pdf"));

  EXPECT_EQ(TFrmMain::GaebFilterMask(),
            QStringLiteral("*.p81;*.p82;*.p83;*.p84;*.p85;*.p86;*.x81;*.x82;*.x83;*.x84;*.x85;*.x86;"
                           "*.d81;*.d82;*.d83;*.d84;*.d85;*.d86;*.b81;*.b82;*.b83;*.b84;*.b85;*.b86;"
                           "*.xml;*.gaeb"));
}

TEST_F(Window, CancelledOpenDialogOnlyShowsTheHint) {
  W->btnOpen->click();
  EXPECT_EQ(Desk.OpenAsked.size(), 1u);
  EXPECT_EQ(W->lblStatus->text(), OpenHint);
  EXPECT_EQ(TextColor(W->lblStatus), Green);
  // "Drag & Drop" with its ampersand, drawn as wide as the whole text.
  EXPECT_NEAR(InkWidth(W->lblStatus), W->lblStatus->fontMetrics().horizontalAdvance(OpenHint), 3);
  EXPECT_EQ(W->lblFile->text(), Dash);
  EXPECT_EQ(W->lblInfo->text(), Dash);
  EXPECT_FALSE(W->btnPdf->isEnabled());
  EXPECT_TRUE(Desk.SaveAsked.empty());
  EXPECT_TRUE(Desk.Errors.empty());
}

TEST_F(Window, ReturnKeyOpensTheDialog) {
  W->chkFormular->setFocus();
  QTest::keyClick(W->chkFormular, Qt::Key_Return);
  EXPECT_EQ(Desk.OpenAsked.size(), 1u);
  EXPECT_EQ(W->lblStatus->text(), OpenHint);
}

// Paths and bill texts are shown as typed: "&" once, "<b>" as characters, and a path too long
// for its line cut with an ellipsis.
TEST_F(Window, LabelsShowOutsideTextUnchanged) {
  std::string Bill = ReadAll(AppFixture("priced.p83"));
  Bill.replace(Bill.find("Neubau Halle Nord"), 17, "Halle & Co <b>Nord</b>");
  const QString Odd = QPath(Tmp.Path()) + QStringLiteral("/A & B <b>fett.p83");
  Tmp.Write("A & B <b>fett.p83", Bill);
  DropFiles(W.get(), {Odd});
  const QString Status = QStringLiteral("PDF erstellt: A & B <b>fett.pdf  \u2013  Ordner: ") + Dir();
  EXPECT_EQ(W->lblFile->text(), Odd);
  EXPECT_EQ(W->lblStatus->text(), Status);
  EXPECT_TRUE(W->lblInfo->text().startsWith(QStringLiteral("Projekt: Halle & Co <b>Nord</b> (PRJ-7)\n")));
  for (QLabel* L : {W->lblFile, W->lblStatus}) {
    EXPECT_EQ(L->textFormat(), Qt::PlainText);
    EXPECT_NEAR(InkWidth(L), L->fontMetrics().horizontalAdvance(L->text()), 3) << L->text().toStdString();
  }
  EXPECT_EQ(W->lblInfo->textFormat(), Qt::PlainText);

  // A path of more than 300 characters.
  const std::filesystem::path Deep = Tmp / std::string(150, 'v') / std::string(120, 'w');
  std::filesystem::create_directories(Deep);
  const std::string Name = "Leistungsverzeichnis Rohbau & Ausbau, Bauabschnitt 3.p83";
  std::filesystem::copy_file(AppFixture("priced.p83"), Deep / Name);
  const QString Long = QPath(Deep / Name);
  ASSERT_GT(Long.size(), 300);
  DropFiles(W.get(), {Long});
  const QString LongStatus = QStringLiteral("PDF erstellt: ") + QString::fromStdString(Name).chopped(4) +
                             QStringLiteral(".pdf  \u2013  Ordner: ") + QPath(Deep);
  ExpectCut(W->lblFile, Long);
  ExpectCut(W->lblStatus, LongStatus);
  EXPECT_TRUE(W->lblFile->text().endsWith(QChar(0x2026)));
  EXPECT_TRUE(W->lblStatus->text().endsWith(QChar(0x2026)));
  EXPECT_TRUE(std::filesystem::exists(Deep / (Name.substr(0, Name.size() - 4) + ".pdf")));
}

// A project name of 300 characters on a bill with prices: the summary keeps its four lines, the
// long one cut, and the last one with the counts and the net total stays in sight.
TEST_F(Window, LongSummaryLinesAreCutNotWrapped) {
  const QString Project = QStringLiteral(
      "Erweiterung des Verwaltungsgebäudes der Stadtwerke mit Tiefgarage, Technikzentrale, Anbindung an das "
      "bestehende Parkhaus, Außenanlagen, Regenrückhaltebecken und Photovoltaik auf allen Dachflächen, "
      "zweiter Bauabschnitt nach Änderung der Genehmigungsplanung vom Frühjahr, einschließlich "
      "Nebenarbeiten..");
  ASSERT_EQ(Project.size(), 300);
  DropFiles(W.get(), {Copy("app/long-project.p83", "lang.p83")});
  QString Full = PricedSummary;
  Full.replace(QStringLiteral("Neubau Halle Nord"), Project);
  ExpectCut(W->lblInfo, Full);
  const QStringList Shown = W->lblInfo->text().split(u'\n');
  ASSERT_EQ(Shown.size(), 4);
  EXPECT_TRUE(Shown[0].startsWith(QStringLiteral("Projekt: Erweiterung des Verwaltungsgebäudes")));
  EXPECT_TRUE(Shown[0].endsWith(QChar(0x2026)));
  EXPECT_TRUE(Shown[3].contains(QStringLiteral("Gesamtsumme netto: 1.236.790,09 EUR"))) << Shown[3].toStdString();

  // On screen: ink on each of the four lines, and none below them.
  const QImage Img = W->lblInfo->grab().toImage();
  const int Spacing = W->lblInfo->fontMetrics().lineSpacing();
  const QRgb Paper = Img.pixel(Img.width() - 1, Img.height() - 1);
  auto InkIn = [&](int From, int To) {
    for (int Y = From; Y < std::min(To, Img.height()); ++Y)
      for (int X = 0; X < Img.width(); ++X)
        if (Img.pixel(X, Y) != Paper) return true;
    return false;
  };
  for (int Line = 0; Line < 4; ++Line) EXPECT_TRUE(InkIn(Line * Spacing, (Line + 1) * Spacing)) << Line;
  EXPECT_FALSE(InkIn(4 * Spacing, Img.height()));
}

TEST_F(Window, DropConvertsOnlyTheFirstFile) {
  const QString First = Copy("app/priced.p83", "erste.p83");
  const QString Second = Copy("app/unpriced.x83", "zweite.x83");
  DropFiles(W.get(), {First, Second});
  EXPECT_TRUE(std::filesystem::exists(Tmp / "erste.pdf"));
  EXPECT_FALSE(std::filesystem::exists(Tmp / "zweite.pdf"));
  EXPECT_EQ(W->lblFile->text(), First);
  EXPECT_EQ(W->lblStatus->text(), QStringLiteral("PDF erstellt: erste.pdf  \u2013  Ordner: ") + Dir());
  EXPECT_TRUE(Desk.OpenAsked.empty());
  EXPECT_TRUE(Desk.SaveAsked.empty());
}

// The form option reaches the report: a bill without prices becomes a form only when ticked.
TEST_F(Window, FormOptionDecidesWhetherThePdfHasFields) {
  REQUIRE_TOOLS("qpdf");
  const QString Source = Copy("app/unpriced.x83", "unpriced.x83");
  for (const bool Form : {true, false}) {
    W->chkFormular->setChecked(Form);
    DropFiles(W.get(), {Source});
    std::string Json;
    ASSERT_EQ(RunCommand("qpdf --json --json-key=acroform " + Quote(Tmp / "unpriced.pdf"), Json), 0) << Json;
    EXPECT_EQ(Json.find("\"hasacroform\": true") != std::string::npos, Form) << Json;
  }
}

TEST_F(Window, DropReplacesAnOlderPdfWithoutAsking) {
  const QString Source = Copy("app/priced.p83", "priced.p83");
  Tmp.Write("priced.pdf", "alt");
  DropFiles(W.get(), {Source});
  EXPECT_EQ(ReadAll(Tmp / "priced.pdf").rfind("%PDF-", 0), 0u);
  EXPECT_TRUE(Desk.SaveAsked.empty());
}

TEST_F(Window, DragWithoutFilesIsLeftAlone) {
  QMimeData Data;
  Data.setText(QStringLiteral("Baustelle"));
  Data.setUrls({QUrl(QStringLiteral("https://www.velmor-it.example/lv.x83"))});
  bool Enter = true, Move = true, Drop = true;
  SendDrag(W.get(), Data, Enter, Move, Drop);
  EXPECT_FALSE(Enter);
  EXPECT_FALSE(Move);
  EXPECT_FALSE(Drop);
  EXPECT_EQ(W->lblStatus->text(), QStringLiteral("Bereit."));
  EXPECT_EQ(TextColor(W->lblStatus), Grey);
  EXPECT_EQ(W->lblFile->text(), Dash);
  EXPECT_TRUE(Desk.OpenAsked.empty());
}

// The timer fires by itself once: a first argument naming a file is converted without a
// dialog, anything else opens the dialog.
TEST_F(Window, StartTimerTakesTheFirstArgument) {
  const QString Bill = Copy("app/priced.p83", "priced.p83");
  std::filesystem::create_symlink(Tmp / "priced.p83", Tmp / "verweis.p83");
  std::filesystem::create_directory(Tmp / "ordner.p83");
  struct {
    const char* What;
    QStringList Args;
    const char* Pdf;  // converted into this PDF; nullptr: the open dialog instead
  } Cases[] = {
      {"a file", {Bill}, "priced.pdf"},
      {"a name relative to the working folder", {QStringLiteral("priced.p83")}, "priced.pdf"},
      {"a symbolic link to a file", {Dir() + "/verweis.p83"}, "verweis.pdf"},
      {"no argument", {}, nullptr},
      {"a file that does not exist", {Dir() + "/fehlt.p83"}, nullptr},
      {"a folder", {Dir() + "/ordner.p83"}, nullptr},
      {"only the first argument counts", {Dir() + "/fehlt.p83", Bill}, nullptr},
  };
  const QString WorkDir = QDir::currentPath();
  QDir::setCurrent(Dir());
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.What);
    std::filesystem::remove(Tmp / "priced.pdf");
    std::filesystem::remove(Tmp / "verweis.pdf");
    TFakeDesktop D;
    D.Args = C.Args;
    TFrmMain F(D);
    F.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !F.tmrStart->isActive(); }, 5000));
    EXPECT_EQ(D.OpenAsked.size(), C.Pdf ? 0u : 1u);
    EXPECT_TRUE(D.SaveAsked.empty());
    if (C.Pdf) {
      EXPECT_TRUE(std::filesystem::is_regular_file(Tmp / C.Pdf));
      EXPECT_EQ(F.lblFile->text(), Dir() + "/" + QFileInfo(C.Args[0]).fileName());
    } else {
      EXPECT_EQ(F.lblStatus->text(), OpenHint);
    }
    // It fires only once.
    QTest::qWait(400);
    EXPECT_EQ(D.OpenAsked.size(), C.Pdf ? 0u : 1u);
  }
  QDir::setCurrent(WorkDir);
}

TEST_F(Window, PdfButtonsOpenTheLastPdfWhileItExists) {
  const QString Source = Copy("app/priced.p83", "priced.p83");
  const QString Pdf = Dir() + "/priced.pdf";
  W->chkOpenAfter->setChecked(false);
  DropFiles(W.get(), {Source});
  EXPECT_TRUE(Desk.Opened.empty());  // not opened by itself
  QTest::mouseClick(W->btnPdf, Qt::LeftButton);
  QTest::mouseClick(W->btnFolder, Qt::LeftButton);
  EXPECT_EQ(Desk.Opened, (std::vector<std::pair<QString, bool>>{{Pdf, false}, {Pdf, true}}));

  std::filesystem::remove(Tmp / "priced.pdf");
  QTest::mouseClick(W->btnPdf, Qt::LeftButton);
  QTest::mouseClick(W->btnFolder, Qt::LeftButton);
  EXPECT_EQ(Desk.Opened.size(), 2u);

  // A failed run leaves both buttons disabled again.
  DropFiles(W.get(), {Copy("pdf/rgba2x2.png", "bild.png")});
  EXPECT_FALSE(W->btnPdf->isEnabled());
  EXPECT_FALSE(W->btnFolder->isEnabled());
}

TEST_F(Window, LinksOpenMailAndWeb) {
  const QString Mail = QString::fromStdU16String(MakerMail), Web = QString::fromStdU16String(MakerWeb);
  QTest::mouseClick(LabelWithText(W.get(), Mail), Qt::LeftButton);
  QTest::mouseClick(LabelWithText(W.get(), Web), Qt::LeftButton);
  EXPECT_EQ(Desk.Opened, (std::vector<std::pair<QString, bool>>{{QStringLiteral("mailto:") + Mail, false},
                                                               {QStringLiteral("https://") + Web, false}}));
}

// What fails between loading and writing reaches the user as a message; the run ends there
// and the window goes on.
TEST_F(Window, FailureBetweenLoadingAndWritingIsReported) {
  Desk.OpenAnswer = Copy("app/priced.p83", "priced.p83");
  Desk.SaveRaises = true;
  W->btnOpen->click();
  EXPECT_EQ(Desk.Errors, QStringList{QStringLiteral("Der Dialog ist ausgefallen.")});
  EXPECT_EQ(W->lblStatus->text(), QStringLiteral("Lese priced.p83 \u2026"));
  ExpectCut(W->lblInfo, PricedSummary);
  EXPECT_FALSE(W->btnPdf->isEnabled());
  EXPECT_FALSE(std::filesystem::exists(Tmp / "priced.pdf"));
}

// Without its logo the window works, with the maker block where it always is.
TEST(WindowWithoutLogo, ShowsTheHeaderWithoutPicture) {
  Q_CLEANUP_RESOURCE(resources);
  TFakeDesktop Desk;
  auto W = std::make_unique<TFrmMain>(Desk);
  Q_INIT_RESOURCE(resources);
  W->tmrStart->stop();
  EXPECT_TRUE(W->imgLogo->pixmap().isNull());
  QLabel* Company = LabelWithText(W.get(), QStringLiteral("Velmor IT Holmtal GmbH"));
  ASSERT_NE(Company, nullptr);
  EXPECT_EQ(Company->pos(), QPoint(262, 16));
  TTempDir Tmp;
  DropFiles(W.get(), {CopyFixture(Tmp, "app/priced.p83", "priced.p83")});
  EXPECT_TRUE(std::filesystem::exists(Tmp / "priced.pdf"));
}

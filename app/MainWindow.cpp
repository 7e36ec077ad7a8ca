#include "app/MainWindow.h"

#include <algorithm>

#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QUrl>

#include <exception>

#include "app/BillSummary.h"
#include "app/MakerData.h"
#include "app/WindowServices.h"
#include "gaeb/Exception.h"
#include "gaeb/GaebReader.h"
#include "report/GaebPdf.h"

namespace quendal {

namespace {

constexpr int ClientWidth = 680;
constexpr int ClientHeight = 520;

constexpr QRgb Background = 0xFFF7F7F7;
constexpr QRgb White = 0xFFFFFFFF;
constexpr QRgb CompanyGrey = 0xFF8C8F8B;
constexpr QRgb Grey = 0xFF6B6B6B;
constexpr QRgb Green = 0xFF529F35;
constexpr QRgb Red = 0xFFFF0000;
constexpr QRgb Black = 0xFF000000;

const char* const LinkTarget = "linkTarget";  // property of the link labels

QString Q(const std::u16string& S) { return QString::fromStdU16String(S); }

QString MessageOf(const std::exception& E) {
  if (const auto* Own = dynamic_cast<const Exception*>(&E)) return Q(Own->Message());
  return QString::fromUtf8(E.what());
}

// Path parts as the workflow names them; paths use "/" on every platform Qt runs us on.

// The folder part with its trailing separator; empty for a bare name.
QString FolderOf(const QString& Path) { return Path.left(Path.lastIndexOf(u'/') + 1); }

QString NameOf(const QString& Path) { return Path.mid(Path.lastIndexOf(u'/') + 1); }

// The folder part without a trailing separator (the root stays "/").
QString DirOf(const QString& Path) {
  const qsizetype Sep = Path.lastIndexOf(u'/');
  return Sep <= 0 ? Path.left(Sep + 1) : Path.left(Sep);
}

// The extension of the name part with its dot; empty when the name has none.
QString ExtOf(const QString& Path) {
  const QString Name = NameOf(Path);
  const qsizetype Dot = Name.lastIndexOf(u'.');
  return Dot < 0 ? QString() : Name.mid(Dot);
}

QString ChangeExt(const QString& Path, const QString& Ext) {
  return Path.left(Path.size() - ExtOf(Path).size()) + Ext;
}

// The full paths of the local files a drag carries, in its order.
QStringList DraggedFiles(const QMimeData* Data) {
  QStringList Files;
  if (Data != nullptr)
    for (const QUrl& Url : Data->urls())
      if (Url.isLocalFile()) Files << Url.toLocalFile();
  return Files;
}

void SetTextColor(QWidget* Widget, QRgb Color) {
  QPalette Pal = Widget->palette();
  Pal.setColor(QPalette::WindowText, QColor::fromRgba(Color));
  Widget->setPalette(Pal);
}

void SetFill(QWidget* Widget, QRgb Color) {
  QPalette Pal = Widget->palette();
  Pal.setColor(QPalette::Window, QColor::fromRgba(Color));
  Widget->setPalette(Pal);
  Widget->setAutoFillBackground(true);
}

// A label shows each line of Text as far as it fits, cut at a character with an ellipsis: a
// line never wraps, so it cannot push the lines below it out of sight.
void ShowCut(QLabel* Label, const QString& Text) {
  const QFontMetrics Metrics = Label->fontMetrics();
  const int Width = Label->contentsRect().width();
  QStringList Lines = Text.split(u'\n');
  for (QString& Line : Lines) Line = Metrics.elidedText(Line, Qt::ElideRight, Width);
  Label->setText(Lines.join(u'\n'));
}

const QString EnDash = QStringLiteral("\u2013");

// What the status line and the error dialog say when the PDF file cannot be created. A missing
// folder and a folder that may not be written to are named, as the user can mend them by saving
// elsewhere; so is a name that stands for something the PDF must not or cannot replace, with
// the reason the writer gives. For any other cause the likeliest one is a PDF still open in
// another program.
void CreateErrorTexts(const EFCreateError& E, const QString& PdfName, QString& Status, QString& Message) {
  const QString Folder = QStringLiteral("\u201E") + DirOf(PdfName) + QStringLiteral("\u201C");
  const QString Name = QStringLiteral("\u201E") + NameOf(PdfName) + QStringLiteral("\u201C");
  const QString SaveElsewhere = QStringLiteral(
      " Bitte wählen Sie über \u201EGAEB-Datei öffnen \u2026\u201C einen anderen Ordner zum Speichern.");
  const QString OtherName = QStringLiteral(
      " Bitte wählen Sie über \u201EGAEB-Datei öffnen \u2026\u201C einen anderen Namen oder Ordner zum "
      "Speichern.");
  const QString Lead = QStringLiteral("PDF konnte nicht geschrieben werden \u2013 ");
  Message = QStringLiteral("Die PDF-Datei konnte nicht geschrieben werden:\n") + PdfName + QStringLiteral("\n\n");
  switch (E.Cause()) {
  case ccNoFolder:
    Status = Lead + QStringLiteral("der Ordner ") + Folder + QStringLiteral(" existiert nicht.");
    Message += QStringLiteral("Der Ordner ") + Folder + QStringLiteral(" existiert nicht.") + SaveElsewhere;
    break;
  case ccNoAccess:
    Status = Lead + QStringLiteral("keine Schreibberechtigung für den Ordner ") + Folder + QStringLiteral(".");
    Message += QStringLiteral("In den Ordner ") + Folder +
               QStringLiteral(" darf nicht geschrieben werden (keine Schreibberechtigung oder "
                              "schreibgeschütztes Laufwerk).") +
               SaveElsewhere;
    break;
  case ccNotAFile:
    Status = Lead + Name + QStringLiteral(" ist keine gewöhnliche Datei.");
    Message += Q(E.Reason()) + OtherName;
    break;
  case ccProtected:
    Status = Lead + QStringLiteral("die Datei ") + Name + QStringLiteral(" ist schreibgeschützt.");
    Message += Q(E.Reason()) + QStringLiteral(" Sie bleibt unverändert.") + OtherName;
    break;
  case ccLink:
    Status = Lead + QStringLiteral("der Verknüpfung ") + Name + QStringLiteral(" wird nicht gefolgt.");
    Message += Q(E.Reason()) + OtherName;
    break;
  default:
    Status = Lead + QStringLiteral("ist die Datei noch in einem anderen Programm geöffnet?");
    Message += QStringLiteral("Bitte schließen Sie die Datei im PDF-Programm und versuchen Sie es erneut.");
    break;
  }
}

} // namespace

template <class F> void TFrmMain::Guarded(F&& Handler) {
  try {
    Handler();
  } catch (const std::exception& E) {
    ShowError(MessageOf(E));
  }
}

TFrmMain::TFrmMain(TWindowServices& Services, QWidget* AOwner)
    : QWidget(AOwner, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      FServices(Services) {
  setWindowTitle(QStringLiteral("Quendal \u2013 GAEB nach PDF  \u00B7  Velmor IT Holmtal GmbH"));
  setFixedSize(ClientWidth, ClientHeight);
  if (const QScreen* Screen = screen()) move(Screen->availableGeometry().center() - rect().center());
  SetFill(this, Background);
  setAcceptDrops(true);
  FBottomFree = ClientHeight;
  BuildUI();

  tmrStart = new QTimer(this);
  tmrStart->setInterval(300);
  connect(tmrStart, &QTimer::timeout, this, [this] { Guarded([this] { TmrStartTimer(); }); });
  tmrStart->start();
}

QLabel* TFrmMain::MakeLabel(QWidget* Parent, const QString& Text, bool Bold, QRgb Color, int X, int Y,
                            int Size) {
  auto* Label = new QLabel(Parent);
  // Bill texts and paths are outside input: never markup, never a mnemonic "&".
  Label->setTextFormat(Qt::PlainText);
  QFont Font = QApplication::font();
  Font.setPixelSize(Size);
  Font.setBold(Bold);
  Label->setFont(Font);
  SetTextColor(Label, Color);
  Label->setWordWrap(false);
  Label->move(X, Y);
  Label->setText(Text);
  Label->adjustSize();
  Label->setAttribute(Qt::WA_TransparentForMouseEvents);
  return Label;
}

QLabel* TFrmMain::MakeLink(QWidget* Parent, const QString& Text, const QString& Target, int X, int Y) {
  QLabel* Link = MakeLabel(Parent, Text, false, Green, X, Y, 12);
  QFont Font = Link->font();
  Font.setUnderline(true);
  Link->setFont(Font);
  Link->adjustSize();
  Link->setProperty(LinkTarget, Target);
  Link->setAttribute(Qt::WA_TransparentForMouseEvents, false);
  Link->setCursor(Qt::PointingHandCursor);
  Link->installEventFilter(this);
  return Link;
}

QWidget* TFrmMain::MakeRect(Qt::Alignment Align, QRgb Color, int Height) {
  auto* Rect = new QWidget(this);
  // Docked bands stack from the edge inwards in the order they are made.
  if (Align & Qt::AlignBottom) {
    FBottomFree -= Height;
    Rect->setGeometry(0, FBottomFree, ClientWidth, Height);
  } else {
    Rect->setGeometry(0, FTopFree, ClientWidth, Height);
    FTopFree += Height;
  }
  SetFill(Rect, Color);
  Rect->setAttribute(Qt::WA_TransparentForMouseEvents);
  return Rect;
}

QPushButton* TFrmMain::MakeButton(const QString& Text, void (TFrmMain::*OnClick)(), int X, int Y, int W,
                                  int H) {
  auto* Button = new QPushButton(Text, this);
  Button->setGeometry(X, Y, W, H);
  connect(Button, &QPushButton::clicked, this,
          [this, OnClick] { Guarded([this, OnClick] { (this->*OnClick)(); }); });
  return Button;
}

void TFrmMain::LoadLogo() {
  QPixmap Logo;
  if (!Logo.load(QStringLiteral(":/VELMORLOGO"))) return;  // the header then shows the maker block alone
  const qreal Ratio = imgLogo->devicePixelRatioF();
  QPixmap Fit = Logo.scaled(imgLogo->size() * Ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  Fit.setDevicePixelRatio(Ratio);
  imgLogo->setPixmap(Fit);
}

void TFrmMain::BuildUI() {
  QWidget* Header = MakeRect(Qt::AlignTop, White, 128);
  Header->setAttribute(Qt::WA_TransparentForMouseEvents, false);  // so that the links get their clicks

  imgLogo = new QLabel(Header);
  imgLogo->setGeometry(18, 12, 200, 104);
  imgLogo->setAlignment(Qt::AlignCenter);
  imgLogo->setAttribute(Qt::WA_TransparentForMouseEvents);
  LoadLogo();

  const QString Street = Q(MakerStreet), Town = Q(MakerTown), Mail = Q(MakerMail), Web = Q(MakerWeb);
  const QString Dot = QStringLiteral("  \u00B7  ");
  MakeLabel(Header, QStringLiteral("Velmor IT Holmtal GmbH"), true, CompanyGrey, 262, 16, 17);
  MakeLabel(Header, Street + Dot + Town, false, Grey, 262, 46, 12);
  MakeLabel(Header, Q(MakerPhone), false, Grey, 262, 66, 12);
  const QLabel* MailLink = MakeLink(Header, Mail, QStringLiteral("mailto:") + Mail, 262, 88);
  // The web link stands at 400 unless the mail address, in this system's font, reaches that far;
  // then it follows the address, so the two links never overlap.
  const int WebX = std::max(400, MailLink->x() + MailLink->width() + 12);
  MakeLink(Header, Web, QStringLiteral("https://") + Web, WebX, 88);

  MakeRect(Qt::AlignTop, Green, 3);  // the accent bar below the header
  QWidget* Footer = MakeRect(Qt::AlignBottom, White, 28);
  const QString Year = QString::number(QDate::currentDate().year());
  QLabel* FooterText =
      MakeLabel(Footer,
                QStringLiteral("\u00A9 ") + Year + QStringLiteral(" Velmor IT Holmtal GmbH") + Dot + Street +
                    Dot + Town + Dot + Web,
                false, Grey, 0, 0, 11);
  FooterText->setGeometry(Footer->rect());
  FooterText->setAlignment(Qt::AlignCenter);

  MakeLabel(this, QStringLiteral("GAEB-Datei in PDF umwandeln"), true, Black, 24, 150, 18);
  QLabel* Description =
      MakeLabel(this,
                QStringLiteral("Unterstützt GAEB 2000 (P81\u2013P86) und GAEB DA XML (X81\u2013X86). "
                               "Wählen Sie eine Datei aus oder ziehen Sie sie in dieses Fenster."),
                false, Grey, 24, 180, 12);
  Description->setGeometry(24, 180, 630, 36);
  Description->setWordWrap(true);

  btnOpen = MakeButton(QStringLiteral("GAEB-Datei öffnen \u2026"), &TFrmMain::BtnOpenClick, 24, 226, 200, 34);
  btnOpen->setDefault(true);

  chkFormular =
      new QCheckBox(QStringLiteral("Ausfüllbares PDF (EP eintragen, Summen rechnen automatisch)"), this);
  chkFormular->setGeometry(244, 222, 420, 20);
  chkFormular->setChecked(true);
  chkOpenAfter = new QCheckBox(QStringLiteral("PDF nach dem Erstellen öffnen"), this);
  chkOpenAfter->setGeometry(244, 244, 420, 20);
  chkOpenAfter->setChecked(true);

  MakeLabel(this, QStringLiteral("Datei"), true, Black, 24, 284, 12);
  lblFile = MakeLabel(this, EnDash, false, Black, 100, 284, 12);
  lblFile->setGeometry(100, 284, 556, 20);
  MakeLabel(this, QStringLiteral("Inhalt"), true, Black, 24, 308, 12);
  lblInfo = MakeLabel(this, EnDash, false, Black, 100, 308, 12);
  lblInfo->setGeometry(100, 308, 556, 84);
  lblInfo->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  btnPdf = MakeButton(QStringLiteral("PDF öffnen"), &TFrmMain::BtnPdfClick, 24, 402, 150, 30);
  btnPdf->setEnabled(false);
  btnFolder = MakeButton(QStringLiteral("Ordner anzeigen"), &TFrmMain::BtnFolderClick, 184, 402, 150, 30);
  btnFolder->setEnabled(false);

  lblStatus = MakeLabel(this, QStringLiteral("Bereit."), false, Grey, 24, 446, 12);
  lblStatus->setGeometry(24, 446, 632, 20);
}

void TFrmMain::TmrStartTimer() {
  tmrStart->stop();
  const QFileInfo First(FServices.Arguments().value(0));  // no argument: an empty name, no file
  if (First.isFile())
    ProcessFile(First.absoluteFilePath(), false);  // the run wants a full path, the argument may be relative
  else
    AskForGaebFile();
}

void TFrmMain::dragEnterEvent(QDragEnterEvent* Event) {
  if (DraggedFiles(Event->mimeData()).isEmpty()) return QWidget::dragEnterEvent(Event);
  Event->setDropAction(Qt::CopyAction);
  Event->accept();
}

void TFrmMain::dragMoveEvent(QDragMoveEvent* Event) {
  if (DraggedFiles(Event->mimeData()).isEmpty()) return QWidget::dragMoveEvent(Event);
  Event->setDropAction(Qt::CopyAction);
  Event->accept();
}

void TFrmMain::dropEvent(QDropEvent* Event) {
  const QStringList Files = DraggedFiles(Event->mimeData());
  if (Files.isEmpty()) return QWidget::dropEvent(Event);
  Event->setDropAction(Qt::CopyAction);
  Event->accept();
  Guarded([&] { ProcessFile(Files.first(), false); });
}

void TFrmMain::keyPressEvent(QKeyEvent* Event) {
  // Return and Enter reach the window when no focused control takes them: the default button's.
  if (Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter)
    btnOpen->click();
  else
    QWidget::keyPressEvent(Event);
}

bool TFrmMain::eventFilter(QObject* Watched, QEvent* Event) {
  const QVariant Target = Watched->property(LinkTarget);
  if (Target.isValid() && Event->type() == QEvent::MouseButtonRelease) {
    auto* Link = static_cast<QLabel*>(Watched);
    const auto* Mouse = static_cast<QMouseEvent*>(Event);
    if (Mouse->button() == Qt::LeftButton && Link->rect().contains(Mouse->position().toPoint()))
      Guarded([&] { LinkClick(Link); });
    return true;
  }
  return QWidget::eventFilter(Watched, Event);
}

void TFrmMain::BtnOpenClick() { AskForGaebFile(); }

QString TFrmMain::GaebFilterMask() {
  QStringList Patterns;
  for (const char16_t Letter : {u'p', u'x', u'd', u'b'})
    for (int Number = 81; Number <= 86; ++Number)
      Patterns << QStringLiteral("*.") + QChar(Letter) + QString::number(Number);
  Patterns << QStringLiteral("*.xml") << QStringLiteral("*.gaeb");
  return Patterns.join(u';');
}

void TFrmMain::AskForGaebFile() {
  TFileDialogRequest Request;
  Request.Title = QStringLiteral("GAEB-Datei auswählen");
  Request.Filters = {QStringLiteral("GAEB-Dateien (P8x, X8x, D8x, B8x, XML) (") +
                         GaebFilterMask().replace(u';', u' ') + QStringLiteral(")"),
                     // Every file: "*.*" would leave out names without a dot on this platform.
                     QStringLiteral("Alle Dateien (*)")};
  Request.Folder = FLastDir;
  QString FileName;
  if (FServices.AskOpenFile(this, Request, FileName))
    ProcessFile(FileName, true);
  else
    SetStatus(QStringLiteral(
                  "Keine Datei ausgewählt. Über \u201EGAEB-Datei öffnen \u2026\u201C oder per Drag & Drop "
                  "starten."),
              true);
}

void TFrmMain::ProcessFile(const QString& FileName, bool AskSave) {
  FLastDir = FolderOf(FileName);
  ShowCut(lblFile, FileName);
  lblInfo->setText(EnDash);
  btnPdf->setEnabled(false);
  btnFolder->setEnabled(false);
  SetStatus(QStringLiteral("Lese ") + NameOf(FileName) + QStringLiteral(" \u2026"), true);

  std::unique_ptr<TGaebDoc> Doc;
  try {
    Doc = OpenGaebFile(FileName.toStdU16String());
  } catch (const std::exception& E) {
    const QString Msg = MessageOf(E);
    SetStatus(QStringLiteral("Fehler beim Lesen: ") + Msg, false);
    ShowError(QStringLiteral("Die Datei konnte nicht gelesen werden:\n\n") + Msg);
    return;
  }

  // From here on Doc frees the bill on every way out, also when something raises.
  int Positions = 0, Areas = 0;
  CountItems(Doc->Items, Positions, Areas);
  ShowCut(lblInfo, Q(BillSummary(*Doc, Positions, Areas)));

  QString PdfName = ChangeExt(FileName, QStringLiteral(".pdf"));
  if (AskSave) {
    TFileDialogRequest Request;
    Request.Title = QStringLiteral("PDF speichern unter");
    Request.Filters = {QStringLiteral("PDF-Dokument (*.pdf)")};
    Request.DefaultSuffix = QStringLiteral("pdf");
    Request.Folder = FolderOf(PdfName);
    Request.FileName = NameOf(PdfName);
    QString Chosen;
    if (!FServices.AskSaveFile(this, Request, Chosen)) {
      SetStatus(QStringLiteral("Speichern abgebrochen."), false);
      return;
    }
    PdfName = ExtOf(Chosen).isEmpty() ? Chosen + QStringLiteral(".pdf") : Chosen;
  }

  SetStatus(QStringLiteral("Erzeuge PDF \u2026"), true);
  TExportNotes Notes;
  try {
    ExportPdf(*Doc, PdfName.toStdU16String(), NameOf(FileName).toStdU16String(), chkFormular->isChecked(),
              Notes);
  } catch (const EFCreateError& E) {
    QString Status, Message;
    CreateErrorTexts(E, PdfName, Status, Message);
    SetStatus(Status, false);
    ShowError(Message);
    return;
  } catch (const std::exception& E) {
    const QString Msg = MessageOf(E);
    SetStatus(QStringLiteral("Fehler bei der PDF-Erzeugung: ") + Msg, false);
    ShowError(QStringLiteral("Fehler bei der PDF-Erzeugung:\n\n") + Msg);
    return;
  }
  Doc.reset();

  FLastPdf = PdfName;
  btnPdf->setEnabled(true);
  btnFolder->setEnabled(true);
  // Pictures printed as the placeholder are never passed over in silence: in red, and in a
  // message the user closes before the PDF is shown. The message names the first ten; where
  // there are more, it says how many and holds the whole list behind its details button.
  if (!Notes.LostPictures.empty()) {
    SetStatus(QStringLiteral("PDF erstellt: ") + NameOf(PdfName) + QStringLiteral("  \u2013  ") +
                  Q(LostPicturesStatus(Notes)),
              false);
    constexpr std::size_t Named = 10;
    const QString Head = QStringLiteral("PDF erstellt: ") + PdfName + QStringLiteral("\n\n");
    QString Shown, Details;
    if (Notes.LostPictures.size() > Named) {
      // The button's own words, as the box shows them in the user's language.
      const QString Button = QCoreApplication::translate("QMessageBox", "Show Details...");
      Shown = Head + Q(LostPicturesWarning(Notes, Named)) + QStringLiteral("\n\nAlle ") +
              QString::number(Notes.LostPictures.size()) + QStringLiteral(" Stellen stehen unter \u201E") +
              Button + QStringLiteral("\u201C.");
      Details = Q(LostPicturesList(Notes));
    }
    ShowWarning(Head + Q(LostPicturesWarning(Notes)), Shown, Details);
  } else {
    SetStatus(QStringLiteral("PDF erstellt: ") + NameOf(PdfName) + QStringLiteral("  \u2013  Ordner: ") +
                  DirOf(PdfName),
              true);
  }
  if (chkOpenAfter->isChecked()) ShellOpen(PdfName, false);
}

void TFrmMain::SetStatus(const QString& Text, bool Ok) {
  ShowCut(lblStatus, Text);
  SetTextColor(lblStatus, Ok ? Green : Red);
  QCoreApplication::processEvents();
}

void TFrmMain::ShowError(const QString& Msg) { FServices.ShowError(this, Msg); }

void TFrmMain::ShowWarning(const QString& Msg, const QString& Shown, const QString& Details) {
  FServices.ShowWarning(this, Msg, Shown, Details);
}

void TFrmMain::BtnPdfClick() {
  if (QFileInfo(FLastPdf).isFile()) ShellOpen(FLastPdf, false);
}

void TFrmMain::BtnFolderClick() {
  if (QFileInfo(FLastPdf).isFile()) ShellOpen(FLastPdf, true);
}

void TFrmMain::LinkClick(const QLabel* Link) { ShellOpen(Link->property(LinkTarget).toString(), false); }

void TFrmMain::ShellOpen(const QString& Path, bool Reveal) { FServices.ShellOpen(Path, Reveal); }

} // namespace quendal

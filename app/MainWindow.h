#pragma once
// The program's one window, built in code: the header with the logo and the maker's contact
// block, the two options, the file and content rows, the PDF buttons, the status line and the
// footer. And everything the window does with a file: the start timer, drag and drop, the open
// and save dialogs, and one processing run per file from loading through the summary to the
// written PDF.

#include <QRgb>
#include <QString>
#include <QWidget>

class QCheckBox;
class QLabel;
class QPushButton;
class QTimer;

namespace quendal {

class TWindowServices;

class TFrmMain : public QWidget {
public:
  // Builds the window and arms the start timer. Services stand for the desktop: command line,
  // dialogs and the open command.
  explicit TFrmMain(TWindowServices& Services, QWidget* AOwner = nullptr);

  QLabel* imgLogo = nullptr;
  QLabel* lblStatus = nullptr;
  QLabel* lblFile = nullptr;
  QLabel* lblInfo = nullptr;
  QCheckBox* chkFormular = nullptr;
  QCheckBox* chkOpenAfter = nullptr;
  QPushButton* btnOpen = nullptr;
  QPushButton* btnPdf = nullptr;
  QPushButton* btnFolder = nullptr;
  QTimer* tmrStart = nullptr;

  // Once, shortly after start: converts the file named by the first argument, or asks for one.
  void TmrStartTimer();
  void BtnOpenClick();
  void AskForGaebFile();
  // The open dialog's GAEB patterns, joined by ";".
  static QString GaebFilterMask();
  // Loads FileName (a full path), shows its summary and writes its PDF: next to it, or where the
  // user says when AskSave. Every outcome ends up in the status line.
  void ProcessFile(const QString& FileName, bool AskSave);
  // Shows Text in green (Ok) or red, and lets the window paint before the caller goes on.
  void SetStatus(const QString& Text, bool Ok);
  void ShowError(const QString& Msg);
  void ShowWarning(const QString& Msg, const QString& Shown, const QString& Details);
  void BtnPdfClick();
  void BtnFolderClick();
  void LinkClick(const QLabel* Link);
  void ShellOpen(const QString& Path, bool Reveal);

protected:
  void dragEnterEvent(QDragEnterEvent* Event) override;
  void dragMoveEvent(QDragMoveEvent* Event) override;
  void dropEvent(QDropEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
  void BuildUI();
  QLabel* MakeLabel(QWidget* Parent, const QString& Text, bool Bold, QRgb Color, int X, int Y, int Size);
  QLabel* MakeLink(QWidget* Parent, const QString& Text, const QString& Target, int X, int Y);
  QWidget* MakeRect(Qt::Alignment Align, QRgb Color, int Height);
  QPushButton* MakeButton(const QString& Text, void (TFrmMain::*OnClick)(), int X, int Y, int W, int H);
  void LoadLogo();
  // Runs an event handler. Qt cannot carry an exception out of an event handler, so what one
  // raises ends there and the user sees its message, as for any unhandled failure.
  template <class F> void Guarded(F&& Handler);

  TWindowServices& FServices;
  QString FLastPdf;     // the last PDF written
  QString FLastDir;     // folder of the last file handled, with a trailing separator
  int FTopFree = 0;     // the bands docked so far cover the client area above this line
  int FBottomFree = 0;  // ... and below this one
};

} // namespace quendal

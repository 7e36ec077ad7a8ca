/*
 * Gives the window its desktop services through Qt: the command-line arguments without the program
 * name, modal file dialogs built from a TFileDialogRequest, error and warning boxes also echoed to
 * standard error, and opening through ShellOpen. Each Make function configures a dialog or box and
 * hands it to the caller; the TDesktopServices methods run it modally with exec, and the
 * unique_ptr destroys it afterwards. Open dialogs accept only an existing file, while save dialogs
 * accept any name, add the default suffix and ask before overwriting.
 */
#include "app/WindowServices.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QMessageBox>

#include <cstdio>

#include "app/ShellOpen.h"

namespace quendal {

namespace {

std::unique_ptr<QFileDialog> MakeFileDialog(QWidget* Parent, const TFileDialogRequest& Request) {
  auto Dlg = std::make_unique<QFileDialog>(Parent, Request.Title, Request.Folder);
  Dlg->setNameFilters(Request.Filters);
  // Starts the dialog on the first entry of the list; with an empty list nothing is selected.
  if (!Request.Filters.isEmpty()) Dlg->selectNameFilter(Request.Filters.first());
  // The entries read as their descriptions, without the long pattern lists behind them.
  Dlg->setOption(QFileDialog::HideNameFilterDetails);
  return Dlg;
}

// The one chosen file of a confirmed dialog, or false.
bool Run(QFileDialog& Dlg, QString& FileName) {
  if (Dlg.exec() != QDialog::Accepted) return false;
  const QStringList Files = Dlg.selectedFiles();
  // A confirmed dialog that reports no selection counts as cancelled, so FileName is written only
  // on success.
  if (Files.isEmpty()) return false;
  FileName = Files.first();
  return true;
}

} // namespace

std::unique_ptr<QFileDialog> MakeOpenDialog(QWidget* Parent, const TFileDialogRequest& Request) {
  auto Dlg = MakeFileDialog(Parent, Request);
  Dlg->setAcceptMode(QFileDialog::AcceptOpen);
  Dlg->setFileMode(QFileDialog::ExistingFile);
  return Dlg;
}

std::unique_ptr<QFileDialog> MakeSaveDialog(QWidget* Parent, const TFileDialogRequest& Request) {
  auto Dlg = MakeFileDialog(Parent, Request);
  Dlg->setAcceptMode(QFileDialog::AcceptSave);
  Dlg->setFileMode(QFileDialog::AnyFile);
  Dlg->setDefaultSuffix(Request.DefaultSuffix);
  // Turns overwrite confirmation on, so an existing file is replaced only after the user agrees.
  Dlg->setOption(QFileDialog::DontConfirmOverwrite, false);
  // Suggests the name inside Request.Folder; an empty name leaves the field blank.
  if (!Request.FileName.isEmpty()) Dlg->selectFile(Request.FileName);
  return Dlg;
}

namespace {

std::unique_ptr<QMessageBox> MakeMessageBox(QWidget* Parent, QMessageBox::Icon Icon,
                                            const QString& Title, const QString& Msg) {
  auto Box = std::make_unique<QMessageBox>(Icon, Title, Msg, QMessageBox::Ok, Parent);
  Box->setTextFormat(Qt::PlainText);  // messages carry file names and bill texts
  Box->setDefaultButton(QMessageBox::Ok);
  return Box;
}

// Also on standard error, where a run without a desktop (a virtual display, a script) can read
// what came of it.
void ToStandardError(const char* Lead, const QString& Msg) {
  std::fprintf(stderr, "%s: %s\n", Lead, Msg.toUtf8().constData());
  std::fflush(stderr);
}

} // namespace

std::unique_ptr<QMessageBox> MakeErrorBox(QWidget* Parent, const QString& Msg) {
  return MakeMessageBox(Parent, QMessageBox::Critical, QStringLiteral("Fehler"), Msg);
}

std::unique_ptr<QMessageBox> MakeWarningBox(QWidget* Parent, const QString& Msg, const QString& Details) {
  auto Box = MakeMessageBox(Parent, QMessageBox::Warning, QStringLiteral("Warnung"), Msg);
  if (!Details.isEmpty()) Box->setDetailedText(Details);
  return Box;
}

// Drops the first entry, the program itself, so index 0 holds the first user argument.
QStringList TDesktopServices::Arguments() { return QCoreApplication::arguments().mid(1); }

bool TDesktopServices::AskOpenFile(QWidget* Parent, const TFileDialogRequest& Request, QString& FileName) {
  return Run(*MakeOpenDialog(Parent, Request), FileName);
}

bool TDesktopServices::AskSaveFile(QWidget* Parent, const TFileDialogRequest& Request, QString& FileName) {
  return Run(*MakeSaveDialog(Parent, Request), FileName);
}

void TDesktopServices::ShowError(QWidget* Parent, const QString& Msg) {
  ToStandardError("Fehler", Msg);
  MakeErrorBox(Parent, Msg)->exec();
}

void TDesktopServices::ShowWarning(QWidget* Parent, const QString& Msg, const QString& Shown,
                                   const QString& Details) {
  ToStandardError("Warnung", Msg);
  // The box shows Shown when it is given and Msg otherwise; standard error always receives the
  // full Msg.
  MakeWarningBox(Parent, Shown.isEmpty() ? Msg : Shown, Details)->exec();
}

void TDesktopServices::ShellOpen(const QString& Path, bool Reveal) { quendal::ShellOpen(Path, Reveal); }

} // namespace quendal

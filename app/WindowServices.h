#pragma once
// What the window asks of the desktop: its command line, the open and save dialogs, the error
// and warning dialogs and the open command. The window reaches them only through
// TWindowServices, so that tests can answer the dialogs and see what would have been opened;
// TDesktopServices is the real desktop.

#include <QString>
#include <QStringList>

#include <memory>

class QFileDialog;
class QMessageBox;
class QWidget;

namespace quendal {

// How a file dialog is to be set up.
struct TFileDialogRequest {
  QString Title;
  QStringList Filters;    // Qt name filters ("Text (*.a *.b)"); the first one is selected
  QString Folder;         // where it starts; empty: the dialog's own choice
  QString FileName;       // the proposed name (save dialog)
  QString DefaultSuffix;  // added to a typed name without extension (save dialog)
};

class TWindowServices {
public:
  virtual ~TWindowServices() = default;
  // The program's command-line arguments after its own name.
  virtual QStringList Arguments() = 0;
  // Modal file dialogs owned by Parent; false when the user cancels.
  virtual bool AskOpenFile(QWidget* Parent, const TFileDialogRequest& Request, QString& FileName) = 0;
  virtual bool AskSaveFile(QWidget* Parent, const TFileDialogRequest& Request, QString& FileName) = 0;
  // A modal error message with one OK button; returns when the user has closed it.
  virtual void ShowError(QWidget* Parent, const QString& Msg) = 0;
  // The same for a warning: the work was done, but the user has to know what it left out. Msg
  // is the whole warning. Where it names more than a message box should hold, Shown is what
  // the box says instead and Details the whole list, which the box keeps behind its details
  // button; both are empty otherwise.
  virtual void ShowWarning(QWidget* Parent, const QString& Msg, const QString& Shown,
                           const QString& Details) = 0;
  // Opens a document or link in the user's default program, or (Reveal) shows the file in
  // the file manager; does not wait.
  virtual void ShellOpen(const QString& Path, bool Reveal) = 0;
};

class TDesktopServices : public TWindowServices {
public:
  QStringList Arguments() override;
  bool AskOpenFile(QWidget* Parent, const TFileDialogRequest& Request, QString& FileName) override;
  bool AskSaveFile(QWidget* Parent, const TFileDialogRequest& Request, QString& FileName) override;
  // The dialog, and the message on standard error after "Fehler: ".
  void ShowError(QWidget* Parent, const QString& Msg) override;
  // The dialog, and the whole message on standard error after "Warnung: ".
  void ShowWarning(QWidget* Parent, const QString& Msg, const QString& Shown,
                   const QString& Details) override;
  void ShellOpen(const QString& Path, bool Reveal) override;
};

// The dialogs as TDesktopServices shows them, set up but not yet shown.
// Open: one existing file. Save: asks before replacing a file.
std::unique_ptr<QFileDialog> MakeOpenDialog(QWidget* Parent, const TFileDialogRequest& Request);
std::unique_ptr<QFileDialog> MakeSaveDialog(QWidget* Parent, const TFileDialogRequest& Request);
std::unique_ptr<QMessageBox> MakeErrorBox(QWidget* Parent, const QString& Msg);
// Details, where not empty, behind the box's details button.
std::unique_ptr<QMessageBox> MakeWarningBox(QWidget* Parent, const QString& Msg,
                                            const QString& Details = {});

} // namespace quendal

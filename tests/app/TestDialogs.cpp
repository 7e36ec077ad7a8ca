// The real dialogs of the desktop services: how they are set up, and what a user's answer
// gives back, answered on the offscreen platform as a user would.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <functional>

#include "AppTestUtil.h"
#include "TestTools.h"
#include "app/QtGerman.h"
#include "app/WindowServices.h"

using namespace quendal;
using namespace quendal::test;

namespace {

TFileDialogRequest SaveRequest(const QString& Folder) {
  return {QStringLiteral("PDF speichern unter"), {QStringLiteral("PDF-Dokument (*.pdf)")}, Folder,
          QStringLiteral("priced.pdf"), QStringLiteral("pdf")};
}

// Runs Answer on the modal dialog of type T once it is shown.
template <class T> void WhenModal(std::function<void(T*)> Answer) {
  QTimer::singleShot(0, [Answer] {
    T* Modal = nullptr;
    (void)QTest::qWaitFor(
        [&] { return (Modal = qobject_cast<T*>(QApplication::activeModalWidget())) != nullptr; }, 5000);
    ASSERT_NE(Modal, nullptr) << "no dialog shown";
    Answer(Modal);
  });
}

// Types a name into a file dialog and confirms it, as the user does.
void TypeAndConfirm(QFileDialog* Dlg, const QString& Name) {
  auto* Edit = Dlg->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  ASSERT_NE(Edit, nullptr);
  Edit->setText(Name);
  QTest::keyClick(Edit, Qt::Key_Return);
}

// A control's text as it reads, without the "&" of its keyboard shortcut.
QString Shown(const QString& Text) { return QString(Text).remove(u'&'); }

} // namespace

TEST(Dialogs, OpenDialogSetup) {
  TFileDialogRequest Request{QStringLiteral("GAEB-Datei auswählen"),
                             {QStringLiteral("GAEB-Dateien (P8x, X8x, D8x, B8x, XML) (*.p83 *.x83)"),
                              QStringLiteral("Alle Dateien (*)")},
                             QStringLiteral("/tmp/"), {}, {}};
  auto Dlg = MakeOpenDialog(nullptr, Request);
  EXPECT_EQ(Dlg->windowTitle(), Request.Title);
  EXPECT_EQ(Dlg->acceptMode(), QFileDialog::AcceptOpen);
  EXPECT_EQ(Dlg->fileMode(), QFileDialog::ExistingFile);  // one file, and it must exist
  EXPECT_EQ(Dlg->nameFilters(), Request.Filters);
  EXPECT_EQ(Dlg->selectedNameFilter(), QStringLiteral("GAEB-Dateien (P8x, X8x, D8x, B8x, XML)"));  // as shown
  EXPECT_TRUE(Dlg->testOption(QFileDialog::HideNameFilterDetails));
  EXPECT_EQ(Dlg->directory().absolutePath(), QStringLiteral("/tmp"));
}

TEST(Dialogs, SaveDialogSetup) {
  TTempDir Tmp;
  auto Dlg = MakeSaveDialog(nullptr, SaveRequest(QPath(Tmp.Path()) + "/"));
  EXPECT_EQ(Dlg->windowTitle(), QStringLiteral("PDF speichern unter"));
  EXPECT_EQ(Dlg->acceptMode(), QFileDialog::AcceptSave);
  EXPECT_EQ(Dlg->defaultSuffix(), QStringLiteral("pdf"));
  EXPECT_FALSE(Dlg->testOption(QFileDialog::DontConfirmOverwrite));
  EXPECT_EQ(Dlg->nameFilters(), QStringList{QStringLiteral("PDF-Dokument (*.pdf)")});
  EXPECT_EQ(Dlg->directory().absolutePath(), QPath(Tmp.Path()));
  EXPECT_EQ(Dlg->selectedFiles(), QStringList{QPath(Tmp / "priced.pdf")});
}

TEST(Dialogs, ErrorAndWarningBoxesShowTheMessageAsTyped) {
  const QString Msg = QStringLiteral("Die Datei konnte nicht gelesen werden:\n\n<b>A & B</b>");
  struct {
    std::unique_ptr<QMessageBox> Box;
    QMessageBox::Icon Icon;
    QString Title;
  } Cases[] = {{MakeErrorBox(nullptr, Msg), QMessageBox::Critical, QStringLiteral("Fehler")},
               {MakeWarningBox(nullptr, Msg), QMessageBox::Warning, QStringLiteral("Warnung")}};
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Title.toStdString());
    EXPECT_EQ(C.Box->icon(), C.Icon);
    EXPECT_EQ(C.Box->windowTitle(), C.Title);
    EXPECT_EQ(C.Box->text(), Msg);
    EXPECT_EQ(C.Box->textFormat(), Qt::PlainText);
    EXPECT_EQ(C.Box->standardButtons(), QMessageBox::Ok);
    EXPECT_EQ(static_cast<QAbstractButton*>(C.Box->defaultButton()), C.Box->button(QMessageBox::Ok));
    EXPECT_EQ(C.Box->detailedText(), QString());
  }
}

// A warning whose list is too long for the box keeps the whole list behind the box's details
// button, whose German words the window's message quotes.
TEST(Dialogs, WarningBoxKeepsTheWholeListBehindItsDetailsButton) {
  const QString Details = QStringLiteral("Position 0001 (Seite 1)\nPosition 0002 (Seite 1)");
  const auto Box = MakeWarningBox(nullptr, QStringLiteral("Kurz"), Details);
  EXPECT_EQ(Box->text(), QStringLiteral("Kurz"));
  EXPECT_EQ(Box->detailedText(), Details);
  QStringList Texts;
  for (const QAbstractButton* B : Box->buttons()) Texts << B->text();
  EXPECT_TRUE(Texts.contains(QStringLiteral("Details einblenden..."))) << Texts.join(u'|').toStdString();
  EXPECT_EQ(static_cast<QAbstractButton*>(Box->defaultButton()), Box->button(QMessageBox::Ok));
}

// Qt's own words in the real dialogs are German, whatever the system's language: the buttons and
// labels of the open and save dialogs, the note on a file that does not exist and the question
// before a file is replaced, with their buttons.
TEST(Dialogs, QtTextsAreGerman) {
  if (!QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_de.qm"))) {
    const char* Why = "Qt's German translation is missing (qt6-translations-l10n; scripts/setup.sh installs it)";
    if (InCI()) FAIL() << Why;
    GTEST_SKIP() << Why;
  }
  TTempDir Tmp;
  Tmp.Write("vorhanden.pdf", "alt");
  const QString Dir = QPath(Tmp.Path());
  struct {
    const char* What;
    bool Save;
    QString Typed, Accept, Question;
    QStringList Answers;  // the question's buttons, sorted
  } Cases[] = {
      {"open dialog, a file that does not exist", false, QStringLiteral("fehlt.p83"), QStringLiteral("Öffnen"),
       QStringLiteral("fehlt.p83\nDie Datei konnte nicht gefunden werden.\n"
                      "Stellen Sie sicher, dass der Dateiname richtig ist."),
       {QStringLiteral("OK")}},
      {"save dialog, a file that exists", true, QStringLiteral("vorhanden.pdf"), QStringLiteral("Speichern"),
       QStringLiteral("Die Datei vorhanden.pdf existiert bereits.\nSoll sie überschrieben werden?"),
       {QStringLiteral("Ja"), QStringLiteral("Nein")}},
  };
  TDesktopServices Desktop;
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.What);
    QStringList Controls, Answers;
    QString Question;
    WhenModal<QFileDialog>([&](QFileDialog* D) {
      const auto* Box = D->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
      ASSERT_NE(Box, nullptr);
      Controls << Shown(Box->button(C.Save ? QDialogButtonBox::Save : QDialogButtonBox::Open)->text())
               << Shown(Box->button(QDialogButtonBox::Cancel)->text());
      for (const char* Name : {"lookInLabel", "fileNameLabel"})
        Controls << Shown(D->findChild<QLabel*>(QString::fromLatin1(Name))->text());
      WhenModal<QMessageBox>([&, D](QMessageBox* Q) {
        Question = Q->text();
        for (const QAbstractButton* B : Q->buttons()) Answers << Shown(B->text());
        Answers.sort();
        Q->defaultButton()->click();  // "OK", or "Nein" before replacing
        D->reject();
      });
      TypeAndConfirm(D, C.Typed);
    });
    QString Got;
    TFileDialogRequest Request = SaveRequest(Dir + "/");
    EXPECT_FALSE(C.Save ? Desktop.AskSaveFile(nullptr, Request, Got) : Desktop.AskOpenFile(nullptr, Request, Got));
    EXPECT_EQ(Controls, (QStringList{C.Accept, QStringLiteral("Abbrechen"), QStringLiteral("Suchen in:"),
                                     QStringLiteral("Dateiname:")}));
    EXPECT_EQ(Question, C.Question);
    EXPECT_EQ(Answers, C.Answers);
  }
  EXPECT_EQ(ReadAll(Tmp / "vorhanden.pdf"), "alt");
}

// Without Qt's German translation the program goes on with Qt's English texts.
TEST(Dialogs, WithoutQtGermanNothingFails) {
  TTempDir Empty;
  EXPECT_FALSE(LoadQtGerman(*QCoreApplication::instance(), QPath(Empty.Path())));
}

// The answers as the window gets them from the real dialogs.
TEST(Dialogs, AnswersOfTheRealDialogs) {
  TTempDir Tmp;
  Tmp.Write("priced.p83", "#begin[GAEB]");
  Tmp.Write("vorhanden.pdf", "alt");
  const QString Dir = QPath(Tmp.Path());
  TDesktopServices Desktop;
  QString Got;

  WhenModal<QFileDialog>([](QFileDialog* D) { TypeAndConfirm(D, QStringLiteral("priced.p83")); });
  EXPECT_TRUE(Desktop.AskOpenFile(nullptr, {QStringLiteral("GAEB-Datei auswählen"), {}, Dir, {}, {}}, Got));
  EXPECT_EQ(Got, Dir + "/priced.p83");

  WhenModal<QFileDialog>([](QFileDialog* D) { D->reject(); });
  EXPECT_FALSE(Desktop.AskOpenFile(nullptr, {QStringLiteral("GAEB-Datei auswählen"), {}, Dir, {}, {}}, Got));

  // A typed name without extension gets the PDF's.
  WhenModal<QFileDialog>([](QFileDialog* D) { TypeAndConfirm(D, QStringLiteral("Angebot")); });
  EXPECT_TRUE(Desktop.AskSaveFile(nullptr, SaveRequest(Dir + "/"), Got));
  EXPECT_EQ(Got, Dir + "/Angebot.pdf");

  // An existing file is replaced only when the user says so.
  bool Asked = false;
  WhenModal<QFileDialog>([&](QFileDialog* D) {
    WhenModal<QMessageBox>([&, D](QMessageBox* Question) {
      Asked = true;
      Question->button(QMessageBox::No)->click();
      D->reject();  // the user thinks again and cancels
    });
    TypeAndConfirm(D, QStringLiteral("vorhanden.pdf"));
  });
  EXPECT_FALSE(Desktop.AskSaveFile(nullptr, SaveRequest(Dir + "/"), Got));
  EXPECT_TRUE(Asked);
  EXPECT_EQ(ReadAll(Tmp / "vorhanden.pdf"), "alt");
}

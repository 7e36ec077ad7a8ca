#pragma once
// Helpers of the window tests: a desktop whose dialogs the test answers, a stand-in for
// xdg-open that records what it was asked to open, file access as a user other than root, and
// the fixtures.

#include <gtest/gtest.h>
#include <sys/fsuid.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QStringList>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "TestFiles.h"
#include "app/WindowServices.h"
#include "gaeb/Exception.h"

// QStrings in test failures as text.
inline void PrintTo(const QString& S, std::ostream* Os) { *Os << '"' << S.toStdString() << '"'; }

namespace quendal::test {

inline QString QPath(const std::filesystem::path& P) { return QString::fromStdString(P.string()); }

inline std::filesystem::path AppFixture(const std::string& Name) {
  return std::filesystem::path(QUENDAL_TEST_DATA) / "app" / Name;
}

// Copies a fixture under tests/data into Dir as Name and returns the copy's full path.
inline QString CopyFixture(const TTempDir& Dir, const std::string& Fixture, const std::string& Name) {
  std::filesystem::copy_file(std::filesystem::path(QUENDAL_TEST_DATA) / Fixture, Dir / Name);
  return QPath(Dir / Name);
}

// Stands for the desktop: the test sets the command line and the answers of the dialogs, and
// reads what the window asked and opened.
class TFakeDesktop : public TWindowServices {
public:
  QStringList Args;
  std::optional<QString> OpenAnswer;  // empty: the user cancels the open dialog
  std::optional<QString> SaveAnswer;  // empty: the user cancels the save dialog
  bool SaveRaises = false;            // the save dialog fails with an exception

  std::vector<TFileDialogRequest> OpenAsked, SaveAsked;
  QStringList Errors, Warnings;
  QStringList WarningsShown, WarningDetails;  // beside each warning: what the box says instead, its details
  std::vector<std::pair<QString, bool>> Opened;  // path and Reveal

  QStringList Arguments() override { return Args; }
  bool AskOpenFile(QWidget*, const TFileDialogRequest& Request, QString& FileName) override {
    OpenAsked.push_back(Request);
    if (!OpenAnswer) return false;
    FileName = *OpenAnswer;
    return true;
  }
  bool AskSaveFile(QWidget*, const TFileDialogRequest& Request, QString& FileName) override {
    SaveAsked.push_back(Request);
    if (SaveRaises) throw Exception(u"Der Dialog ist ausgefallen.");
    if (!SaveAnswer) return false;
    FileName = *SaveAnswer;
    return true;
  }
  void ShowError(QWidget*, const QString& Msg) override { Errors << Msg; }
  void ShowWarning(QWidget*, const QString& Msg, const QString& Shown, const QString& Details) override {
    Warnings << Msg;
    WarningsShown << Shown;
    WarningDetails << Details;
  }
  void ShellOpen(const QString& Path, bool Reveal) override { Opened.emplace_back(Path, Reveal); }
};

// A program named xdg-open first on PATH (for this process and what it starts) that records
// its arguments, one file per call, and opens nothing. PATH is restored on destruction.
class TFakeOpener {
public:
  TFakeOpener() : FOldPath(qgetenv("PATH")) {
    std::filesystem::create_directory(FDir / "bin");
    std::filesystem::create_directory(FDir / "calls");
    const std::filesystem::path Script = FDir / "bin" / "xdg-open";
    std::ofstream(Script) << "#!/bin/sh\n"
                             "f=$(mktemp '"
                          << (FDir / "calls").string()
                          << "/call.XXXXXX')\n"
                             "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$f.part\"\n"
                             "mv \"$f.part\" \"$f.done\"\n";
    std::filesystem::permissions(Script, std::filesystem::perms::owner_all);
    qputenv("PATH", QByteArray::fromStdString((FDir / "bin").string()) + ":" + FOldPath);
  }
  ~TFakeOpener() { qputenv("PATH", FOldPath); }
  TFakeOpener(const TFakeOpener&) = delete;
  TFakeOpener& operator=(const TFakeOpener&) = delete;

  // The argument lists of the finished calls.
  std::vector<QStringList> Calls() const {
    std::vector<QStringList> Out;
    for (const auto& E : std::filesystem::directory_iterator(FDir / "calls")) {
      if (E.path().extension() != ".done") continue;
      QStringList Args;
      const std::string Bytes = ReadAll(E.path());
      for (std::size_t Start = 0, End; (End = Bytes.find('\0', Start)) != std::string::npos; Start = End + 1)
        Args << QString::fromStdString(Bytes.substr(Start, End - Start));
      Out.push_back(Args);
    }
    return Out;
  }
  // Waits up to Ms for Count finished calls.
  std::vector<QStringList> WaitForCalls(std::size_t Count, int Ms = 10000) const {
    (void)QTest::qWaitFor([&] { return Calls().size() >= Count; }, Ms);
    return Calls();
  }

private:
  TTempDir FDir;
  QByteArray FOldPath;
};

// While it lives, this thread's file access is checked as for a user other than root, so that a
// folder without write permission refuses a test run by root too: root takes the file-system
// identity of "nobody", which also drops its right to pass over permissions. Anyone else's
// access is checked as it is.
class TOtherUser {
public:
  TOtherUser() {
    if (::geteuid() != 0) return;
    ::setfsgid(Nobody);
    ::setfsuid(Nobody);
    FSwitched = true;
  }
  ~TOtherUser() {
    if (!FSwitched) return;
    ::setfsuid(0);
    ::setfsgid(0);
  }
  TOtherUser(const TOtherUser&) = delete;
  TOtherUser& operator=(const TOtherUser&) = delete;

  // Whether access is now checked as for a user other than root (an invalid identity only
  // reports the current one).
  bool Holds() const { return ::geteuid() != 0 || ::setfsuid(static_cast<uid_t>(-1)) == Nobody; }

private:
  static constexpr int Nobody = 65534;
  bool FSwitched = false;
};

} // namespace quendal::test

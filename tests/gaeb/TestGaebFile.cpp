// The file layer under both readers: why a file cannot be read, in German and with its path,
// and which file on the disk a loaded bill came from.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "TestFiles.h"
#include "TestIsolation.h"
#include "gaeb/Exception.h"
#include "gaeb/GaebFile.h"
#include "gaeb/GaebModel.h"
#include "gaeb/GaebReader.h"

using namespace quendal;
using namespace quendal::test;
namespace fs = std::filesystem;

namespace {

// The message of loading Path; "" when it loads.
std::string LoadMessage(const fs::path& Path) {
  try {
    OpenGaebFile(Utf8ToUtf16(Path.string()));
    return "";
  } catch (const Exception& E) {
    return E.what();
  }
}

} // namespace

// Each refusal at once: a pipe that no program writes to must not keep the open waiting.
TEST(GaebFile, UnreadableFileSaysWhyInGerman) {
  TTempDir T;
  fs::create_directories(T / "ordner");
  std::ofstream(T / "datei.txt") << "x";
  std::ofstream(T / "gesperrt.p83") << "#begin[GAEB]\n";
  fs::permissions(T / "gesperrt.p83", fs::perms::none);
  fs::create_symlink("schleife.p83", T / "schleife.p83");
  ASSERT_EQ(::mkfifo((T / "pipe.p83").c_str(), 0600), 0);
  const std::string Missing = "Die Datei oder ihr Ordner existiert nicht.";
  struct TCase {
    fs::path Path;
    std::string Reason;
    bool AsUser = false;  // read by an unprivileged user, for whom access rights count
  } Cases[] = {
      {T / "fehlt.p83", Missing},
      {T / "fehlt" / "lv.p83", Missing},
      {T / "datei.txt" / "lv.p83", "Ein Teil des Pfades ist kein Ordner."},
      {T / "ordner", "Der Pfad ist ein Ordner."},
      {T / (std::string(300, 'a') + ".p83"), "Der Dateiname ist zu lang."},
      {T / "gesperrt.p83", "Zugriff verweigert.", true},
      {T / "schleife.p83", "Der Pfad führt über zu viele symbolische Verknüpfungen, vermutlich im Kreis."},
      {T / "pipe.p83", "Sie ist keine gewöhnliche Datei, sondern eine Pipe (FIFO)."},
      {"/dev/zero", "Sie ist keine gewöhnliche Datei, sondern ein Gerät."},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Path.string());
    const TChildResult R = RunInChild(
        [&](std::string& Out) {
          if (C.AsUser && !BecomeUnprivileged(T.Path())) return Out = "no other user", CannotIsolate;
          Out = LoadMessage(C.Path);
          return 0;
        },
        20);
    REQUIRE_ISOLATED(R);
    EXPECT_EQ(R.Code, 0) << "a load that blocks is ended by SIGALRM";
    EXPECT_EQ(R.Out, "Die Datei \u201E" + C.Path.string() + "\u201C kann nicht gelesen werden: " + C.Reason);
  }
}

// The bill knows its file by the file itself, not by the name: every link to it is that
// file, a copy is not. A bill that was never read from a file is no file at all.
TEST(GaebFile, BillKnowsItsFileThroughEveryLink) {
  for (const std::string Fixture : {"priced.p83", "unpriced.x83"}) {
    SCOPED_TRACE(Fixture);
    TTempDir T;
    const fs::path Bill = T / Fixture;
    fs::copy_file(fs::path(QUENDAL_TEST_DATA) / "app" / Fixture, Bill);
    fs::create_symlink(Fixture, T / "verweis");
    fs::create_hard_link(Bill, T / "hart");
    fs::copy_file(Bill, T / "kopie");
    const auto Doc = OpenGaebFile(Utf8ToUtf16(Bill.string()));
    const TGaebDoc Fresh;
    for (const auto& [Name, Same] : {std::pair{Bill, true}, {T / "verweis", true}, {T / "hart", true},
                                     {T / "." / Fixture, true}, {T / "kopie", false},
                                     {T / "fehlt", false}}) {
      EXPECT_EQ(IsSameFile(Utf8ToUtf16(Name.string()), Doc->Source), Same) << Name;
      EXPECT_FALSE(IsSameFile(Utf8ToUtf16(Name.string()), Fresh.Source)) << Name;
    }
  }
}

// The bill also knows the names it was read through: the name given and the file its link
// led to. Another file put there since, as an editor or a sync client saves by renaming a new
// version over the old, is still at such a name; so it is through a link to its folder or a
// path with "..". Any other name is not.
TEST(GaebFile, BillKnowsTheNamesItWasReadThrough) {
  for (const std::string Fixture : {"priced.p83", "unpriced.x83"}) {
    SCOPED_TRACE(Fixture);
    TTempDir T;
    fs::create_directories(T / "lv");
    fs::create_directories(T / "sub");
    const fs::path Bill = T / "lv" / Fixture;
    fs::copy_file(fs::path(QUENDAL_TEST_DATA) / "app" / Fixture, Bill);
    fs::create_symlink(Bill, T / "verweis");
    fs::create_symlink("lv", T / "ordner");
    fs::create_symlink("schleife", T / "schleife");
    const auto Doc = OpenGaebFile(Utf8ToUtf16((T / "verweis").string()));
    // A new version of the bill takes its name, and a file takes the link's.
    const auto PutOver = [](const fs::path& Name) {
      const fs::path New = Name.parent_path() / "neu.tmp";
      std::ofstream(New) << "neue Fassung";
      fs::rename(New, Name);
    };
    PutOver(Bill);
    EXPECT_FALSE(IsSameFile(Utf8ToUtf16(Bill.string()), Doc->Source)) << "another file now";
    PutOver(T / "verweis");
    for (const auto& [Name, Read] : {std::pair{Bill, true}, {T / "verweis", true}, {T / "ordner" / Fixture, true},
                                     {T / "sub" / ".." / "lv" / Fixture, true}, {T / "lv" / "." / Fixture, true},
                                     {T / "sub" / Fixture, false}, {T / "lv" / "anderes.pdf", false},
                                     {T / "schleife", false}, {T / "fehlt" / Fixture, false}}) {
      EXPECT_EQ(WasReadThrough(Utf8ToUtf16(Name.string()), Doc->Source), Read) << Name;
      EXPECT_FALSE(WasReadThrough(Utf8ToUtf16(Name.string()), TGaebDoc().Source)) << Name;
    }
  }
}

// The file layer under both readers: why a file cannot be read, in German and with its path,
// and which file on the disk a loaded bill came from.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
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

TEST(GaebFile, UnreadableFileSaysWhyInGerman) {
  TTempDir T;
  fs::create_directories(T / "ordner");
  std::ofstream(T / "datei.txt") << "x";
  std::ofstream(T / "gesperrt.p83") << "#begin[GAEB]\n";
  fs::permissions(T / "gesperrt.p83", fs::perms::none);
  fs::create_symlink("schleife.p83", T / "schleife.p83");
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
      // A cause without a German text of its own keeps the system's.
      {T / "schleife.p83",
       "Systemfehler " + std::to_string(ELOOP) + " (" + std::strerror(ELOOP) + ")."},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Path.string());
    const TChildResult R = RunInChild([&](std::string& Out) {
      if (C.AsUser && !BecomeUnprivileged(T.Path())) return Out = "no other user", CannotIsolate;
      Out = LoadMessage(C.Path);
      return 0;
    });
    REQUIRE_ISOLATED(R);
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

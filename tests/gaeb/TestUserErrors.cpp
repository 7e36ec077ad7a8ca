// Failures of the C++ library reach the user as a German message: the shared
// translation, and a real out-of-memory while loading under an address-space limit.

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include "TestFiles.h"
#include "gaeb/Exception.h"
#include "gaeb/GaebCodepage.h"

using namespace quendal;
using quendal::test::TTempDir;

namespace {

const std::string OutOfMemory =
    "Die Datei konnte nicht verarbeitet werden: Der Arbeitsspeicher reicht nicht aus.";
const std::string Unexpected =
    "Die Datei konnte nicht verarbeitet werden: Im Programm ist ein unerwarteter Fehler aufgetreten.";

// AddressSanitizer reserves terabytes of shadow memory, so no address-space
// limit can be set under it.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool AddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool AddressSanitizer = true;
#else
constexpr bool AddressSanitizer = false;
#endif
#else
constexpr bool AddressSanitizer = false;
#endif

// Loads File in a child process (tests/tools/load_limited) whose address
// space may grow by only HeadroomMb megabytes, and returns what it reports:
// the message of the Exception it caught, "loaded", or how it died.
std::string LoadWithLimitedMemory(const std::u16string& File, int HeadroomMb) {
  const std::string Path = Utf16ToUtf8(File), Mb = std::to_string(HeadroomMb);
  int Pipe[2];
  if (::pipe(Pipe) != 0) return "pipe failed";
  const pid_t Child = ::fork();
  if (Child == 0) {
    ::dup2(Pipe[1], STDOUT_FILENO);
    ::close(Pipe[0]);
    ::close(Pipe[1]);
    const char* Args[] = {QUENDAL_LOAD_LIMITED, Path.c_str(), Mb.c_str(), nullptr};
    ::execv(Args[0], const_cast<char* const*>(Args));
    ::_exit(127);
  }
  ::close(Pipe[1]);
  std::string Report;
  char Buf[512];
  for (ssize_t N; (N = ::read(Pipe[0], Buf, sizeof Buf)) > 0;) Report.append(Buf, std::size_t(N));
  ::close(Pipe[0]);
  int Status = 0;
  ::waitpid(Child, &Status, 0);
  if (WIFSIGNALED(Status)) return "child died of signal " + std::to_string(WTERMSIG(Status));
  if (WEXITSTATUS(Status) != 0)
    return "child exited with " + std::to_string(WEXITSTATUS(Status)) + ": " + Report;
  return Report;
}

std::string Repeat(const std::string& Part, std::size_t Count) {
  std::string S;
  S.reserve(Part.size() * Count);
  for (std::size_t I = 0; I < Count; ++I) S += Part;
  return S;
}

} // namespace

TEST(UserErrors, LibraryFailuresBecomeGermanMessages) {
  auto Outcome = [](auto Throw) -> std::string {
    try {
      GuardUserErrors(Throw);
      return "nothing raised";
    } catch (const EFCreateError& E) {
      return std::string("EFCreateError: ") + E.what();
    } catch (const Exception& E) {
      return E.what();
    } catch (int) {
      return "int";
    }
  };
  EXPECT_EQ(Outcome([] { throw Exception(u"Eigene Meldung"); }), "Eigene Meldung");
  EXPECT_EQ(Outcome([] { throw EFCreateError(u"gesperrt"); }), "EFCreateError: gesperrt");
  EXPECT_EQ(Outcome([] { throw std::bad_alloc(); }), OutOfMemory);
  EXPECT_EQ(Outcome([] { throw std::bad_array_new_length(); }), OutOfMemory);
  EXPECT_EQ(Outcome([] { std::u16string().reserve(std::u16string().max_size() + 1); }),
            OutOfMemory); // std::length_error
  EXPECT_EQ(Outcome([] { (void)std::u16string(u"ab").substr(5); }), Unexpected);
  EXPECT_EQ(Outcome([] { throw std::runtime_error("boom"); }), Unexpected);
  EXPECT_EQ(Outcome([] { throw 7; }), "int"); // not a failure of the library: unchanged
  EXPECT_EQ(GuardUserErrors([] { return 42; }), 42);
}

// Files that need hundreds of megabytes, loaded with 64 MB to spare: the
// memory runs out in libxml2's tree, in the bill of a DA XML file and in the
// section tree of a GAEB 2000 file.
TEST(UserErrors, OutOfMemoryWhileLoadingGivesTheGermanMessage) {
  if (AddressSanitizer) GTEST_SKIP() << "no address-space limit under AddressSanitizer";
  TTempDir Dir;
  const struct {
    const char* Name;
    std::string Text;
  } Cases[] = {
      {"tree.x83", "<GAEB><Other>" + Repeat("<a/>", 2'000'000) + "</Other></GAEB>"},
      {"bill.x83", // small for libxml2, but every number is padded to over 1,000 places
       "<GAEB><Award><BoQ><BoQInfo>" +
           Repeat("<BoQBkdn><Type>BoQLevel</Type><Length>255</Length></BoQBkdn>", 4) +
           "<BoQBkdn><Type>Item</Type><Length>255</Length></BoQBkdn></BoQInfo><BoQBody>" +
           Repeat("<BoQCtgy RNoPart=\"1\"><BoQBody>", 4) + "<Itemlist>" +
           Repeat("<Item RNoPart=\"1\"/>", 40'000) + "</Itemlist>" +
           Repeat("</BoQBody></BoQCtgy>", 4) + "</BoQBody></BoQ></Award></GAEB>"},
      {"sections.p83",
       "#begin[GAEB]\n#begin[Vergabe]\n#begin[LV]\n" +
           Repeat("#begin[Position]\n[OZ]1[end]\n#end[Position]\n", 300'000)},
  };
  for (const auto& C : Cases)
    EXPECT_EQ(LoadWithLimitedMemory(Dir.Write(C.Name, C.Text), 64), OutOfMemory) << C.Name;
}

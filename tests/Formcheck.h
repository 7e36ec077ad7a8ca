#pragma once
// Real PDF viewers for the form tests: Mozilla pdf.js (its script sandbox under Node, or its
// viewer page in headless Chromium) through the tool formcheck beside the project, and MuPDF
// through the project's own script tests/tools/mupdf_fill.js under mutool, so that MuPDF
// checks the forms on every machine with mupdf-tools. A test types into fields as a bidder
// would and reads back what the viewer shows. scripts/setup.sh installs the viewers, and in CI
// a missing one fails the test; elsewhere the test skips and says why (no formcheck on a clone
// without ../shared). pdf.js needs Node >= 20.19; on a machine that cannot have it the pdf.js
// tests skip and say so, and MuPDF alone checks the form.

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <map>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "TestTools.h"

namespace quendal::test {

// PdfJs runs pdf.js' script sandbox under Node (about 0.7 s a run); PdfJsPage its viewer
// page with the minified sandbox in Chromium (about 5 s); MuPdf MuPDF's form scripts.
enum class TViewer { PdfJs, PdfJsPage, MuPdf };

inline const char* ViewerName(TViewer V) {
  switch (V) {
    case TViewer::PdfJs: return "pdf.js";
    case TViewer::PdfJsPage: return "pdf.js page in Chromium";
    case TViewer::MuPdf: break;
  }
  return "MuPDF";
}

// How gtest and ctest show a viewer parameter.
inline void PrintTo(TViewer V, std::ostream* Os) { *Os << ViewerName(V); }

// Names the instances of a test run once per viewer.
inline std::string ViewerTestName(const testing::TestParamInfo<TViewer>& I) {
  return I.param == TViewer::PdfJs ? "PdfJs" : I.param == TViewer::PdfJsPage ? "PdfJsPage" : "MuPdf";
}

// Field name and the text typed into it, in typing order. An empty text clears the field.
using TFieldSets = std::vector<std::pair<std::string, std::string>>;

// What the viewer showed once every entry was made.
struct TFormState {
  int Rc = -1;                                // the tool's exit status
  std::map<std::string, std::string> Fields;  // every field of the form and the text it shows
  std::size_t Alerts = 0;                     // JavaScript alerts, e.g. for a refused entry
  std::size_t Errors = 0;                     // JavaScript errors (only pdf.js reports them)
  std::string Output;                         // the whole answer, for failure messages
};

namespace detail {

// Just enough JSON for the tool's answers: objects, arrays, strings, and the spelling of
// numbers and literals.
struct TJson {
  enum TKind { Scalar, String, Array, Object } Kind = Scalar;
  std::string Text;  // a string's value; a number's or literal's spelling
  std::vector<std::string> Keys;
  std::vector<TJson> Items;  // array elements, or the object's values beside Keys

  const TJson* Get(std::string_view Key) const {
    for (std::size_t I = 0; I < Keys.size(); ++I)
      if (Keys[I] == Key) return &Items[I];
    return nullptr;
  }
};

class TJsonReader {
public:
  explicit TJsonReader(std::string_view S) : FS(S) {}

  TJson Value() {
    Space();
    TJson V;
    const char C = Peek();
    if (C == '{' || C == '[') {
      V.Kind = C == '{' ? TJson::Object : TJson::Array;
      const char Close = C == '{' ? '}' : ']';
      ++FPos;
      Space();
      if (Peek() == Close) return ++FPos, V;
      for (;;) {
        if (V.Kind == TJson::Object) {
          Space();
          V.Keys.push_back(Str());
          Expect(':');
        }
        V.Items.push_back(Value());
        Space();
        if (Peek() == Close) return ++FPos, V;
        Expect(',');
      }
    }
    if (C == '"') {
      V.Kind = TJson::String;
      V.Text = Str();
      return V;
    }
    while (FPos < FS.size() && std::string_view(",]} \t\r\n").find(FS[FPos]) == std::string_view::npos)
      V.Text += FS[FPos++];
    if (V.Text.empty()) throw std::runtime_error("JSON: value expected");
    return V;
  }

private:
  char Peek() const { return FPos < FS.size() ? FS[FPos] : '\0'; }
  void Space() {
    while (FPos < FS.size() && std::string_view(" \t\r\n").find(FS[FPos]) != std::string_view::npos) ++FPos;
  }
  void Expect(char C) {
    Space();
    if (Peek() != C) throw std::runtime_error(std::string("JSON: '") + C + "' expected");
    ++FPos;
  }
  unsigned Hex4() {
    if (FPos + 4 > FS.size()) throw std::runtime_error("JSON: short \\u escape");
    const unsigned V = static_cast<unsigned>(std::stoul(std::string(FS.substr(FPos, 4)), nullptr, 16));
    FPos += 4;
    return V;
  }
  void PutUtf8(std::string& Out, unsigned Cp) {
    if (Cp < 0x80) {
      Out += char(Cp);
    } else if (Cp < 0x800) {
      Out += char(0xC0 | Cp >> 6);
      Out += char(0x80 | (Cp & 0x3F));
    } else if (Cp < 0x10000) {
      Out += char(0xE0 | Cp >> 12);
      Out += char(0x80 | (Cp >> 6 & 0x3F));
      Out += char(0x80 | (Cp & 0x3F));
    } else {
      Out += char(0xF0 | Cp >> 18);
      Out += char(0x80 | (Cp >> 12 & 0x3F));
      Out += char(0x80 | (Cp >> 6 & 0x3F));
      Out += char(0x80 | (Cp & 0x3F));
    }
  }
  std::string Str() {
    Expect('"');
    std::string Out;
    for (;;) {
      if (FPos >= FS.size()) throw std::runtime_error("JSON: unterminated string");
      const char C = FS[FPos++];
      if (C == '"') return Out;
      if (C != '\\') {
        Out += C;
        continue;
      }
      const char E = Peek();
      ++FPos;
      switch (E) {
        case 'b': Out += '\b'; break;
        case 'f': Out += '\f'; break;
        case 'n': Out += '\n'; break;
        case 'r': Out += '\r'; break;
        case 't': Out += '\t'; break;
        case 'u': {
          unsigned Cp = Hex4();
          if (Cp >= 0xD800 && Cp < 0xDC00 && FS.substr(FPos, 2) == "\\u") {
            FPos += 2;
            Cp = 0x10000 + ((Cp - 0xD800) << 10) + (Hex4() - 0xDC00);
          }
          PutUtf8(Out, Cp);
          break;
        }
        default: Out += E;  // \" \\ \/
      }
    }
  }

  std::string_view FS;
  std::size_t FPos = 0;
};

inline std::size_t CountOf(const TJson* A) { return A ? A->Items.size() : 0; }

} // namespace detail

// One viewer, found on this machine or not.
class TFormViewer {
public:
  explicit TFormViewer(TViewer V) : FViewer(V) {
    const std::filesystem::path Dir = std::filesystem::path(QUENDAL_TOOLS) / "formcheck";
    // The wrapper would install itself on first use; the tests never do that, setup.sh does.
    const bool Installed = std::filesystem::exists(Dir / "formcheck") && !Home().empty() &&
                           std::filesystem::exists(Home() / "node_modules" / "pdfjs-dist") &&
                           std::filesystem::exists(Home() / ".stamp");
    const std::string Wrapper = "FORMCHECK_NO_APT=1 bash " + Quote(Dir / "formcheck");
    if (V != TViewer::MuPdf) {
      if (Installed && V == TViewer::PdfJsPage && !std::filesystem::exists("/usr/bin/chromium")) {
        FMissing = "chromium is missing (scripts/setup.sh installs it with formcheck)";
        FRequired = InCI();
      } else if (Installed) {
        FCmd = Wrapper + (V == TViewer::PdfJs ? " --engine node" : " --engine browser");
      } else if (NodeRunsPdfJs()) {
        FMissing = std::filesystem::exists(Dir / "formcheck")
                       ? "formcheck is not installed (scripts/setup.sh installs it)"
                       : "pdf.js runs through the harness formcheck, which is not beside the project (no " +
                             Dir.string() + "); MuPDF checks the forms";
        FRequired = InCI();
      } else {
        FMissing = "Node >= 20.19 is not available on this machine, so pdf.js cannot run here; "
                   "only MuPDF checks the form";
      }
    } else if (!HaveTool("mutool")) {
      FMissing = "mutool is missing (Debian's mupdf-tools; scripts/setup.sh installs it)";
      FRequired = InCI();
    } else {
      const std::filesystem::path Script =
          std::filesystem::path(QUENDAL_TEST_DATA).parent_path() / "tools" / "mupdf_fill.js";
      FCmd = "mutool run " + Quote(Script);
    }
  }

  TViewer Viewer() const { return FViewer; }
  // Empty when the viewer runs here, else why it does not.
  const std::string& Missing() const { return FMissing; }
  // Whether its absence fails the test: in CI, unless the machine cannot have it at all.
  bool Required() const { return FRequired; }

  // Opens Pdf, makes the entries in order (each committed like a Tab after typing) and reads
  // every field back.
  TFormState Fill(const std::filesystem::path& Pdf, const TFieldSets& Sets = {}) const {
    TFormState S;
    std::string Cmd = FCmd + " " + Quote(Pdf);
    const bool Own = FViewer == TViewer::MuPdf;
    if (Own) {
      std::string Json = "[";
      for (const auto& [Name, Text] : Sets)
        Json += (Json.size() > 1 ? ",[" : "[") + JsonString(Name) + "," + JsonString(Text) + "]";
      Cmd += " " + Quote(Json + "]");
    } else {
      for (const auto& [Name, Text] : Sets) Cmd += " --set " + Quote(Name + "=" + Text);
    }
    S.Rc = RunCommand(Cmd, S.Output, false);
    const std::size_t Start = S.Output.find('{');
    if (Start == std::string::npos) {
      ADD_FAILURE() << ViewerName(FViewer) << " gave no answer (exit " << S.Rc << "):\n" << S.Output;
      return S;
    }
    try {
      const detail::TJson Root = detail::TJsonReader(std::string_view(S.Output).substr(Start)).Value();
      S.Alerts = detail::CountOf(Root.Get("alerts"));
      S.Errors = detail::CountOf(Root.Get("errors"));
      if (Own) {
        // The script's answer: a failure in "error", each field's shown text in "all".
        if (Root.Get("error")) S.Rc = 3;
        if (const detail::TJson* All = Root.Get("all")) {
          for (std::size_t I = 0; I < All->Keys.size(); ++I) {
            const detail::TJson* D = All->Items[I].Get("display");
            S.Fields[All->Keys[I]] = D && D->Kind == detail::TJson::String ? D->Text : "";
          }
        }
      } else if (const detail::TJson* F = Root.Get("fields")) {
        for (std::size_t I = 0; I < F->Keys.size(); ++I) S.Fields[F->Keys[I]] = F->Items[I].Text;
      }
    } catch (const std::exception& E) {
      ADD_FAILURE() << ViewerName(FViewer) << ": " << E.what() << " in:\n" << S.Output;
    }
    return S;
  }

private:
  static std::filesystem::path Home() {
    if (const char* H = std::getenv("FORMCHECK_HOME"); H && *H) return H;
    if (const char* X = std::getenv("XDG_CACHE_HOME"); X && *X) return std::filesystem::path(X) / "formcheck";
    if (const char* H = std::getenv("HOME"); H && *H) return std::filesystem::path(H) / ".cache" / "formcheck";
    return {};
  }
  static bool NodeRunsPdfJs() {
    std::string Out;
    return RunCommand("node -e 'const [a,b]=process.versions.node.split(\".\").map(Number);"
                      "process.exit(a>20||(a==20&&b>=19)?0:1)'",
                      Out) == 0;
  }
  static std::string JsonString(const std::string& S) {
    std::string R = "\"";
    for (char C : S) {
      if (C == '"' || C == '\\') R += '\\';
      R += C;
    }
    return R + "\"";
  }

  TViewer FViewer;
  std::string FCmd;
  std::string FMissing;
  bool FRequired = false;
};

// Declares Var, the viewer Which; fails the test when the viewer is missing where it must
// run (CI), else skips it with the reason.
#define REQUIRE_VIEWER(Var, Which)                          \
  const ::quendal::test::TFormViewer Var(Which);            \
  if (!Var.Missing().empty()) {                             \
    if (Var.Required()) FAIL() << Var.Missing();            \
    GTEST_SKIP() << Var.Missing();                          \
  }

} // namespace quendal::test

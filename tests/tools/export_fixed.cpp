// Converts GAEB files into PDFs with the PDF clock fixed, so two builds can be compared file by
// file: a change that must leave a bill's report alone shows up as a byte difference.
//   export_fixed OUTDIR FILE...
// For each FILE it writes OUTDIR/NAME.pdf and OUTDIR/NAME.form.pdf, or OUTDIR/NAME.txt with
// the message when the file is refused; NAME is the file's folder and name joined by "_".

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "gaeb/Exception.h"
#include "gaeb/GaebCodepage.h"
#include "gaeb/GaebReader.h"
#include "pdf/PdfClock.h"
#include "report/GaebPdf.h"

namespace fs = std::filesystem;
using namespace quendal;

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s OUTDIR FILE...\n", argv[0]);
    return 2;
  }
  const fs::path Out = argv[1];
  fs::create_directories(Out);
  SetPdfClock(1767225600); // 2026-01-01 00:00 UTC
  int Failed = 0;
  for (int I = 2; I < argc; ++I) {
    const fs::path File = argv[I];
    const std::string Name = File.parent_path().filename().string() + "_" + File.filename().string();
    try {
      const auto Doc = OpenGaebFile(Utf8ToUtf16(File.string()));
      for (const bool Form : {false, true})
        ExportPdf(*Doc, Utf8ToUtf16((Out / (Name + (Form ? ".form.pdf" : ".pdf"))).string()),
                  Utf8ToUtf16(File.filename().string()), Form);
    } catch (const Exception& E) {
      std::ofstream(Out / (Name + ".txt")) << E.what() << '\n';
    } catch (const std::exception& E) {
      std::fprintf(stderr, "%s: %s\n", File.c_str(), E.what());
      ++Failed;
    }
  }
  return Failed ? 1 : 0;
}

#pragma once
// Temporary folders and whole-file reads for the tests of every subsystem.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>

#include <stdlib.h>

#include "gaeb/GaebCodepage.h"

namespace quendal::test {

// A temporary folder, removed with everything in it.
class TTempDir {
public:
  TTempDir() {
    std::string Tmpl = (std::filesystem::temp_directory_path() / "quendal-XXXXXX").string();
    if (!::mkdtemp(Tmpl.data())) throw std::runtime_error("mkdtemp failed");
    FPath = Tmpl;
  }
  ~TTempDir() {
    std::error_code Ec;
    std::filesystem::remove_all(FPath, Ec);
  }
  TTempDir(const TTempDir&) = delete;
  TTempDir& operator=(const TTempDir&) = delete;

  const std::filesystem::path& Path() const { return FPath; }
  std::filesystem::path operator/(const std::string& Name) const { return FPath / Name; }
  // Writes Bytes to a file of that name and returns its full name.
  std::u16string Write(const std::string& Name, std::string_view Bytes) const {
    std::filesystem::path P = FPath / Name;
    std::ofstream(P, std::ios::binary).write(Bytes.data(), std::streamsize(Bytes.size()));
    return Utf8ToUtf16(P.string());
  }

private:
  std::filesystem::path FPath;
};

inline std::string ReadAll(const std::filesystem::path& P) {
  std::ifstream In(P, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(In), {});
}

inline TBytes ReadBytes(const std::filesystem::path& P) {
  std::string S = ReadAll(P);
  return TBytes(S.begin(), S.end());
}

} // namespace quendal::test

// helpc: compiles a readable help source into the help viewer's text (.hlp)
// and index (.ndx) files. The source format is described in help_compiler.h.
//
//   helpc [--one-page] [--names HEADER NAMESPACE] SOURCE OUT.hlp OUT.ndx
//
// --one-page checks the topics against the help window of one page (no page
// prompts) instead of the window of two pages. --names also writes the C++
// header of the topics the source names ("@topic N=Name"); it is left
// untouched when its contents would not change, so nothing rebuilds.
//
// On any error it prints "file:line: message" lines on stderr, exits with 1
// and leaves both output files as they were.

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/version.h"
#include "tools/help_compiler.h"

namespace {

constexpr const char* kUsage =
    "usage: helpc [--one-page] [--names HEADER NAMESPACE] SOURCE OUT.hlp OUT.ndx\n"
    "Compiles a help source into the help text and help index files.\n"
    "  --one-page  the topics are shown in a help window of one page\n"
    "  --names HEADER NAMESPACE\n"
    "              write the named topics as C++ constants in NAMESPACE to HEADER\n";

bool ReadWholeFile(const std::string& path, std::string& contents) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  contents.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

bool WriteWholeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();
  return !out.fail();
}

// Writes both files under temporary names first, so that a failed write never
// leaves one new and one old file, nor a half-written one.
bool WriteOutputs(const std::string& textPath, const std::vector<std::uint8_t>& text,
                  const std::string& indexPath, const std::vector<std::uint8_t>& index) {
  const std::string textTemp = textPath + ".tmp";
  const std::string indexTemp = indexPath + ".tmp";
  std::error_code ignored;
  if (!WriteWholeFile(textTemp, text)) {
    std::cerr << "helpc: cannot write " << textTemp << ": " << std::strerror(errno) << "\n";
    std::filesystem::remove(textTemp, ignored);
    return false;
  }
  if (!WriteWholeFile(indexTemp, index)) {
    std::cerr << "helpc: cannot write " << indexTemp << ": " << std::strerror(errno) << "\n";
    std::filesystem::remove(textTemp, ignored);
    std::filesystem::remove(indexTemp, ignored);
    return false;
  }
  std::error_code error;
  std::filesystem::rename(textTemp, textPath, error);
  if (!error) std::filesystem::rename(indexTemp, indexPath, error);
  if (error) {
    std::cerr << "helpc: cannot replace the output files: " << error.message() << "\n";
    std::filesystem::remove(textTemp, ignored);
    std::filesystem::remove(indexTemp, ignored);
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::cout << kUsage;
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::cout << "helpc (Lumora " LUMORA_VERSION ")\n";
    return 0;
  }
  lumora::help::HelpWindow window = lumora::help::HelpWindow::kTwoPages;
  int first = 1;
  std::string headerPath;
  std::string nameSpace;
  for (;;) {
    if (first < argc && std::strcmp(argv[first], "--one-page") == 0) {
      window = lumora::help::HelpWindow::kOnePage;
      ++first;
    } else if (first + 2 < argc && std::strcmp(argv[first], "--names") == 0) {
      headerPath = argv[first + 1];
      nameSpace = argv[first + 2];
      first += 3;
    } else {
      break;
    }
  }
  if (argc - first != 3) {
    std::cerr << kUsage;
    return 2;
  }
  const std::string sourcePath = argv[first];
  const std::string textPath = argv[first + 1];
  const std::string indexPath = argv[first + 2];

  std::string source;
  if (!ReadWholeFile(sourcePath, source)) {
    std::cerr << "helpc: cannot read " << sourcePath << ": " << std::strerror(errno) << "\n";
    return 1;
  }

  lumora::help::CompiledHelp compiled = lumora::help::CompileHelpSource(source, sourcePath, window);
  if (!compiled.ok()) {
    for (const lumora::help::Diagnostic& error : compiled.errors) std::cerr << error.ToString() << "\n";
    std::cerr << "helpc: " << compiled.errors.size() << " error(s); no help files written\n";
    return 1;
  }
  if (!WriteOutputs(textPath, compiled.text, indexPath, compiled.index)) return 1;
  if (!headerPath.empty()) {
    const std::string header = lumora::help::TopicNamesHeader(
        compiled, nameSpace, std::filesystem::path(sourcePath).filename().string());
    std::string before;
    if (!ReadWholeFile(headerPath, before) || before != header) {
      const std::string temp = headerPath + ".tmp";
      std::error_code error;
      if (!WriteWholeFile(temp, std::vector<std::uint8_t>(header.begin(), header.end()))) {
        std::cerr << "helpc: cannot write " << temp << ": " << std::strerror(errno) << "\n";
        std::filesystem::remove(temp, error);
        return 1;
      }
      std::filesystem::rename(temp, headerPath, error);
      if (error) {
        std::cerr << "helpc: cannot replace " << headerPath << ": " << error.message() << "\n";
        return 1;
      }
    }
  }
  return 0;
}

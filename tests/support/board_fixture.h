#pragma once
// A fresh board for a test: the headless console, drive C: mapped to a new
// temporary host directory, and the DOS services over both.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/services.h"
#include "platform/drives.h"
#include "platform/headless_console.h"

namespace lumora::testing {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& Path() const { return path_; }
  // Writes a host file below the directory (parents created).
  void WriteFile(const std::string& relative, const std::string& bytes) const;
  std::string ReadFile(const std::string& relative) const;
  bool Exists(const std::string& relative) const;

 private:
  std::filesystem::path path_;
};

class BoardTest : public ::testing::Test {
 protected:
  BoardTest();
  TempDir root;
  HeadlessConsole console;
  Drives drives;
  Dos dos{console, drives};
};

}  // namespace lumora::testing

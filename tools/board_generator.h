#pragma once
// A whole board made from a seed, for the demo, the tests and the
// benchmarks: SRCONFIG, LMCONF.@@@ with its conferences (message bases,
// bulletin, download path, doors and directory lists and the files they
// name), the three parallel user files with their index files, LMRASM.CFG
// and the companion files, all written with the project's own record code.
//
// The board lives below one host directory that becomes drive C:
// (LUMORA_DRIVES="C=<dir>"); its home and main directory is C:\BBS. The
// same shape always gives the same bytes.
#include <cstdint>
#include <filesystem>
#include <string>

namespace lumora {

struct BoardShape {
  std::int32_t users = 300;
  int conferences = 6;        // 1..1024; above 40 the extended user file is written
  std::uint64_t seed = 1;
  int deletedPercent = 5;     // share of users marked deleted, 0..100
  // The editor command LMRASM.CFG names for both editors. Empty: the first
  // of nano and vi found on PATH (both lines empty when neither is there).
  std::string editorCommand;
};

struct MadeBoard {
  bool ok = false;
  std::string error;                 // what failed, when !ok
  std::filesystem::path root;        // the host directory of drive C:
  std::filesystem::path homeDir;     // host path of C:\BBS
  std::string drives;                // the LUMORA_DRIVES value, "C=<root>"
  std::string homeDosDir = "C:\\BBS";
};

// Writes the board into dir (created when missing; files of an earlier
// board there are replaced).
MadeBoard MakeBoard(const std::filesystem::path& dir, const BoardShape& shape);

// The name stored in user record n (from 1) of the board the shape makes;
// record 1 is the sysop, SYSOP. Every name is unique and starts with a letter.
std::string BoardUserName(const BoardShape& shape, std::int32_t n);

// The name of conference k of the board the shape makes.
std::string BoardConferenceName(int k);

// The first of nano and vi found on PATH, or empty.
std::string FindEditorOnPath();

}  // namespace lumora

#pragma once
// The DOS and screen services every part of the programs goes through: file
// and directory services with one shared error state, direct screen output,
// the keyboard with its type-ahead buffer, timer ticks and tones, and the
// teletype-style text output the programs use for messages (the cursor, the
// current colour, a limited scrolling region).
//
// File services never stop the program and never ask the operator: a failing
// operation fails and records the error, and the caller tests DosError()
// where it cares.
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/text.h"
#include "platform/cell_screen.h"
#include "platform/console.h"
#include "platform/drives.h"

namespace lumora {

// A saved rectangle of the screen: two bytes per cell, row by row.
using ScreenArea = std::vector<Cell>;

// Cursor shapes in scan lines.
struct CursorShape {
  int startLine;
  int endLine;
};

class Dos {
 public:
  Dos(Console& console, Drives& drives);

  Console& GetConsole() { return console_; }
  Drives& GetDrives() { return drives_; }
  CellScreen& Screen() { return console_.Screen(); }
  Clock& GetClock() { return console_.GetClock(); }

  // ---- Error state -------------------------------------------------------
  // True when the last file service failed.
  bool DosError() const { return error_ != 0; }
  int ErrorNumber() const { return error_; }
  void ClearError() { error_ = 0; }
  void SetError(int number) { error_ = number; }

  // ---- File and directory services ---------------------------------------
  // Names of 1-78 characters (1-64 for CopyFile and a new name of
  // RenameFile); an empty or longer name fails.
  int FileExists(std::string_view name);  // -1 when a matching file exists
  std::int32_t FileSize(std::string_view name);  // -1 when not found
  void ReadRecords(std::string_view name, std::span<std::uint8_t> area,
                   std::int32_t recordLength, std::int32_t count);
  void WriteRecords(std::string_view name, std::span<const std::uint8_t> area,
                    std::int32_t recordLength, std::int32_t count);
  void KillFile(std::string_view name);
  void RenameFile(std::string_view oldName, std::string_view newName);
  // Copies in pieces as long as the buffer (longer than 64 characters); the
  // target gets the source's date and time. Returns the stage reached:
  // 0 buffer too small, 1 source not opened, 2 target stage reached.
  int CopyFile(std::string_view source, std::string_view target, std::string& buffer);
  void SetFileSize(std::string_view name, std::int32_t& size);
  void ChangeDir(std::string_view path);
  void ChangeDrive(std::string_view drive);
  int CurrentDrive();                       // 65 for A
  std::string CurrentDir(std::string_view drive);  // "\PATH", empty on failure
  int DirExists(std::string_view path);     // -1 when it exists
  // -1 when anything at all has the name: a file, a directory, a device, a
  // link (also one that leads nowhere). FileExists answers only for files.
  int NameExists(std::string_view name);
  int MakeDir(std::string_view path);       // 0 or an error code
  // The names in a directory (DOS spellings, "." and ".." left out, in no
  // particular order), read in one pass: for a caller that asks about many
  // names in one directory. nullopt when the directory cannot be read.
  std::optional<std::vector<std::string>> DirectoryNames(std::string_view path);
  // The DOS path of the running executable when it lies on a mapped drive,
  // else empty (SetProgramPath overrides it).
  std::string ProgramPath();
  void SetProgramPath(std::string dosPath) { programPath_ = std::move(dosPath); }
  // The host directory of the running executable, with a trailing "/": the
  // help files are opened there by host path.
  std::string ProgramHostDir();

  // The host path of a name for a file service: checks the length limit
  // (1..maxLength) and the drive, and rejects wildcards. On failure it sets
  // the error state and returns nullopt.
  std::optional<std::string> HostFileName(std::string_view name, std::size_t maxLength = 78);

  // ---- Screen services ---------------------------------------------------
  // 7 (colour) or 1 (monochrome); remembered after the first call.
  int DetectDisplay();
  static std::uint8_t MakeColour(int foreground, int background);
  // Colour 255 writes characters only and keeps the colours on screen.
  void PrintAt(std::string_view text, int row, int col, int colour);
  void PrintAtCursor(std::string_view text, int colour);
  void QuickPrint(std::string_view text, int row, int col, int colour);
  void ClearBox(int top, int left, int bottom, int right, int colour);
  void PaintBox(int top, int left, int bottom, int right, int colour);
  // Styles 1 single, 2 double, 3 double horizontal/single vertical, 4 single
  // horizontal/double vertical; any other value is the character for all
  // eight places.
  void DrawBox(int top, int left, int bottom, int right, int style, int colour);
  void SaveScreenArea(int top, int left, int bottom, int right, ScreenArea& buffer);
  void RestoreScreenArea(int top, int left, int bottom, int right, const ScreenArea& buffer);
  CursorState GetCursor();
  void SetCursor(const CursorState& cursor);

  // Cursor placement and appearance (LOCATE).
  void Locate(int row, int col);
  void ShowCursor(bool visible);
  void SetCursorShape(int startLine, int endLine);
  int CursorRow() { return Screen().Cursor().row; }
  int CursorCol() { return Screen().Cursor().col; }

  // ---- Teletype text output ----------------------------------------------
  // The current text colour: foreground 0-31 (16-31 blink), background 0-7.
  void Color(int foreground, int background);
  std::uint8_t TextAttribute() const { return textAttr_; }
  void SetTextAttribute(std::uint8_t attr) { textAttr_ = attr; }
  // Limits scrolling and clearing to rows top..bottom.
  void ViewPrint(int top, int bottom);
  // Clears the text region in the current colour; cursor to its top-left.
  void Cls();
  // Writes at the cursor in the current colour and moves the cursor on,
  // wrapping at column 80 and scrolling the text region at its bottom.
  void Print(std::string_view text);
  // Cursor to column 1 of the next line, scrolling at the bottom.
  void NewLine();
  void PrintLine(std::string_view text) {
    Print(text);
    NewLine();
  }

  // ---- Keyboard, timing and sound ----------------------------------------
  // 0 when no key is waiting, else the next key (type-ahead first). A loop
  // that finds no key twice in a row waits a little on the second call, so
  // polling loops idle instead of spinning; the wait never outlasts the next
  // second of the time of day.
  int ReadKeyNoWait();
  // Waits until a key comes (type-ahead first) and returns it.
  int WaitKey();
  // Pasted characters (key::Pasted) reach only a reader that takes them, a
  // text field or an answer line, while an AcceptInput of it lives; to every
  // other reader a paste is nothing.
  bool TakesPaste() const { return pasteReaders_ > 0; }
  // Mouse events (key::Mouse) likewise reach only a reader that takes them
  // (a menu), while an AcceptInput of it lives.
  bool TakesMouse() const { return mouseReaders_ > 0; }
  // A key that is already waiting, else 0 at once: for a job that checks
  // the keyboard between records and must never be slowed by the wait of
  // an idle poll.
  int PollKey();
  // Replaces the type-ahead by the keys of the text; a NUL byte followed by
  // a code is the extended key with that scan code. At most 15 keys.
  void StuffKeys(std::string_view keys);
  void StuffKey(int code);
  // Empties the type-ahead and every key the terminal has already sent.
  void DiscardKeys();
  bool InsertToggle() const { return insertToggle_; }
  bool CapsLock() { return console_.Locks().capsLock; }
  bool NumLock() { return console_.Locks().numLock; }
  std::int64_t Ticks() { return GetClock().Ticks(); }
  void WaitTicks(int n);
  void PlayTone(int n);
  std::tm TimeOfDay() { return GetClock().TimeOfDay(); }

 private:
  bool CheckName(std::string_view name, std::size_t maxLength);
  // How long NextKey may wait for a key.
  enum class KeyWait { kNone, kIdlePoll, kUntilKey };
  // The next key, type-ahead first; 0 when none came in the wait.
  int NextKey(KeyWait wait);
  void PutText(std::string_view text, int row, int col, int colour);
  void ScrollTextRegion();

  Console& console_;
  Drives& drives_;
  int error_ = 0;
  int display_ = 0;
  std::string programPath_;
  std::uint8_t textAttr_ = 0x07;
  int viewTop_ = 1;
  int viewBottom_ = 25;
  std::deque<int> typeAhead_;
  bool insertToggle_ = false;
  bool lastReadEmpty_ = false;
  int pasteReaders_ = 0;
  int mouseReaders_ = 0;
  friend class AcceptInput;
};

// While it lives, the keys read through `dos` include pasted characters
// (kPaste) or mouse events (kMouse).
class AcceptInput {
 public:
  enum Kind { kPaste, kMouse };
  AcceptInput(Dos& dos, Kind kind) : count_(kind == kPaste ? dos.pasteReaders_ : dos.mouseReaders_) {
    ++count_;
  }
  ~AcceptInput() { --count_; }
  AcceptInput(const AcceptInput&) = delete;
  AcceptInput& operator=(const AcceptInput&) = delete;

 private:
  int& count_;
};

// Whether a DetectDisplay code names a monochrome adapter.
bool IsMonochromeAdapter(int code);

// ---- Text and number services ---------------------------------------------
std::string TrimRight(std::string_view text);
std::string TrimBoth(std::string_view text);
// 1-based position of the last occurrence of the pattern ("?" matches any
// character); start -1 searches the whole text, otherwise only occurrences
// that end by position start + length of pattern - 1. 0 when there is none.
int FindLastOf(int start, std::string_view text, std::string_view pattern);
int CharCodeAt(std::string_view text, int position);
void SetCharAt(std::string& text, int position, int code);
std::int32_t ParseInteger(std::string_view text);
std::int32_t PowerOfTwo(int n);
// DOS wildcard matching of one file name, ignoring case: "?" is any one
// character (or none at the end of the name or extension), "*" any run of
// characters within the name or the extension; a pattern without a dot
// matches names without an extension.
bool DosNameMatches(std::string_view pattern, std::string_view name);

}  // namespace lumora

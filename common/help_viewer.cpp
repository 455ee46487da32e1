#include "common/help_viewer.h"

#include <algorithm>
#include <array>

#include "common/record_layout.h"
#include "platform/keys.h"

namespace lumora {
namespace {

// Rows of the window.
constexpr int kHeadingRow = 6;
constexpr int kFirstBodyRow = 8;
constexpr int kLastFirstPageRow = 17;  // the tenth body line of a two-page topic
constexpr int kLastBodyRow = 21;       // the last row inside the box
constexpr int kPromptRow = 19;
constexpr int kPromptCol = 20;
constexpr int kBodyCol = 10;
// A topic longer than this (heading included) has two pages.
constexpr int kOnePageLines = 14;

struct HelpColours {
  std::uint8_t frame, inside, title, brackets, footer, heading;
};

HelpColours ColoursFor(bool monochrome) {
  if (monochrome) {
    return {Dos::MakeColour(15, 0), Dos::MakeColour(15, 0), Dos::MakeColour(7, 0),
            Dos::MakeColour(14, 3), Dos::MakeColour(15, 0), Dos::MakeColour(7, 0)};
  }
  return {Dos::MakeColour(14, 1), Dos::MakeColour(1, 3), Dos::MakeColour(9, 7),
          Dos::MakeColour(14, 3), Dos::MakeColour(15, 4), Dos::MakeColour(14, 4)};
}

constexpr std::string_view kFooter = "\xb5 ESC to Quit Help \xc6";
constexpr int kFooterRow = 22;
constexpr int kFooterCol = 30;
constexpr int kPromptLength = 42;  // "Press ENTER for Page 2 of Help (ESC Exits)"

// The next key, with the mouse as keys: a click on the footer is Esc, a
// click on a page prompt or a turn of the wheel is Enter (the other page).
int WaitForHelpKey(Dos& dos) {
  const AcceptInput mouse(dos, AcceptInput::kMouse);
  for (;;) {
    const int code = dos.WaitKey();
    if (!key::IsMouse(code)) return code;
    const int row = key::MouseRow(code);
    const int col = key::MouseCol(code);
    if (key::MouseEventOf(code) != key::MouseEvent::kClick) return key::kEnter;
    if (row == kFooterRow && col >= kFooterCol && col < kFooterCol + static_cast<int>(kFooter.size())) {
      return key::kEscape;
    }
    if (row == kPromptRow && col >= kPromptCol && col < kPromptCol + kPromptLength) return key::kEnter;
  }
}

// Waits for a key that has a character code; extended keys are read and
// dropped.
int WaitForCharacterKey(Dos& dos) {
  for (;;) {
    if (const int code = WaitForHelpKey(dos); code > 0) return code;
  }
}

void DrawWindow(Dos& dos, const HelpWindowStyle& style, const HelpColours& colours) {
  dos.ClearBox(1, 1, 25, 80, 0);
  dos.DrawBox(4, 5, 22, 74, 2, colours.frame);
  dos.PaintBox(5, 6, 21, 73, colours.inside);
  const int titleCol = 30;
  dos.QuickPrint("\xb5", 4, titleCol - 1, colours.brackets);
  dos.QuickPrint(style.title, 4, titleCol, colours.title);
  // The closing bracket stands right after the title: on column 50 after
  // " Configuration Help ", and deliberately on column 48 after lmrasm's
  // shorter " User File Editor ", so that the title stays framed by its two
  // brackets instead of being followed by two border characters.
  dos.QuickPrint("\xc6", 4, titleCol + static_cast<int>(style.title.size()), colours.brackets);
  dos.QuickPrint(kFooter, kFooterRow, kFooterCol, colours.footer);
}

// Shows the topic's pages until the sysop leaves with Esc, which is put back
// into the keyboard buffer for the closing loop.
void ShowTopic(Dos& dos, HelpFiles& files, int topic, const HelpColours& colours, bool onePage) {
  const std::optional<HelpIndexRecord> entry = files.Topic(topic);
  if (!entry || entry->firstLine <= 0) return;
  const int first = entry->firstLine;
  // A single page holds what fits in the box.
  const int count = onePage ? std::min(entry->lineCount, kLastBodyRow - kFirstBodyRow + 2)
                            : entry->lineCount;
  const bool twoPages = !onePage && count > kOnePageLines;
  for (;;) {
    const std::string heading = TrimRight(files.Line(first));
    dos.QuickPrint(heading, kHeadingRow, (80 - static_cast<int>(heading.size())) / 2,
                   colours.heading);
    int row = kFirstBodyRow;
    bool firstPage = true;
    for (int record = first + 1; record <= first + count - 1; ++record) {
      dos.QuickPrint(files.Line(record), row, kBodyCol, colours.inside);
      if (twoPages && firstPage && row == kLastFirstPageRow) {
        dos.QuickPrint("Press ENTER for Page 2 of Help (ESC Exits)", kPromptRow, kPromptCol,
                       colours.heading);
        if (WaitForCharacterKey(dos) == key::kEscape) {
          dos.StuffKey(key::kEscape);
          return;
        }
        dos.ClearBox(7, 7, 21, 72, colours.inside);
        firstPage = false;
        row = kFirstBodyRow;
        continue;
      }
      ++row;
    }
    if (!twoPages) return;
    dos.QuickPrint("Press ENTER for Page 1 of Help (ESC Exits)", kPromptRow, kPromptCol,
                   colours.heading);
    if (WaitForCharacterKey(dos) == key::kEscape) {
      dos.StuffKey(key::kEscape);
      return;
    }
    // Page 1 is written over page 2 as it stands.
  }
}

}  // namespace

void HelpFiles::Open(Dos& dos, std::string_view indexName, std::string_view textName) {
  Close();
  // The help files are only read; a missing file stays missing.
  index_.Open(dos, indexName, OpenMode::kRead);
  text_.Open(dos, textName, OpenMode::kRead);
  dos.ClearError();
}

void HelpFiles::OpenHost(Dos& dos, const std::string& indexPath, const std::string& textPath) {
  Close();
  index_.OpenHost(dos, indexPath, OpenMode::kRead);
  text_.OpenHost(dos, textPath, OpenMode::kRead);
  dos.ClearError();
}

void HelpFiles::OpenProgramHelp(Dos& dos, const std::string& programDir, std::string_view name,
                                const std::string& hostIndexPath, const std::string& hostTextPath) {
  if (!hostIndexPath.empty() || !hostTextPath.empty()) {
    OpenHost(dos, hostIndexPath, hostTextPath);
  } else {
    const std::string base = programDir + std::string(name);
    Open(dos, base + ".ndx", base + ".hlp");
  }
}

void HelpFiles::Close() {
  index_.Close();
  text_.Close();
}

std::optional<HelpIndexRecord> HelpFiles::Topic(int topic) {
  if (topic < 1 || !index_.IsOpen()) return std::nullopt;
  std::array<std::uint8_t, kHelpIndexRecordLength> bytes{};
  const std::int64_t offset = std::int64_t{topic - 1} * kHelpIndexRecordLength;
  if (index_.ReadAt(offset, bytes) != bytes.size()) return std::nullopt;
  HelpIndexRecord record;
  record.firstLine = ReadInt16LE(bytes, 0);
  record.lineCount = bytes[2];
  return record;
}

std::string HelpFiles::Line(int record) {
  std::string line(kHelpTextRecordLength, ' ');
  if (record < 1 || !text_.IsOpen()) return line;
  std::array<std::uint8_t, kHelpTextRecordLength> bytes{};
  const std::int64_t offset = std::int64_t{record - 1} * kHelpTextRecordLength;
  const std::size_t got = text_.ReadAt(offset, bytes);
  for (std::size_t i = 0; i < got; ++i) line[i] = static_cast<char>(bytes[i]);
  return line;
}

void ShowHelp(Dos& dos, HelpFiles& files, int topic, const HelpWindowStyle& style) {
  const HelpColours colours = ColoursFor(style.monochrome);
  const CursorState cursor = dos.GetCursor();
  ScreenArea& save = files.SaveArea();
  dos.SaveScreenArea(1, 1, 25, 80, save);
  dos.ShowCursor(false);

  DrawWindow(dos, style, colours);
  ShowTopic(dos, files, topic, colours, style.onePage);

  // Other keys are ignored until Esc; an Esc put back by a page prompt ends
  // this at once.
  while (WaitForHelpKey(dos) != key::kEscape) {
  }
  dos.RestoreScreenArea(1, 1, 25, 80, save);
  CursorState restored = cursor;
  restored.visible = true;
  dos.SetCursor(restored);
}

}  // namespace lumora

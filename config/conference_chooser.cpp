#include "config/conference_chooser.h"

#include <algorithm>
#include <array>
#include <vector>

#include "common/dos_file.h"
#include "common/dos_path.h"
#include "common/text.h"
#include "config/directory_path.h"
#include "config/help_topics.h"
#include "config/lmcfg_texts.h"
#include "platform/keys.h"
#include "ui/menu_mouse.h"

namespace lumora {
namespace {

constexpr int kChooserHelpTopic = lmcfg_topic::kConferenceChooser;
constexpr int kAnswerWidth = 3;
constexpr std::string_view kChoices = "(A)= Add Conf. <Q>=Abort <L>=List Confs.:";
constexpr int kConferencesPerPage = 7;
// Two seconds of timer ticks.
constexpr int kNoConferencesPause = 36;

// A name is missing when its first character is absent, NUL, a blank or
// code 255.
bool NameMissing(const std::string& name) {
  if (name.empty()) return true;
  const auto first = static_cast<unsigned char>(name[0]);
  return first == 0 || first == ' ' || first == 255;
}

bool HasDrive(const std::string& path) { return path.size() >= 2 && path[1] == ':'; }

// The conference number of the listing: its last three digits.
std::string ListingNumber(int k) {
  std::string digits = std::to_string(k);
  if (digits.size() > 3) digits = digits.substr(digits.size() - 3);
  return digits;
}

}  // namespace

std::string FreshMessageBase() {
  return std::string(8, '\0') + std::string(120, ' ');
}

void SizeMessageIndex(Dos& dos, const std::string& name, int blocks) {
  const std::int32_t wanted = blocks * kMessageIndexBlock;
  const std::int32_t size = dos.FileSize(name);
  if (size >= 0 && size > wanted) {
    std::int32_t cut = wanted;
    dos.SetFileSize(name, cut);
    return;
  }
  if (size == wanted) return;
  DosFile index;
  if (!index.Open(dos, name, OpenMode::kReadWrite)) return;
  std::vector<std::uint8_t> block(static_cast<std::size_t>(kMessageIndexBlock));
  for (int b = 0; b < blocks; ++b) {
    // Past the end of the file the block reads as zero bytes.
    std::fill(block.begin(), block.end(), std::uint8_t{0});
    const std::int64_t offset = std::int64_t{b} * kMessageIndexBlock;
    index.ReadAt(offset, block);
    if (!index.WriteAt(offset, block)) break;
  }
  index.Close();
}

ConferenceChooser::ConferenceChooser(EditContext& ctx, ConferenceTable& table, ChooserHost& host)
    : ctx_(ctx), table_(table), host_(host) {}

void ConferenceChooser::Run() {
  while (ChooseOnce() == Next::kChooser) {
  }
}

void ConferenceChooser::DrawHeader() {
  Dos& dos = ctx_.dos;
  const ScreenColours& c = ctx_.colours;
  dos.ViewPrint(1, 25);
  dos.Cls();
  const std::uint8_t frame = c.ValueAttr(11, 1);
  dos.PrintAt("\xc9" + Repeat('\xcd', 74) + "\xbb", 1, 3, frame);
  dos.PrintAt("\xba" + Repeat(' ', 74) + "\xba", 2, 3, frame);
  dos.PrintAt(kLmcfgTitle, 2, 18, c.LabelAttr(15, 4));
  dos.PrintAt("\xc8" + Repeat('\xcd', 74) + "\xbc", 3, 3, frame);
  dos.PrintAt(" F1 = help! ", 25, 34, Dos::MakeColour(14, 4));
  dos.ViewPrint(4, 24);
}

ConferenceChooser::Next ConferenceChooser::ChooseOnce() {
  Dos& dos = ctx_.dos;
  const ScreenColours& c = ctx_.colours;

  editing_.screen.labelsShown = false;
  DrawHeader();

  if (editing_.PendingAdd) {
    editing_.PendingAdd = false;
    table_.Append(editing_.fields);
  }

  dos.Locate(4, 1);
  c.SetValueColour(dos, 11, 1);
  const std::int32_t count = table_.ConfCount();
  if (count == 0) {
    dos.PrintAt("Enter `A' to insert your first conference", 10, 20, c.LabelAttr(15, 4));
    c.SetValueColour(dos, 11, 1);
    dos.NewLine();
    dos.NewLine();
  } else {
    c.SetLabelColour(dos, 15, 1);
    dos.NewLine();
    dos.Print("     Conference # to Edit [0-" + std::to_string(count - 1) + "]");
  }
  // With more than 1000 conferences the prompt as it stands would push the
  // answer field past column 80, and three places could not take the
  // highest numbers: the field then has the width of the highest number,
  // and fewer blanks before the choices keep it on the line.
  int blanks = dos.CursorCol() == 1 ? 18 : 3;
  int width = kAnswerWidth;
  const auto fieldEnd = [&] {
    return dos.CursorCol() + blanks + static_cast<int>(kChoices.size()) + width - 1;
  };
  if (fieldEnd() > 80) {
    width = std::max(kAnswerWidth, static_cast<int>(std::to_string(count - 1).size()));
    blanks = std::max(1, blanks - (fieldEnd() - 80));
  }
  dos.Print(Repeat(' ', blanks));
  const int row = dos.CursorRow();
  const int choicesCol = dos.CursorCol();
  dos.Print(kChoices);
  const int fieldCol = dos.CursorCol();

  // The mouse: a click on a choice answers it, a click on the answer field
  // takes what it holds (as Enter), and the wheel puts the next or the
  // previous conference number into it.
  const auto mouse = [&](int code, const std::string& typed) -> AnswerMouse {
    struct Choice {
      std::string_view label;
      const char* answer;
    };
    for (const Choice choice : {Choice{"(A)= Add Conf.", "A"}, Choice{"<Q>=Abort", "Q"},
                                Choice{"<L>=List Confs.", "L"}}) {
      const int left = choicesCol + static_cast<int>(kChoices.find(choice.label));
      if (MenuMouseOf(code, {row, left, static_cast<int>(choice.label.size()), 1}).item != 0) {
        return {choice.answer, true};
      }
    }
    const MenuMouse field = MenuMouseOf(code, {row, fieldCol, width, 1});
    if (field.item != 0) return {std::nullopt, true};
    if (field.key == 0 || count == 0) return {};
    const bool numbered = !typed.empty() && typed[0] >= '0' && typed[0] <= '9';
    const int shown = numbered ? RoundToInt16(LeadingNumber(typed)) : -1;
    int next = 0;
    if (field.key == key::kDown) next = !numbered || shown >= count - 1 ? 0 : shown + 1;
    if (field.key == key::kUp) next = !numbered || shown <= 0 || shown > count - 1 ? count - 1 : shown - 1;
    return {std::to_string(next), false};
  };

  ctx_.state.HelpTopic = kChooserHelpTopic;
  const std::string answer = host_.ShortAnswer(width, true, mouse);
  if (answer.empty()) return Next::kMenu;
  c.SetValueColour(dos, 11, 1);

  if (answer == "A") {
    if (count >= kMaxConferences) return Next::kMenu;
    editing_.EditIndex = count + 1;
    editing_.PendingAdd = true;
    ConferenceEditor();
    return Next::kChooser;
  }
  if (answer == "L") {
    if (count == 0) {
      dos.NewLine();
      dos.Print("   There are NO Conferences to List");
      dos.WaitTicks(kNoConferencesPause);
    } else {
      Listing();
    }
    return Next::kChooser;
  }
  if (answer == "Q") return Next::kMenu;

  const int number = RoundToInt16(LeadingNumber(answer));
  if (number < 0) return Next::kMenu;
  if (number > count - 1) return Next::kChooser;
  editing_.EditIndex = number + 1;
  ConferenceEditor();
  return Next::kChooser;
}

void ConferenceChooser::Listing() {
  Dos& dos = ctx_.dos;
  const ScreenColours& c = ctx_.colours;
  const std::uint8_t edit = c.editColour;
  const std::uint8_t value = c.LabelAttr(15, 4);
  dos.ViewPrint(1, 25);
  dos.SetTextAttribute(c.screenColour);
  dos.Cls();
  dos.PrintAt("Your Conference Listing", 1, 29, c.ValueAttr(edit & 15, (edit >> 4) & 7));
  dos.ViewPrint(3, 25);
  dos.Locate(3, 1);
  c.SetValueColour(dos, 11, 1);
  const std::uint8_t label = dos.TextAttribute();

  auto write = [&](const std::string& text, std::uint8_t colour) {
    dos.SetTextAttribute(colour);
    dos.Print(text);
    dos.SetTextAttribute(label);
  };
  auto tab = [&](int column) {
    if (dos.CursorCol() < column) dos.Print(Repeat(' ', column - dos.CursorCol()));
  };
  // A line written up to column 80 has already moved to the next one.
  auto endLine = [&] {
    if (dos.CursorCol() != 1) dos.NewLine();
  };

  // The wheel or a click goes on, as a key does.
  const AcceptInput mouse(dos, AcceptInput::kMouse);
  const std::int32_t count = table_.ConfCount();
  for (std::int32_t k = 0; k < count; ++k) {
    ConferenceRecord conference;
    table_.Read(k, conference);
    write(" ", label);
    write(ListingNumber(k), value);
    write(": ", label);
    write(conference.ConfName, value);
    tab(35);
    write("Path: ", label);
    write(conference.MsgBase, value);
    endLine();
    tab(5);
    write("Sec Lvl: ", label);
    write(std::to_string(conference.ReadLevel), value);
    tab(20);
    write("Private: ", label);
    write(conference.Public == 0 ? "Yes" : "No", value);
    tab(35);
    write("Echoed : ", label);
    write(conference.Echo == 1 ? "Yes" : "No", value);
    dos.NewLine();
    dos.NewLine();

    if ((k + 1) % kConferencesPerPage == 0) {
      dos.Print("More? [Y,n] :");
      dos.ShowCursor(true);
      const int answer = dos.WaitKey();
      dos.ShowCursor(false);
      dos.NewLine();
      if (answer == 'N' || answer == 'n') return;
    }
  }
  dos.Print("Press a key to return to Conference Editor");
  dos.ShowCursor(true);
  dos.WaitKey();
  dos.ShowCursor(false);
}

ConferenceRecord NewConferenceRecord(const ConferenceRecord* mainConference) {
  ConferenceRecord f;
  if (mainConference != nullptr) {
    f = *mainConference;
    if (HasBackslash(f.MsgBase)) f.MsgBase = DirectoryWithBackslash(f.MsgBase);
  } else {
    f.Echo = 0;
    f.Public = 1;
    f.PrivMailOnly = 0;
    f.ReadLevel = f.ReplyLevel = f.WriteLevel = 10;
    f.MsgBlocks = 1;
    f.PubUploadLevel = 10;
    f.PrivUploadLevel = 255;
  }
  f.ConfName.clear();
  f.DirIndexFile.clear();
  // The bytes no field writes start out zero in a new conference, whatever
  // conference 0 holds there.
  f.Tail.fill(0);
  return f;
}

void ConferenceChooser::PrepareNewConference() {
  editing_.fields = NewConferenceRecord(table_.ConfCount() > 0 ? &table_.MainConfCopy() : nullptr);
}

void ConferenceChooser::ConferenceEditor() {
  Dos& dos = ctx_.dos;
  const ScreenColours& colours = ctx_.colours;
  ConferenceRecord& f = editing_.fields;

  if (editing_.PendingAdd) PrepareNewConference();
  colours.SetLabelColour(dos, 15, 1);
  host_.DrawScreenFrame(1);

  for (;;) {
    if (!editing_.PendingAdd) table_.Read(editing_.EditIndex - 1, f);
    bool done = false;
    while (!done) {
      EditConference(ctx_, editing_.screen, f, editing_.EditIndex - 1);
      // The index is sized from the message blocks; the record must say the
      // same.
      if (f.MsgBlocks < 1 || f.MsgBlocks > 8) f.MsgBlocks = 1;
      if (editing_.PendingAdd) {
        if (NameMissing(f.ConfName) || !HasDrive(f.MsgBase)) {
          editing_.PendingAdd = false;
          return;
        }
      } else {
        table_.Write(editing_.EditIndex - 1, f);
      }
      if (MakeDirectoryPath(dos, colours, DirectoryPart(f.MsgBase)) != 0) {
        if (f.MsgBase.empty()) {
          editing_.PendingAdd = false;
          return;
        }
        // Past the first field, so editing resumes on the message path.
        dos.StuffKey(key::kEnter);
        continue;
      }
      done = CreateMessageBaseFiles();
    }

    const Command command = ctx_.state.ExitCommand;
    const std::int32_t count = table_.ConfCount();
    if (!editing_.PendingAdd && (command == Command::kPageUp || command == Command::kPageDown) &&
        count > 0) {
      if (command == Command::kPageUp) {
        editing_.EditIndex = editing_.EditIndex <= 1 ? count : editing_.EditIndex - 1;
      } else {
        editing_.EditIndex = editing_.EditIndex >= count ? 1 : editing_.EditIndex + 1;
      }
      dos.ClearBox(3, 53, 3, 70, colours.screenColour);
      continue;
    }
    dos.ClearBox(3, 21, 3, 70, colours.screenColour);
    return;
  }
}

bool MakeMessageBaseFiles(Dos& dos, const ConferenceRecord& f) {
  // A message path naming a directory (or nothing after its last
  // backslash) would become a file "\.NDX" beside it and a message base the
  // board cannot open.
  if (FileNamePart(f.MsgBase).empty() || dos.DirExists(f.MsgBase) != 0) return false;
  if (dos.FileExists(f.MsgBase) == 0) {
    DosFile base;
    if (base.Open(dos, f.MsgBase, OpenMode::kCreate)) {
      // A message base cut short by a full disk is not left looking whole.
      const bool written = base.Write(FreshMessageBase());
      base.Close();
      if (!written) dos.KillFile(f.MsgBase);
    }
  }
  SizeMessageIndex(dos, f.MsgBase + ".NDX", f.MsgBlocks);
  dos.ClearError();
  return true;
}

bool ConferenceChooser::CreateMessageBaseFiles() {
  Dos& dos = ctx_.dos;
  // The sysop is sent back to the message path when it names no file.
  if (!MakeMessageBaseFiles(dos, editing_.fields)) {
    dos.PlayTone(2);
    dos.StuffKey(key::kEnter);
    return false;
  }
  return true;
}

}  // namespace lumora

#include "maint/user_editor.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "common/dos_file.h"
#include "common/number_picture.h"
#include "common/settings.h"
#include "common/text.h"
#include "maint/maint_host.h"
#include "maint/registration_map.h"
#include "maint/user_field_editors.h"
#include "maint/user_index.h"
#include "platform/keys.h"

namespace lumora {
namespace {

constexpr std::string_view kEditingTitle = "Editing User Information";
constexpr std::string_view kAddingTitle = "Adding New User";
constexpr std::string_view kNamePrompt = "Enter Name or Partial Name. 'L'= List users, 'Q'= Quit? ";
constexpr std::string_view kNotFound = "That name is not in the user file. ";
constexpr std::string_view kSearchFailed = "Search failed this time!";
constexpr int kFailureTone = 5;
constexpr int kFailurePauseTicks = 36;
constexpr int kCtrlK = 11;

enum class Kind { kText, kNumber };

struct FieldSpec {
  int row;
  int column;
  Kind kind;
  int width;
  bool upperCase;
  int helpTopic;
};

// The twenty fields in editing order; the order wraps at both ends.
constexpr std::array<FieldSpec, 20> kFields = {{
    {5, 19, Kind::kText, 25, true, 1},     // name
    {6, 19, Kind::kText, 24, true, 2},     // city
    {7, 19, Kind::kText, 12, true, 3},     // password
    {8, 19, Kind::kText, 13, false, 4},    // data phone
    {9, 19, Kind::kText, 13, false, 5},    // voice phone
    {10, 19, Kind::kNumber, 3, false, 6},  // security level
    {11, 19, Kind::kNumber, 3, false, 7},  // time used
    {12, 19, Kind::kText, 1, true, 8},     // deleted mark
    {13, 19, Kind::kText, 8, false, 9},    // last called, MM/DD/YY
    {14, 19, Kind::kNumber, 5, false, 10}, // uploads
    {15, 19, Kind::kNumber, 5, false, 11}, // downloads
    {16, 19, Kind::kNumber, 9, false, 12}, // total uploaded
    {17, 19, Kind::kNumber, 9, false, 13}, // total downloaded
    {5, 70, Kind::kNumber, 5, false, 14},  // number of calls
    {6, 70, Kind::kNumber, 2, false, 15},  // screen lines
    {7, 70, Kind::kText, 1, true, 16},     // protocol
    {8, 70, Kind::kText, 6, true, 17},     // expiration date
    {9, 70, Kind::kText, 1, true, 19},     // private files OK
    {10, 70, Kind::kText, 1, true, 20},    // private files available
    {11, 70, Kind::kNumber, 9, false, 21}, // downloaded today
}};

struct Label {
  int row;
  int column;
  std::string_view text;
};

constexpr std::array<Label, 20> kLabels = {{
    {5, 3, "  Name        :"},       {6, 3, "  City/State  :"},
    {7, 3, "  Password    :"},       {8, 3, "  Data Phone  :"},
    {9, 3, "  Voice Phone :"},       {10, 3, "  Access      :"},
    {11, 3, "  Time Used   :"},      {12, 3, "  Deleted     :"},
    {13, 3, "  Last Called :"},      {14, 3, "  Uploads     :"},
    {15, 3, "  DownLoads   :"},      {16, 3, "  U/L Bytes   :"},
    {17, 3, "  D/L Bytes   :"},      {5, 50, "Times Called      :"},
    {6, 50, "Screen Lines      :"},  {7, 50, "Transfer Protocol : "},
    {8, 50, "Expire Date YYMMDD: "}, {9, 50, "Private Files OK  : "},
    {10, 50, "Priv. Files Avail : "}, {11, 50, "D/L Today         :"},
}};

constexpr std::array<std::string_view, 5> kKeySummary = {
    "ESC = Exit        ALT-M  Conference Registration        Alt-S  Text Srch",
    "Alt-R Restore     Alt-C Clear          Alt-D  Delete Rec",
    "Alt-A  Add User   Ctrl-PgDn  Fwd 20    Ctrl-PgUp  Rev 20",
    "PgDn=Fwd          PgUp=Rev             Alt-T  Top Rec      Alt-B  Bot Rec",
    "Alt-L  Repeat Last Srch                F1 = Help",
};

std::int32_t ToInt32(double value) {
  if (value >= 2147483647.0) return 2147483647;
  if (value <= -2147483648.0) return -2147483647 - 1;
  return static_cast<std::int32_t>(std::lround(value));
}

std::string YesNo(bool flag) { return flag ? "Y" : "N"; }

}  // namespace

UserEditor::UserEditor(MaintHost& app)
    : app_(app), dos_(app.GetDos()), colours_(ScreenColours::For(app.State().Monochrome)),
      ctx_{dos_, colours_, state_, {}, {}, {}} {
  ctx_.hooks.showHelp = [this] { app_.ShowHelpTopic(state_.HelpTopic); };
}

UserFiles& UserEditor::users() const { return app_.State().users; }

void UserEditor::Run() {
  Next next = Next::kPrompt;
  for (;;) {
    switch (next) {
      case Next::kPrompt:
        if (!NamePrompt()) return;
        next = LookUp(false);
        break;
      case Next::kShow:
        next = EditRecord(true);
        break;
      case Next::kShowAgain:
        next = EditRecord(false);
        break;
      case Next::kMenu:
        return;
    }
    app_.State().EditorRecord = current_;
  }
}

bool UserEditor::NamePrompt() {
  for (;;) {
    search_ = SearchState::kNone;
    title_ = std::string(kEditingTitle);
    app_.ShowFrame(title_);
    screenDrawn_ = false;
    // Shown after the frame, which would otherwise clear it at once.
    dos_.PrintAt("Press F1 for Help", 23, 32, app_.State().HighlightAttr);
    typedName_.clear();
    indexPosition_ = 0;
    saved_ = 0;
    dos_.PrintAt(kNamePrompt, 10, 5, app_.ColourAttr(11, 1));
    // The line as typed: the lookup drops trailing blanks itself, and a
    // leading blank or two blanks in a row mean no user is found.
    const std::string line = UpperCaseAscii(ReadLine(10, 5 + static_cast<int>(kNamePrompt.size())));
    if (line == "L") {
      ListUsers();
      continue;
    }
    if (line.empty() || line == "Q") return false;
    typedName_ = line;
    dos_.ClearBox(3, 2, 23, 79, 0x1b);
    return true;
  }
}

// A whole line typed at the cursor: printable keys are echoed, Backspace
// takes the last one back, Enter ends; F1 shows the prompt's help and Esc
// gives an empty line.
std::string UserEditor::ReadLine(int row, int column) {
  std::string line;
  const int room = 80 - column;
  dos_.Locate(row, column);
  dos_.ShowCursor(true);
  for (;;) {
    const int key = dos_.ReadKeyNoWait();
    if (key == 0) continue;
    if (key == key::kEnter) break;
    if (key == key::kEscape) {
      line.clear();
      break;
    }
    if (key == key::kF1) {
      app_.ShowHelpTopic(kNamePromptHelpTopic);
    } else if (key == key::kBackspace) {
      if (!line.empty()) line.pop_back();
    } else if (key >= 32 && key <= 255 && static_cast<int>(line.size()) < room) {
      line.push_back(static_cast<char>(key));
    }
    dos_.PrintAt(Padded(line, room), row, column, app_.ColourAttr(15, 1));
    dos_.Locate(row, column + static_cast<int>(line.size()));
  }
  dos_.ShowCursor(false);
  return line;
}

UserEditor::Next UserEditor::LookUp(bool repeat) {
  if (!repeat) indexPosition_ = 0;
  const bool hadPosition = indexPosition_ != 0;
  const IndexFileOf indexFileOf = [this](char letter) { return app_.IndexFileName(letter); };
  std::optional<NameHit> hit = FindUserByName(dos_, indexFileOf, typedName_, indexPosition_);
  // An index older than the user file may name records that are gone; they
  // are passed over rather than shown (and saved) as empty users.
  while (hit && hit->record > users().UserCount()) {
    hit = FindUserByName(dos_, indexFileOf, typedName_, hit->position);
  }
  if (!hit) return Failed(!hadPosition);
  current_ = hit->record;
  indexPosition_ = hit->position;
  return Next::kShow;
}

UserEditor::Next UserEditor::Failed(bool nameNotFound) {
  dos_.PlayTone(kFailureTone);
  const std::uint8_t attr = app_.ColourAttr(14, 1);
  if (nameNotFound) {
    dos_.PrintAt(kNotFound, 23, 18, attr);
    dos_.WaitTicks(kFailurePauseTicks);
  } else {
    dos_.PrintAt(kSearchFailed, 23, 25, attr);
    dos_.WaitTicks(kFailurePauseTicks);
    dos_.PrintAt(std::string(kSearchFailed.size(), ' '), 23, 25, 0x1b);
    current_ = saved_;
  }
  dos_.DiscardKeys();
  search_ = SearchState::kDefined;
  if (current_ == 0) current_ = 1;
  // An empty user file has no record to show, nor one to press Alt-A on:
  // the sysop of a fresh board is given a new user to add instead.
  if (users().UserCount() < 1) return AddUser();
  if (current_ > users().UserCount()) current_ = 1;
  screenDrawn_ = false;
  return Next::kShow;
}

void UserEditor::DrawScreen() {
  app_.ShowFrame(title_);
  const std::uint8_t labelAttr = app_.ColourAttr(11, 1);
  for (const Label& label : kLabels) dos_.PrintAt(label.text, label.row, label.column, labelAttr);
  const std::uint8_t summaryAttr = app_.ColourAttr(14, 1);
  for (std::size_t i = 0; i < kKeySummary.size(); ++i) {
    dos_.PrintAt(kKeySummary[i], 19 + static_cast<int>(i), 5, summaryAttr);
  }
  screenDrawn_ = true;
}

void UserEditor::DrawValues() {
  const std::uint8_t yellow = app_.ColourAttr(14, 1);
  dos_.PrintAt("Number", 3, 31, yellow);
  dos_.ClearBox(3, 37, 3, 79, 0x1b);
  dos_.PrintAt(FormatPrintNumber(current_) + "of" + FormatPrintNumber(users().UserCount()), 3, 37,
               yellow);
  const std::uint8_t text = app_.ColourAttr(11, 1);
  const std::uint8_t number = app_.ColourAttr(10, 1);
  auto showText = [&](int field, std::string_view value) {
    const FieldSpec& f = kFields[static_cast<std::size_t>(field)];
    dos_.PrintAt(Padded(value, f.width), f.row, f.column, text);
  };
  auto showNumber = [&](int field, std::int32_t value) {
    const FieldSpec& f = kFields[static_cast<std::size_t>(field)];
    dos_.PrintAt(FormatNumberPicture(f.width, 0, value), f.row, f.column, number);
  };
  const UserEditFields& u = fields_;
  showText(0, u.Name);
  showText(1, u.City);
  showText(2, u.Password);
  showText(3, u.DataPhone);
  showText(4, u.VoicePhone);
  showNumber(5, u.SecurityLevel);
  showNumber(6, u.TimeUsed);
  showText(7, u.Deleted);
  showText(8, screenDate_);
  showNumber(9, u.Uploads);
  showNumber(10, u.Downloads);
  showNumber(11, u.TotalUploaded);
  showNumber(12, u.TotalDownloaded);
  showNumber(13, u.TimesCalled);
  showNumber(14, u.ScreenLines);
  showText(15, u.Protocol);
  showText(16, u.ExpireDate);
  showText(17, YesNo(u.PrivateFilesOk));
  showText(18, YesNo(u.PrivateFilesAvailable));
  showNumber(19, u.DownloadedToday);
}

UserEditor::Next UserEditor::EditRecord(bool reload) {
  if (reload) {
    LoadShownUser();
    screenDate_ = ScreenDateOf(fields_.LastCalled);
    saved_ = current_;
  }
  if (!screenDrawn_) DrawScreen();
  DrawValues();
  int field = 0;
  for (;;) {
    const int exitCode = EditField(field);
    if (exitCode == 2) break;
    field = exitCode == 1 ? (field + 19) % 20 : (field + 1) % 20;
  }
  return Leave();
}

void UserEditor::LoadShownUser() {
  users().LoadUser(dos_, current_, app_.State().Conferences, fields_);
  // The 32000 that a level-0 user loads with shows, and is saved, as 0.
  if (fields_.TimeUsed < -100 || fields_.TimeUsed > 999) fields_.TimeUsed = 0;
}

int UserEditor::EditField(int field) {
  const FieldSpec& f = kFields[static_cast<std::size_t>(field)];
  state_.HelpTopic = f.helpTopic;
  const UserFieldPlace place{f.row, f.column, app_.State().HighlightAttr,
                             app_.ColourAttr(f.kind == Kind::kText ? 11 : 10, 1)};
  const UserTextOptions options{f.width, f.upperCase, false,
                                RecordPlace{current_ == 1, LastRecordShown()}};
  UserEditFields& u = fields_;
  auto editText = [&](std::string& member) {
    std::string value = TrimRight(member);
    const int exitCode = EditUserTextField(ctx_, place, options, value);
    member = Padded(value, f.width);  // full width, so the save replaces the whole field
    return exitCode;
  };
  auto editNumber = [&](double& value) { return EditUserNumberField(ctx_, place, f.width, value); };
  auto showNumber = [&](int other, std::int32_t value) {
    const FieldSpec& o = kFields[static_cast<std::size_t>(other)];
    dos_.PrintAt(FormatNumberPicture(o.width, 0, value), o.row, o.column, app_.ColourAttr(10, 1));
  };
  auto showText = [&](std::string_view value) {
    dos_.PrintAt(Padded(value, f.width), f.row, f.column, app_.ColourAttr(11, 1));
  };

  switch (field) {
    case 0: {
      const std::string before = TrimRight(u.Name);
      const int exitCode = editText(u.Name);
      if (TrimRight(u.Name) != before) app_.State().IndexNeeded = true;
      return exitCode;
    }
    case 1: return editText(u.City);
    case 2: return editText(u.Password);
    case 3: return editText(u.DataPhone);
    case 4: return editText(u.VoicePhone);
    case 5:
      for (;;) {
        double value = u.SecurityLevel;
        const int exitCode = editNumber(value);
        const std::int32_t level = ToInt32(value);
        if (level < 0 || level > 255) continue;  // cannot be left out of range
        u.SecurityLevel = level;
        return exitCode;
      }
    case 6: {
      double value = u.TimeUsed;
      const int exitCode = editNumber(value);
      std::int32_t minutes = ToInt32(value);
      if (minutes < -200 || minutes > 1000) minutes = 0;
      u.TimeUsed = minutes;
      showNumber(6, minutes);
      return exitCode;
    }
    case 7: {
      std::string value = TrimRight(u.Deleted);
      const int exitCode = EditUserTextField(ctx_, place, options, value);
      if (value == "Y") {
        u.Deleted = "Y";
        u.SecurityLevel = 0;
        showNumber(5, 0);
      } else {
        u.Deleted = "N";
      }
      showText(u.Deleted);
      return exitCode;
    }
    case 8: {
      std::string value = TrimRight(screenDate_);
      const int exitCode = EditUserTextField(ctx_, place, options, value);
      screenDate_ = Padded(value, 8);
      u.LastCalled = StoredDateOf(screenDate_);
      return exitCode;
    }
    case 9:
    case 10: {
      int& count = field == 9 ? u.Uploads : u.Downloads;
      double value = count;
      const int exitCode = editNumber(value);
      count = std::min(ToInt32(value), 32000);
      showNumber(field, count);
      return exitCode;
    }
    case 11:
    case 12:
    case 19: {
      std::int32_t& bytes = field == 11 ? u.TotalUploaded : field == 12 ? u.TotalDownloaded
                                                                        : u.DownloadedToday;
      double value = bytes;
      const int exitCode = editNumber(value);
      bytes = ToInt32(value);
      return exitCode;
    }
    case 13: {
      std::int32_t offered = std::min(u.TimesCalled, 30000);
      for (;;) {
        double value = offered;
        const int exitCode = editNumber(value);
        const std::int32_t calls = ToInt32(value);
        if (calls > 32767) {
          offered = std::min(u.TimesCalled, 30000);
          continue;
        }
        u.TimesCalled = calls;
        return exitCode;
      }
    }
    case 14: {
      double value = u.ScreenLines;
      const int exitCode = editNumber(value);
      u.ScreenLines = ToInt32(value);
      return exitCode;
    }
    case 15: return editText(u.Protocol);
    case 16: return editText(u.ExpireDate);
    case 17:
    case 18: {
      bool& flag = field == 17 ? u.PrivateFilesOk : u.PrivateFilesAvailable;
      std::string value = YesNo(flag);
      const int exitCode = EditUserTextField(ctx_, place, options, value);
      flag = value == "Y";
      showText(YesNo(flag));
      return exitCode;
    }
    default: return 0;
  }
}

UserEditor::Next UserEditor::Leave() {
  LmrasmState& s = app_.State();
  const std::string command = state_.ExitCommand;
  if (newUser_) {
    newUser_ = false;
    title_ = std::string(kEditingTitle);
    app_.ShowFrame(title_, true);
    if (fields_.Name.empty() || fields_.Name[0] == ' ') {
      // Left without a name: the record was never written.
      users().SetUserCount(users().UserCount() - 1);
      s.AddedInitials.clear();
      current_ = 0;
      return Next::kPrompt;
    }
    s.AddedInitials.push_back(fields_.Name[0]);
    s.IndexNeeded = true;
  }
  users().SaveUser(dos_, current_, s.Conferences, fields_);

  if (command.empty()) {
    if (!s.AddedInitials.empty()) {
      RebuildUserIndex(app_);
      return Next::kMenu;
    }
    return Next::kPrompt;
  }
  if (command == user_command::kNext || command == user_command::kPrevious ||
      command == user_command::kForward20 || command == user_command::kBack20 ||
      command == user_command::kTop || command == user_command::kBottom) {
    current_ = StepRecord(current_, users().UserCount(), command);
    return Next::kShow;
  }
  if (command == user_command::kDelete) {
    fields_.Deleted = "Y";
    users().Buffer().SetDeleted(true);
    users().WriteRecord(current_);
    fields_.SecurityLevel = 0;  // stored with the next save
    return Next::kShowAgain;
  }
  if (command == user_command::kSearch) return Search(true);
  if (command == user_command::kRepeat) {
    return search_ == SearchState::kNone ? LookUp(true) : Search(false);
  }
  if (command == user_command::kMap) {
    for (;;) {
      const MapExit exit = EditRegistrationMap(app_, state_, current_, fields_);
      if (exit == MapExit::kBack) break;
      users().SaveUser(dos_, current_, s.Conferences, fields_);
      current_ = StepRecord(current_, users().UserCount(),
                            exit == MapExit::kNextUser ? user_command::kNext : user_command::kPrevious);
      LoadShownUser();
    }
    screenDrawn_ = false;
    return Next::kShow;
  }
  if (command == user_command::kAdd) return AddUser();
  return Next::kShowAgain;
}

UserEditor::Next UserEditor::Search(bool fromStart) {
  const std::uint8_t attr = app_.ColourAttr(11, 1);
  const std::uint8_t edit = app_.State().HighlightAttr;
  if (fromStart) {
    app_.ShowFrame("Performing Text Search");
    screenDrawn_ = false;
    dos_.ClearBox(10, 3, 23, 77, 0x1b);
    dos_.PrintAt("(1) Locate Security Level  or (2) Text Search? ", 11, 10, attr);
    std::string answer;
    EditUserTextField(ctx_, {11, 58, edit, attr}, {1, true, false, {}}, answer);
    if (answer == "1") {
      dos_.PrintAt("Enter Security Level to find? ", 19, 10, attr);
      std::string level;
      EditUserTextField(ctx_, {19, 40, edit, attr}, {3, false, false, {}}, level);
      target_ = {UserSearch::Kind::kLevel, ParseInteger(level), {}};
    } else {
      dos_.PrintAt("Enter text to Search for? ", 19, 10, attr);
      std::string text;
      EditUserTextField(ctx_, {19, 36, edit, attr}, {25, true, false, {}}, text);
      target_ = {UserSearch::Kind::kText, 0, SearchTextOf(text)};
    }
  }
  dos_.ClearBox(19, 2, 19, 79, 0x1b);
  if (!app_.OpenUserFilesOrFail()) return Next::kMenu;
  dos_.PrintAt("Searching Record", 19, 25, attr);
  search_ = SearchState::kSearching;
  const std::int32_t count = users().UserCount();
  std::int32_t found = 0;
  for (std::int32_t r = fromStart ? 1 : current_ + 1; r <= count; ++r) {
    dos_.PrintAt(FormatPrintNumber(r) + " of" + FormatPrintNumber(count), 19, 41, attr);
    users().ReadRecord(r);
    if (UserMatches(target_, users().Buffer().bytes())) {
      found = r;
      break;
    }
  }
  dos_.ClearBox(19, 2, 19, 79, 0x1b);
  screenDrawn_ = false;
  if (found == 0) {
    current_ = saved_;
    return Failed(false);
  }
  search_ = SearchState::kDefined;
  current_ = found;
  return Next::kShow;
}

UserEditor::Next UserEditor::AddUser() {
  const int confCount = app_.ConfCount();
  fields_.Reset(confCount);
  newUser_ = true;
  users().SetUserCount(users().UserCount() + 1);
  current_ = users().UserCount();
  users().StartNewRecord(confCount);
  fields_.Name = std::string(25, ' ');
  fields_.City = std::string(24, ' ');
  fields_.Password = std::string(12, ' ');
  fields_.DataPhone = std::string(13, ' ');
  fields_.VoicePhone = std::string(13, ' ');
  fields_.SecurityLevel = 0;
  fields_.TimeUsed = 0;
  fields_.Deleted = "N";
  const std::tm now = dos_.TimeOfDay();
  char today[16];
  std::snprintf(today, sizeof today, "%02d%02d%02d", now.tm_year % 100, (now.tm_mon + 1) % 100,
                now.tm_mday % 100);
  fields_.LastCalled = today;
  screenDate_ = ScreenDateOf(fields_.LastCalled);
  title_ = std::string(kAddingTitle);
  if (screenDrawn_) app_.ShowFrame(title_, true);
  return Next::kShowAgain;
}

void UserEditor::ListUsers() {
  app_.ShowFrame("Listing users");
  dos_.DrawBox(2, 1, 24, 80, ' ', 0x1b);
  dos_.Locate(3, 4);
  dos_.Print("  ^K or SPACE Quits. ");
  dos_.NewLine();
  int printed = 0;
  bool stop = false;
  std::array<std::uint8_t, kIndexRecordLength> entry{};
  for (char letter = 'A'; letter <= 'Z' && !stop; ++letter) {
    DosFile index;
    if (!index.Open(dos_, app_.IndexFileName(letter), OpenMode::kRead)) {
      dos_.ClearError();
      continue;
    }
    const std::int64_t entries = index.Size() / static_cast<std::int64_t>(kIndexRecordLength);
    for (std::int64_t i = 0; i < entries && !stop; ++i) {
      if (index.ReadAt(i * static_cast<std::int64_t>(kIndexRecordLength), entry) != entry.size()) break;
      const std::int16_t record = IndexEntryRecord(entry);
      // As in the lookup, entries of an index older than the user file that
      // name records past its end are passed over.
      if (record <= 0 || record > users().UserCount()) continue;
      users().ReadRecord(record);
      if (users().Buffer().IsDeleted()) continue;
      const std::string name(IndexEntryName(entry));
      dos_.Locate(dos_.CursorRow(), 4);
      dos_.Print(name + "  " + users().Buffer().Get(user_field::kCityState));
      dos_.NewLine();
      if (++printed % 20 == 0) {
        const int row = dos_.CursorRow();
        dos_.Locate(row, 10);
        dos_.Print("More Y,n? ");
        int key = 0;
        while ((key = dos_.ReadKeyNoWait()) == 0) {
        }
        dos_.PrintAt(std::string(10, ' '), row, 10, 255);
        dos_.Locate(row, 4);
        if (key == 'N' || key == 'n') stop = true;
      }
      // A waiting Ctrl-K or space stops the listing; any other key is put
      // back for the prompts.
      const int waiting = dos_.ReadKeyNoWait();
      if (waiting == kCtrlK || waiting == ' ') stop = true;
      else if (waiting != 0) dos_.StuffKey(waiting);
    }
  }
  app_.WaitKey();
}

void EditUsers(MaintHost& app) {
  UserEditor editor(app);
  editor.Run();
}

}  // namespace lumora

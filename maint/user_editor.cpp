#include "maint/user_editor.h"

#include "ui/answer_line.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "common/dos_file.h"
#include "common/mapped_file.h"
#include "common/progress_pace.h"
#include "common/number_picture.h"
#include "common/settings.h"
#include "common/text.h"
#include "common/user_records.h"
#include "maint/help_topics.h"
#include "maint/maint_host.h"
#include "maint/registration_map.h"
#include "maint/user_field_editors.h"
#include "maint/user_fields.h"
#include "maint/user_file_job.h"
#include "maint/index_screen.h"
#include "maint/user_index.h"
#include "ui/answer_line.h"
#include "ui/field_chain.h"
#include "platform/keys.h"
#include "maint/maint_commands.h"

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
// Names the user list shows between its "More Y,n?" prompts, and the most
// entries whose records it finds at once.
constexpr std::size_t kListPage = 20;
constexpr std::size_t kListMostAhead = 1024;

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

// A row of the field table (maint/user_fields) placed where the screen
// edits it.
FieldRow PlacedRow(const UserFieldEntry& entry, FieldKind kind) {
  FieldRow field;
  field.row = entry.screen.row;
  field.column = entry.screen.column;
  field.helpTopic = entry.screen.helpTopic;
  field.kind = kind;
  field.width = entry.screen.width;
  field.digits = entry.screen.width;
  field.upperCase = entry.screen.upperCase;
  return field;
}

// The table's rule on a number as the screen applies it: a refused value
// cannot leave the field, a corrected one is stored (and shown) corrected.
Verdict ScreenVerdict(const UserFieldEntry& entry, FieldValue& v) {
  if (!entry.numberRule) return Verdict::Store();
  std::int64_t value = ToInt32(v.number);
  const FieldRule rule = entry.numberRule(value);
  if (rule.outcome == FieldRule::Outcome::kRefuse) return Verdict::RepeatFromSetting();
  if (rule.outcome == FieldRule::Outcome::kCorrect) v.number = static_cast<double>(value);
  return Verdict::Store();
}

// The table's rule on a text, the same way.
std::string ScreenText(const UserFieldEntry& entry, std::string text) {
  if (entry.textRule) entry.textRule(text);
  return text;
}

// A text field of the record: edited without trailing blanks, stored padded
// to the full width, so the save replaces the whole field.
FieldRow RecordText(std::string_view name, std::string& member) {
  FieldRow field = PlacedRow(UserField(name), FieldKind::kText);
  field.setting = &member;
  field.load = [&member] { return FieldValue{TrimRight(member), 0}; };
  field.store = [&member, w = field.width](const FieldValue& v) { member = Padded(v.text, w); };
  field.show = [&member] { return member; };
  return field;
}

// A number field over an integer of the record, with the table's rule.
template <typename Integer>
FieldRow RecordNumber(std::string_view name, Integer& member) {
  const UserFieldEntry& entry = UserField(name);
  FieldRow field = PlacedRow(entry, FieldKind::kNumber);
  field.setting = &member;
  field.load = [&member] { return FieldValue{{}, static_cast<double>(member)}; };
  field.store = [&member](const FieldValue& v) { member = ToInt32(v.number); };
  if (entry.numberRule) {
    field.After([&entry](FieldValue& v, FieldStep&) { return ScreenVerdict(entry, v); });
    // A corrected value is shown as stored.
    field.RedrawAfterStore();
  }
  return field;
}

// A Y/N answer over a flag of the record: the table's rule makes anything
// but "Y" an "N", and the field then shows the flag.
FieldRow RecordFlag(std::string_view name, bool& flag) {
  const UserFieldEntry& entry = UserField(name);
  FieldRow field = PlacedRow(entry, FieldKind::kText);
  field.setting = &flag;
  field.load = [&flag] { return FieldValue{YesNo(flag), 0}; };
  field.store = [&flag, &entry](const FieldValue& v) { flag = ScreenText(entry, v.text) == "Y"; };
  field.RedrawAfterStore();
  return field;
}

}  // namespace

UserEditor::UserEditor(MaintHost& app)
    : app_(app), dos_(app.GetDos()), colours_(ScreenColours::For(app.State().Monochrome)),
      ctx_{dos_, colours_, state_, {}} {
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
// takes the last one back, Enter ends; F1 shows the prompt's help, and Esc,
// Ctrl-C or Ctrl-Break give an empty line.
std::string UserEditor::ReadLine(int row, int column) {
  AnswerLineOptions options;
  options.width = 80 - column;
  options.fieldColour = app_.ColourAttr(15, 1);
  options.escapeEnds = true;
  options.help = [this] { app_.ShowHelpTopic(lmrasm_topic::kFindingAUser); };
  dos_.Locate(row, column);
  const Answer answer = ReadAnswerLine(dos_, options);
  dos_.ShowCursor(false);
  return answer.text;
}

UserEditor::Next UserEditor::LookUp(bool repeat) {
  if (!repeat) indexPosition_ = 0;
  const bool hadPosition = indexPosition_ != 0;
  const IndexFileOf indexFileOf = [this](char letter) { return app_.IndexFileName(letter); };
  // The lookup opens only a record that holds the name it found, so an
  // index older than the user file never leads to another user.
  const std::optional<NameHit> hit =
      FindUserByName(dos_, indexFileOf, users().UsersName(), typedName_, indexPosition_);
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

void UserEditor::DrawHeading() {
  const std::uint8_t yellow = app_.ColourAttr(14, 1);
  dos_.PrintAt("Number", 3, 31, yellow);
  dos_.ClearBox(3, 37, 3, 79, 0x1b);
  dos_.PrintAt(FormatPrintNumber(current_) + "of" + FormatPrintNumber(users().UserCount()), 3, 37,
               yellow);
}

// The twenty fields in editing order; the order wraps at both ends. Text
// widths are the record's own (user_field::); numbers have the digits the
// screen shows.
std::vector<FieldRow> UserEditor::FieldRows() {
  UserEditFields& u = fields_;
  std::vector<FieldRow> rows;
  rows.reserve(kFieldCount);

  // A changed name needs the index rebuilt before the next lookup.
  rows.push_back(RecordText("name", u.Name).After([this](FieldValue& v, FieldStep&) {
    if (v.text != TrimRight(fields_.Name)) app_.State().IndexNeeded = true;
    return Verdict::Store();
  }));
  rows.push_back(RecordText("city", u.City));
  rows.push_back(RecordText("password", u.Password));
  rows.push_back(RecordText("data_phone", u.DataPhone));
  rows.push_back(RecordText("voice_phone", u.VoicePhone));
  // The level is a byte: it cannot be left out of range.
  rows.push_back(RecordNumber("level", u.SecurityLevel));
  rows.back().redrawAfterStore = false;
  // Minutes out of -200..1000 are stored (and shown) as 0.
  rows.push_back(RecordNumber("time_used", u.TimeUsed));
  // "Y" deletes (and takes the level to 0); anything else is "N".
  const UserFieldEntry& deleted = UserField("deleted");
  rows.push_back(RecordText("deleted", u.Deleted)
                     .RedrawAfterStore()
                     .StoreWith([this, &deleted](const FieldValue& v) {
                       fields_.Deleted = ScreenText(deleted, v.text);
                     })
                     .After([this](FieldValue& v, FieldStep& step) {
                       if (v.text == "Y") {
                         fields_.SecurityLevel = 0;
                         step.chain.DrawValueOf(fields_.SecurityLevel);
                       }
                       return Verdict::Store();
                     }));
  // Edited as MM/DD/YY, stored as YYMMDD.
  FieldRow lastCalled = PlacedRow(UserField("last_called"), FieldKind::kText);
  lastCalled.load = [this] { return FieldValue{TrimRight(screenDate_), 0}; };
  lastCalled.store = [this](const FieldValue& v) {
    screenDate_ = Padded(v.text, kScreenDateWidth);
    fields_.LastCalled = StoredDateOf(screenDate_);
  };
  lastCalled.show = [this] { return screenDate_; };
  rows.push_back(std::move(lastCalled));
  // The counts the board keeps in two bytes, at most 32000.
  rows.push_back(RecordNumber("uploads", u.Uploads));
  rows.push_back(RecordNumber("downloads", u.Downloads));
  rows.push_back(RecordNumber("ul_bytes", u.TotalUploaded));
  rows.push_back(RecordNumber("dl_bytes", u.TotalDownloaded));
  // Offered as at most 30000; more than 32767 is refused.
  rows.push_back(RecordNumber("times_called", u.TimesCalled)
                     .Show([this] { return FormatNumberPicture(5, 0, fields_.TimesCalled); }));
  rows.back().redrawAfterStore = false;
  rows.back().load = [this] {
    return FieldValue{{}, static_cast<double>(std::min(fields_.TimesCalled, 30000))};
  };
  rows.push_back(RecordNumber("screen_lines", u.ScreenLines));
  rows.push_back(RecordText("protocol", u.Protocol));
  rows.push_back(RecordText("expire_date", u.ExpireDate));
  rows.push_back(RecordFlag("private_files_ok", u.PrivateFilesOk));
  rows.push_back(RecordFlag("private_files_available", u.PrivateFilesAvailable));
  rows.push_back(RecordNumber("dl_today", u.DownloadedToday));
  return rows;
}

// The user editor's fields: edited with its own field editors (no clock, its
// command keys) in the highlight colour, drawn in light cyan (texts) or
// light green (numbers) on blue.
FieldEditor UserEditor::FieldStyle() {
  return UserFieldStyle({app_.State().HighlightAttr, app_.ColourAttr(11, 1), app_.ColourAttr(10, 1)},
                        [this] { return RecordPlace{current_ == 1, LastRecordShown()}; });
}

UserEditor::Next UserEditor::EditRecord(bool reload) {
  if (reload) {
    LoadShownUser();
    screenDate_ = ScreenDateOf(fields_.LastCalled);
    saved_ = current_;
  }
  if (!screenDrawn_) DrawScreen();
  DrawHeading();
  FieldChain chain(ctx_, FieldRows(), FieldStyle());
  chain.DrawValues();
  chain.Run();
  return Leave();
}

void UserEditor::LoadShownUser() {
  users().LoadUser(dos_, current_, app_.State().Conferences, fields_);
  // The 32000 that a level-0 user loads with shows, and is saved, as 0.
  if (fields_.TimeUsed < -100 || fields_.TimeUsed > 999) fields_.TimeUsed = 0;
}

UserEditor::Next UserEditor::Leave() {
  LmrasmState& s = app_.State();
  const Command command = state_.ExitCommand;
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
  if (!users().SaveUser(dos_, current_, s.Conferences, fields_)) ShowUserWriteFailure(app_, current_);

  if (command == Command::kNone) {
    if (!s.AddedInitials.empty()) {
      RebuildUserIndex(app_);
      return Next::kMenu;
    }
    return Next::kPrompt;
  }
  if (command == Command::kPageDown || command == Command::kPageUp ||
      command == maint_command::kForward20 || command == maint_command::kBack20 ||
      command == Command::kTop || command == Command::kBottom) {
    current_ = StepRecord(current_, users().UserCount(), command);
    return Next::kShow;
  }
  if (command == Command::kDelete) {
    fields_.Deleted = "Y";
    users().Buffer().SetDeleted(true);
    if (!users().WriteRecord(current_)) ShowUserWriteFailure(app_, current_);
    fields_.SecurityLevel = 0;  // stored with the next save
    return Next::kShowAgain;
  }
  if (command == Command::kSearch) return Search(true);
  if (command == Command::kRepeat) {
    return search_ == SearchState::kNone ? LookUp(true) : Search(false);
  }
  if (command == maint_command::kMap) {
    for (;;) {
      const MapExit exit = EditRegistrationMap(app_, state_, current_, fields_);
      if (exit == MapExit::kBack) break;
      if (!users().SaveUser(dos_, current_, s.Conferences, fields_)) ShowUserWriteFailure(app_, current_);
      current_ = StepRecord(current_, users().UserCount(),
                            exit == MapExit::kNextUser ? Command::kPageDown : Command::kPageUp);
      LoadShownUser();
    }
    screenDrawn_ = false;
    return Next::kShow;
  }
  if (command == Command::kAdd) return AddUser();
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
  const std::int32_t first = fromStart ? 1 : current_ + 1;
  // " r of N", redrawn by the clock while the blocks go by.
  ProgressPace pace(dos_.GetClock());
  const auto show = [&](std::int32_t r) {
    dos_.PrintAt(FormatPrintNumber(r) + " of" + FormatPrintNumber(count), 19, 41, attr);
    dos_.GetConsole().Present();
  };
  if (first <= count) show(first);
  const std::int32_t found = SearchUserFile(dos_, users().UsersName(), target_, first, count, [&](std::int32_t r) {
    if (pace.Due()) show(r);
  });
  if (found > 0) show(found);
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
  newUser_ = true;
  users().SetUserCount(users().UserCount() + 1);
  current_ = users().UserCount();
  users().StartNewRecord(confCount);
  const std::tm now = dos_.TimeOfDay();
  char today[16];
  std::snprintf(today, sizeof today, "%02d%02d%02d", now.tm_year % 100, (now.tm_mon + 1) % 100,
                now.tm_mday % 100);
  fields_ = NewUserFields(confCount, today);
  screenDate_ = ScreenDateOf(fields_.LastCalled);
  title_ = std::string(kAddingTitle);
  if (screenDrawn_) app_.ShowFrame(title_, true);
  return Next::kShowAgain;
}

void UserEditor::ListUsers() {
  app_.ShowFrame("Listing users");
  const auto head = [&] {
    dos_.DrawBox(2, 1, 24, 80, ' ', 0x1b);
    dos_.Locate(3, 4);
    dos_.Print("  ^K or SPACE Quits. ");
    dos_.NewLine();
  };
  head();
  int printed = 0;
  bool stop = false;
  // USERS mapped whole for the whole list: each listed entry's record is
  // a memory access, and the pages the records looked at before lie on
  // stay mapped, so the same parts of the file are not faulted in again.
  MappedFile userFile;
  if (!userFile.Open(dos_, users().UsersName())) dos_.ClearError();
  const std::span<const std::uint8_t> userBytes = userFile.Bytes();
  // Where each page shown so far began (its letter and index position):
  // the wheel turned up at "More Y,n?" shows the page before again.
  struct Place {
    char letter = 'A';
    std::size_t position = 1;
  };
  std::vector<Place> pages{Place{}};
  for (bool back = true; back && !stop;) {
    back = false;
    const Place from = pages.back();
    for (char letter = from.letter; letter <= 'Z' && !stop && !back; ++letter) {
      // The index file mapped too: the list reads only the entries it
      // shows, a few pages of a file of megabytes.
      MappedFile index;
      if (!index.Open(dos_, app_.IndexFileName(letter), MappedFile::Use::kWhole)) {
        dos_.ClearError();
        continue;
      }
      const std::span<const std::uint8_t> entries = index.Bytes();
      // Each entry leads to the record that holds its name; entries of an
      // index older than the user file that name nobody are passed over.
      IndexResolver resolver(userBytes, entries);
      const std::size_t first = letter == from.letter ? from.position : 1;
      // The records of the entries to come are found in batches, a page's
      // worth first, so the first page shows at once, then more at a time.
      std::size_t batch = kListPage;
      for (std::size_t position = first; position <= resolver.Entries() && !stop && !back; ++position) {
        if (!resolver.IsAhead(position)) {
          resolver.ResolveAhead(position, batch);
          batch = std::min(batch * 2, kListMostAhead);
        }
        const std::int32_t record = resolver.RecordOf(position);
        if (record <= 0) continue;
        const UserRecord user(std::span<const std::uint8_t, kUserRecordLength>(
            userBytes.data() + static_cast<std::size_t>(record - 1) * kUserRecordLength, kUserRecordLength));
        if (user.IsDeleted()) continue;
        dos_.Locate(dos_.CursorRow(), 4);
        dos_.Print(std::string(resolver.NameAt(position)) + "  " + user.Get(user_field::kCityState));
        dos_.NewLine();
        if (++printed % kListPage == 0) {
          const int row = dos_.CursorRow();
          dos_.Locate(row, 10);
          dos_.Print("More Y,n? ");
          // The wheel (or any click) goes on, as any key but N does; the
          // wheel turned up goes back a page, where there is one.
          const AcceptInput mouse(dos_, AcceptInput::kMouse);
          const auto wheelUp = [](int code) {
            return key::IsMouse(code) && key::MouseEventOf(code) == key::MouseEvent::kWheelUp;
          };
          int key = dos_.WaitKey();
          while (wheelUp(key) && pages.size() < 2) key = dos_.WaitKey();
          dos_.PrintAt(std::string(10, ' '), row, 10, 255);
          dos_.Locate(row, 4);
          if (key == 'N' || key == 'n') stop = true;
          if (wheelUp(key)) {
            pages.pop_back();
            back = true;
            head();
          } else {
            pages.push_back({letter, position + 1});
          }
        }
        // A waiting Ctrl-K or space stops the listing; any other key is put
        // back for the prompts. The check does not wait: the list goes as
        // fast as the terminal shows it.
        const int waiting = dos_.PollKey();
        if (waiting == kCtrlK || waiting == ' ') stop = true;
        else if (waiting != 0) dos_.StuffKey(waiting);
      }
    }
  }
  app_.WaitKey();
}

void EditUsers(MaintHost& app) {
  // While the editor has a record open, no job (a pack, a purge, an index
  // rebuild, lmcfg's user-file update, from another program or cron) may
  // replace the user files under it: its write would land in the old file.
  // The editor holds the lock of the user files for as long as it runs; a
  // job started meanwhile waits a moment, then stops naming the editor.
  const JobLockGuard lock(app, "lmrasm user editor");
  if (!lock.Held()) return;
  // The files as they are now: a job may have replaced them since the menu
  // opened them.
  if (!app.OpenUserFilesOrFail()) return;
  UserEditor editor(app);
  editor.Run();
}

}  // namespace lumora

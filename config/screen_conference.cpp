#include "config/screen_conference.h"

#include <vector>

#include "config/directory_path.h"
#include "config/field_keys.h"
#include "config/help_topics.h"
#include "config/screen_rows.h"
#include "ui/field_chain.h"
#include "ui/key_status.h"

namespace lumora {
namespace {

namespace cf = conference_field;

constexpr ScreenLabel kLabels[] = {
    {4, 3, "Conference Name   :                                "},
    {5, 3, "Message Path/name :                                "},
    {6, 3, "Read Security     :        "},
    {7, 3, "Reply Security    :        "},
    {8, 3, "Write Security    :        "},
    {10, 6, "Sec Lvl"},
    {10, 20, "Path/Name Upload DIR File"},
    {10, 54, "Uploads Location"},
    {11, 3, "Pub  U/L:     :                             :                            "},
    {12, 3, "Priv U/L:     :                             :                            "},
    {14, 22, "Menu List FIle"},
    {14, 52, "Path/Name of List File"},
    {15, 3, "Bulletins   : "},
    {15, 47, ":                             "},
    {16, 3, "Doors       : "},
    {16, 47, ":                             "},
    {17, 3, "Directories : "},
    {17, 47, ":                             "},
    {18, 3, "File Download Paths Listing"},
    {18, 47, ":                              "},
    {20, 3, "Directory Index File Name  :                              "},
    {21, 3, "Echo this Conf.   :      "},
    {21, 30, "Public Conference :     "},
    {21, 55, "Message Blocks    :     "},
    {22, 30, "Private Mail ONLY :     "},
};

constexpr int kTitleRow = 2;
constexpr int kTitleColumn = 22;
constexpr int kListPromptRow = 23;
constexpr int kListPromptEnd = 75;

// A text field of the screen: always upper-cased.
FieldRow Text(int row, int column, int helpTopic, int width, std::string& setting) {
  return TextField(row, column, helpTopic, width, setting).Upper();
}

// Levels are one byte: a number outside 0-255 becomes 0 and the field is
// edited again, so it cannot be left with a value the record cannot hold.
FieldRow Level(int row, int column, int helpTopic, std::uint8_t& setting) {
  return NumberField(row, column, helpTopic, 3, setting).After([](FieldValue& v, FieldStep&) {
    if (v.number < 0 || v.number > 255) {
      v.number = 0;
      return Verdict::StoreAndRepeat();
    }
    return Verdict::Store();
  });
}

// The fields whose value F7 keeps and F8 puts in again, so a value is
// carried from one conference to the next: one copy slot each.
enum CopySlot : int {
  kPubUploadListSlot,
  kPubUploadDirSlot,
  kPrivUploadListSlot,
  kPrivUploadDirSlot,
  kBltMenuSlot,
  kBltListSlot,
  kDoorMenuSlot,
  kDoorListSlot,
  kDirMenuSlot,
  kDirListSlot,
  kDlPathSlot,
  kDirIndexSlot,
};
static_assert(kDirIndexSlot + 1 == kCopySlotCount);

// A text field with a copy slot.
FieldRow Copied(FieldRow field, int slot) {
  return field.Keys(WithKeys({.copySlot = slot}));
}

// A single text file: F2 edits it with the sysop's text editor.
FieldRow EditFile(int row, int column, int helpTopic, int width, std::string& setting, int slot) {
  return Text(row, column, helpTopic, width, setting)
      .Keys(WithKeys({.fileEdit = FileEdit::kTextFile, .copySlot = slot}))
      .Before([&setting](FieldStep& step) { ShowEditFilePrompt(step.ctx, setting); });
}

// The base name of a display file: F2 edits its text version, F3 its
// graphics version.
FieldRow DisplayFile(int row, int column, int helpTopic, std::string& setting, int slot) {
  return Text(row, column, helpTopic, 30, setting)
      .Keys(WithKeys({.fileEdit = FileEdit::kDisplayFile, .baseNameRule = true, .copySlot = slot}))
      .Before([](FieldStep& step) { ShowDisplayFilePrompt(step.ctx); });
}

// A list file: F2 opens the list editor of the kind on the file named in
// the field; a prompt on row 23 says so while the field is edited.
FieldRow ListFile(int row, int column, int helpTopic, std::string& setting, ListKind kind,
                   std::string_view prompt, int promptColumn, int slot) {
  return Text(row, column, helpTopic, 30, setting)
      .Keys(WithKeys({.copySlot = slot, .list = kind}))
      .Before([prompt, promptColumn](FieldStep& step) {
        step.ctx.dos.PrintAt(prompt, kListPromptRow, promptColumn, step.ctx.colours.editColour);
      })
      .After([promptColumn](FieldValue&, FieldStep& step) {
        step.ctx.dos.ClearBox(kListPromptRow, promptColumn, kListPromptRow, kListPromptEnd,
                              step.ctx.colours.screenColour);
        return Verdict::Store();
      });
}

// A message base path must name a file in a directory that is not a root:
// MakeDirectoryPath refuses a root (and a path without a directory) with
// its box and creates the directory otherwise. A path that names no file
// (it ends in a backslash) is refused with a tone.
Verdict MessageBaseRule(EditContext& ctx, FieldValue& v) {
  if (MakeDirectoryPath(ctx.dos, ctx.colours, DirectoryPart(v.text)) != 0) {
    return Verdict::StoreAndRepeat();
  }
  if (FileNamePart(v.text).empty()) return Verdict::StoreAndRepeat(2);
  return Verdict::Store();
}

std::vector<FieldRow> Fields(ConferenceRecord& r) {
  namespace topic = lmcfg_topic;
  return {
      Text(4, 23, topic::kConferenceName, static_cast<int>(cf::kConfName.width), r.ConfName),
      // The message path starts with the cursor behind its text.
      Text(5, 23, topic::kMessageBase, static_cast<int>(cf::kMsgBase.width), r.MsgBase)
          .CursorBehindText()
          .After([](FieldValue& v, FieldStep& step) { return MessageBaseRule(step.ctx, v); }),
      Level(6, 23, topic::kReadSecurity, r.ReadLevel),
      Level(7, 23, topic::kReplySecurity, r.ReplyLevel),
      Level(8, 23, topic::kWriteSecurity, r.WriteLevel),
      Level(11, 13, topic::kPublicUploadLevel, r.PubUploadLevel),
      EditFile(11, 19, topic::kPublicUploadList, 27, r.PubUploadList, kPubUploadListSlot),
      Copied(Text(11, 49, topic::kPublicUploadDirectory, 30, r.PubUploadDir).Directory(),
             kPubUploadDirSlot),
      Level(12, 13, topic::kPrivateUploadLevel, r.PrivUploadLevel),
      EditFile(12, 19, topic::kPrivateUploadList, 27, r.PrivUploadList, kPrivUploadListSlot),
      Copied(Text(12, 49, topic::kPrivateUploadDirectory, 30, r.PrivUploadDir).Directory(),
             kPrivUploadDirSlot),
      DisplayFile(15, 17, topic::kBulletinMenuFile, r.BltMenuFile, kBltMenuSlot),
      ListFile(15, 49, topic::kBulletinListFile, r.BltListFile, ListKind::kBulletins,
               "F2 to Edit BLT List File", 28, kBltListSlot),
      DisplayFile(16, 17, topic::kDoorsMenuFile, r.DoorMenuFile, kDoorMenuSlot),
      ListFile(16, 49, topic::kDoorsListFile, r.DoorListFile, ListKind::kDoors,
               "F2 to Edit DOOR List File", 28, kDoorListSlot),
      DisplayFile(17, 17, topic::kDirectoriesMenuFile, r.DirMenuFile, kDirMenuSlot),
      ListFile(17, 49, topic::kDirectoryListFile, r.DirListFile, ListKind::kDirectories,
               "F2 to Edit DIR List File", 28, kDirListSlot),
      ListFile(18, 49, topic::kDownloadPathListFile, r.DlPathFile, ListKind::kDownloadPaths,
               "F2 to Edit DOWNLOAD PATH List File", 23, kDlPathSlot),
      // The record holds 30 characters of the index file name; a wider
      // field would lose what is typed beyond them.
      Copied(Text(20, 32, topic::kDirectoryIndexFile, static_cast<int>(cf::kDirIndexFile.width),
                  r.DirIndexFile),
             kDirIndexSlot),
      YesNoField(21, 23, topic::kEcho, r.Echo),
      YesNoField(21, 50, topic::kPublicConference, r.Public),
      NumberField(21, 75, topic::kMessageBlocks, 1, r.MsgBlocks).After([](FieldValue& v, FieldStep&) {
        if (v.number < 1 || v.number > 8) {
          v.number = 4;
          return Verdict::StoreAndRepeat(5);
        }
        return Verdict::Store();
      }),
      YesNoField(22, 50, topic::kPrivateMailOnly, r.PrivMailOnly),
  };
}

std::string TitleOf(int conferenceNumber) {
  // Numbers are printed with a blank in place of the sign.
  const char* sign = conferenceNumber >= 0 ? " " : "";
  return "Editing Conference Configuration # " + std::string(sign) +
         std::to_string(conferenceNumber);
}

}  // namespace

std::vector<FieldRow> ConferenceRows(ConferenceRecord& record) { return Fields(record); }

void EditConference(EditContext& ctx, ConferenceScreenMemory& memory, ConferenceRecord& record,
                    int conferenceNumber) {
  Dos& dos = ctx.dos;
  if (!memory.labelsShown) {
    DrawLabels(ctx, kLabels);
    memory.labelsShown = true;
    dos.SaveScreenArea(2, 1, 25, 80, memory.labels);
  } else {
    dos.RestoreScreenArea(2, 1, 25, 80, memory.labels);
    // The restored bottom row holds the indicators of the time it was saved.
    ForceKeyStatusRedraw(ctx.state);
  }
  dos.PrintAt(TitleOf(conferenceNumber), kTitleRow, kTitleColumn, Dos::MakeColour(14, 3));

  // The board knows only 1 as public and as private-mail-only.
  if (record.Public != 1) record.Public = 0;
  if (record.PrivMailOnly != 1) record.PrivMailOnly = 0;

  FieldChain chain(ctx, Fields(record));
  chain.DrawValues();
  chain.Run();
}

}  // namespace lumora

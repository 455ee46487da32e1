#include "config/screen_conference.h"

#include <vector>

#include "config/directory_path.h"
#include "ui/field_chain.h"
#include "ui/key_status.h"
#include "ui/text_field_editor.h"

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

// A single text file: F2 edits it with the sysop's text editor.
FieldRow EditFile(int row, int column, int helpTopic, int width, std::string& setting) {
  return Text(row, column, helpTopic, width, setting).Before([&setting](FieldStep& step) {
    ShowEditFilePrompt(step.ctx, setting);
  });
}

// The base name of a display file: F2 edits its text version, F3 its
// graphics version.
FieldRow DisplayFile(int row, int column, int helpTopic, std::string& setting) {
  return Text(row, column, helpTopic, 30, setting).Before([](FieldStep& step) {
    ShowDisplayFilePrompt(step.ctx);
  });
}

// A list file: F2 opens the list editor of the kind on the file named in
// the field; a prompt on row 23 says so while the field is edited.
FieldRow ListFile(int row, int column, int helpTopic, std::string& setting, int kind,
                   std::string_view prompt, int promptColumn) {
  return Text(row, column, helpTopic, 30, setting)
      .Before([kind, prompt, promptColumn](FieldStep& step) {
        step.ctx.dos.PrintAt(prompt, kListPromptRow, promptColumn, step.ctx.colours.editColour);
        step.ctx.state.ListKind = kind;
      })
      .After([promptColumn](FieldValue&, FieldStep& step) {
        step.ctx.state.ListKind = 0;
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
  return {
      Text(4, 23, 96, static_cast<int>(cf::kConfName.width), r.ConfName),
      Text(5, 23, 101, static_cast<int>(cf::kMsgBase.width), r.MsgBase)
          .After([](FieldValue& v, FieldStep& step) { return MessageBaseRule(step.ctx, v); }),
      Level(6, 23, 97, r.ReadLevel),
      Level(7, 23, 99, r.ReplyLevel),
      Level(8, 23, 100, r.WriteLevel),
      Level(11, 13, 87, r.PubUploadLevel),
      EditFile(11, 19, 85, 27, r.PubUploadList),
      Text(11, 49, 86, 30, r.PubUploadDir).Directory(),
      Level(12, 13, 121, r.PrivUploadLevel),
      EditFile(12, 19, 119, 27, r.PrivUploadList),
      Text(12, 49, 120, 30, r.PrivUploadDir).Directory(),
      DisplayFile(15, 17, 125, r.BltMenuFile),
      ListFile(15, 49, 126, r.BltListFile, kBulletinListKind, "F2 to Edit BLT List File", 28),
      DisplayFile(16, 17, 127, r.DoorMenuFile),
      ListFile(16, 49, 128, r.DoorListFile, kDoorListKind, "F2 to Edit DOOR List File", 28),
      DisplayFile(17, 17, 72, r.DirMenuFile),
      ListFile(17, 49, 102, r.DirListFile, kDirectoryListKind, "F2 to Edit DIR List File", 28),
      ListFile(18, 49, 105, r.DlPathFile, kDownloadPathListKind,
               "F2 to Edit DOWNLOAD PATH List File", 23),
      // The record holds 30 characters of the index file name; a wider
      // field would lose what is typed beyond them.
      Text(20, 32, 122, static_cast<int>(cf::kDirIndexFile.width), r.DirIndexFile),
      YesNoField(21, 23, 103, r.Echo),
      YesNoField(21, 50, 104, r.Public),
      NumberField(21, 75, 98, 1, r.MsgBlocks).After([](FieldValue& v, FieldStep&) {
        if (v.number < 1 || v.number > 8) {
          v.number = 4;
          return Verdict::StoreAndRepeat(5);
        }
        return Verdict::Store();
      }),
      YesNoField(22, 50, 148, r.PrivMailOnly),
  };
}

std::string TitleOf(int conferenceNumber) {
  // Numbers are printed with a blank in place of the sign.
  const char* sign = conferenceNumber >= 0 ? " " : "";
  return "Editing Conference Configuration # " + std::string(sign) +
         std::to_string(conferenceNumber);
}

}  // namespace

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
  ctx.state.ListKind = 0;
}

}  // namespace lumora

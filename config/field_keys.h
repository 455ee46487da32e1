#pragma once
// The configuration utility's own keys over the editing keys of a text
// field, as a TextFieldKeys layer:
//   F2 / F3    on a file field: the sysop's text (F2) or graphics (F3) editor
//              on the file it names; on a list field: the list-file editor of
//              its kind; in a cell of the directory list editor F2 ends the
//              cell; in other list cells F2 does nothing and F3 ends the cell
//   F7 / F8    a field with a copy slot: F7 keeps the value the field had
//              before this edit and puts it in, F8 puts the kept value in
//              (so a value is carried from one conference to the next)
//   Alt-I, Ctrl-Home, Ctrl-PgDn, Ctrl-PgUp and extended key 9 leave the
//              field (FieldExit::kLeave) with no command
// and, for the base name of a display file, the base-name rule before the
// field may be left. What a field has of these is given with each edit
// (FieldKeyOptions); what lasts the whole run (the copy slots, the hooks to
// the editors) is a FieldKeyRun the layers share.
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "config/help_topics.h"
#include "ui/edit_context.h"
#include "ui/text_field_editor.h"

namespace lumora {

// The list-file editor F2 opens on a list field of the conference screen.
enum class ListKind {
  kNone,
  kDirectories,
  kDownloadPaths,
  kBulletins,
  kDoors,
};

// What F2 and F3 edit on a file field.
enum class FileEdit {
  kNone,
  kTextFile,     // F2: the file named in the field; F3 does nothing
  kDisplayFile,  // F2: the text version, F3: the graphics version (base name + "G.")
};

inline constexpr int kCopySlotCount = 12;
inline constexpr int kNoCopySlot = -1;

// Help topic shown when a display-file base name holds a period.
inline constexpr int kBaseNameHelpTopic = lmcfg_topic::kDisplayFileNames;

// What one field has of the program's keys.
struct FieldKeyOptions {
  FileEdit fileEdit = FileEdit::kNone;
  // A display file's base name: no period, and at most 8 characters after
  // the last backslash (refused with help topic 188, or the field's own).
  bool baseNameRule = false;
  int copySlot = kNoCopySlot;  // 0 .. kCopySlotCount-1
  ListKind list = ListKind::kNone;
  // A cell of the directory list editor, which takes F2 for its views.
  bool f2EndsCell = false;
};

struct FieldKeyHooks {
  // F2 (text) or F3 (graphics) on a file field, with the file name (empty:
  // the editor starts without a file).
  std::function<void(int key, const std::string& file)> editWithExternalEditor;
  // F2 on a list field: the list-file editor of the kind, on the file.
  std::function<void(ListKind kind, const std::string& file)> editListFile;
};

// What the layers share for a whole run.
struct FieldKeyRun {
  FieldKeyHooks hooks;
  std::array<std::string, kCopySlotCount> copySlots;
};

class ConfigFieldKeys final : public TextFieldKeys {
 public:
  explicit ConfigFieldKeys(FieldKeyRun& run, FieldKeyOptions options = {})
      : run_(run), options_(options) {}

  // A layer for one edit with its own options, sharing this one's run.
  std::unique_ptr<ConfigFieldKeys> With(FieldKeyOptions options) const {
    return std::make_unique<ConfigFieldKeys>(run_, options);
  }

  bool Take(EditContext& ctx, TextFieldModel& model, int key) override;
  int Refusal(const EditContext& ctx, const TextFieldModel& model) const override;
  void Ended(EditContext& ctx) override;
  bool ClearsRow24() const override { return options_.fileEdit != FileEdit::kNone; }

  // The file F2 or F3 opens: the text in the field, for F3 followed by "G."
  // (an empty field opens the editor without a file).
  static std::string ExternalFileName(const TextFieldModel& model, int key);

  FieldKeyRun& Run() const { return run_; }
  const FieldKeyOptions& Options() const { return options_; }

 private:
  void FunctionKey23(EditContext& ctx, TextFieldModel& model, int key);
  void CopySlotToField(TextFieldModel& model);
  void RunListEditor(EditContext& ctx, const std::string& file);

  FieldKeyRun& run_;
  FieldKeyOptions options_;
};

// A field row's keys (FieldRow::Keys): made for each edit from the keys of
// the context, with the field's options.
std::function<std::unique_ptr<TextFieldKeys>(EditContext&)> WithKeys(FieldKeyOptions options);

// The layer for a text field edited directly with EditTextField (a list
// cell), made from the keys of the context with the options.
std::unique_ptr<TextFieldKeys> KeysFor(EditContext& ctx, FieldKeyOptions options);

// Before a field that names a single text file: F2 edits the file with the
// sysop's text editor; row 24 says so (the field's keys clear it).
void ShowEditFilePrompt(EditContext& ctx, std::string path);
// Before a field holding the base name of a display file (text and graphics
// versions): F2 and F3 edit them; row 24 says so.
void ShowDisplayFilePrompt(EditContext& ctx);

}  // namespace lumora

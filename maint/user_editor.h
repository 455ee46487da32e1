#pragma once
// "[1] Edit Users": the sysop finds a caller by name (through the index
// files) or by a search, browses the user file record by record, edits the
// twenty fields the maintenance utility understands, deletes and adds users,
// lists them, and opens the conference registration map. Every change is
// written back as soon as the record is left, whichever way.
#include <cstdint>
#include <string>
#include <vector>

#include "common/user_files.h"
#include "ui/edit_context.h"
#include "ui/field_chain.h"
#include "maint/user_lookup.h"

namespace lumora {

class MaintHost;

// The user editor for one entry from the main menu.
class UserEditor {
 public:
  explicit UserEditor(MaintHost& app);
  // Runs until Q or an empty name at the prompt, or Esc after users were
  // added (then through the index rebuild).
  void Run();

  // For tests: the record on screen and the editing fields.
  std::int32_t CurrentRecord() const { return current_; }
  const UserEditFields& Fields() const { return fields_; }

 private:
  enum class SearchState { kNone, kDefined, kSearching };
  static constexpr int kFieldCount = 20;
  enum class Next { kPrompt, kShow, kShowAgain, kMenu };

  bool NamePrompt();  // false: back to the menu
  std::string ReadLine(int row, int column);
  Next LookUp(bool repeat);
  Next Failed(bool nameNotFound);
  Next Search(bool fromStart);
  Next EditRecord(bool reload);
  Next Leave();
  Next AddUser();
  void ListUsers();
  void DrawScreen();
  // "Number n of m" on row 3.
  void DrawHeading();
  // The editing fields as rows of a field chain, and how they are edited
  // and drawn.
  std::vector<FieldRow> FieldRows();
  FieldEditor FieldStyle();
  void DrawTitle();
  // LoadUser for a user about to be shown or mapped, with the time used
  // brought into the range the editor shows and saves.
  void LoadShownUser();
  bool LastRecordShown() const { return current_ == users().UserCount(); }
  UserFiles& users() const;

  MaintHost& app_;
  Dos& dos_;
  ScreenColours colours_;
  FieldEditState state_;
  EditContext ctx_;
  UserEditFields fields_;
  std::int32_t current_ = 0;
  std::int32_t saved_ = 0;
  std::string typedName_;
  int indexPosition_ = 0;
  SearchState search_ = SearchState::kNone;
  UserSearch target_;
  bool newUser_ = false;
  bool screenDrawn_ = false;
  std::string screenDate_;
  std::string title_ = "Editing User Information";
};

// Main-menu item 1.
void EditUsers(MaintHost& app);

}  // namespace lumora

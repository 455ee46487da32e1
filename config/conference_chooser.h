#pragma once
// Item [A] of the main menu: the conference chooser, the conference
// listing, and the editing of one conference (new or existing) with the
// files its message base needs.
//
// A new conference exists only in memory while it is edited; it is appended
// to the conference data file when the chooser shows again. An add without
// a name, or without a drive in its message path, is dropped.
#include <cstdint>
#include <functional>
#include <string>

#include "common/conference_record.h"
#include "common/conference_table.h"
#include "config/screen_conference.h"
#include "ui/answer_line.h"
#include "ui/edit_context.h"

namespace lumora {

// The record buffer with the editing fields, and where editing stands.
struct ConferenceEditing {
  ConferenceRecord fields;
  // 1-based number of the record being edited (conference number + 1).
  int EditIndex = 0;
  // A new conference is being edited and not yet appended.
  bool PendingAdd = false;
  ConferenceScreenMemory screen;
};

// The size of one block of a message index.
inline constexpr std::int32_t kMessageIndexBlock = 4096;
// A fresh message base: 8 zero bytes, then 120 blanks.
std::string FreshMessageBase();

// What the chooser uses of the program around it.
class ChooserHost {
 public:
  // The short answer field at the cursor, `width` characters, upper-cased
  // when asked, under the help topic the edit state holds; the answer.
  // Mouse events go to `mouse` where it is given.
  virtual std::string ShortAnswer(int width, bool upperCase,
                                  AnswerMouseHandler mouse = {}) = 0;
  // The frame of the configuration screens, its box from row frameTop.
  virtual void DrawScreenFrame(int frameTop) = 0;

 protected:
  ~ChooserHost() = default;
};

class ConferenceChooser {
 public:
  // The chooser edits conferences of `table` in the context of the
  // program's screens.
  ConferenceChooser(EditContext& ctx, ConferenceTable& table, ChooserHost& host);

  // The chooser loop; returns to the main menu.
  void Run();
  // Edits conference EditIndex - 1, or a new one when PendingAdd is set.
  void ConferenceEditor();
  // "Your Conference Listing", seven conferences a page.
  void Listing();

  ConferenceEditing& Editing() { return editing_; }

 private:
  enum class Next { kChooser, kMenu };
  Next ChooseOnce();
  void DrawHeader();
  void PrepareNewConference();
  // Steps after the screen: false when the screen has to be shown again
  // (on the message path), true when editing of this conference is over.
  bool CreateMessageBaseFiles();

  EditContext& ctx_;
  ConferenceTable& table_;
  ChooserHost& host_;
  ConferenceEditing editing_;
};

// Makes the message index `name` exactly blocks x 4096 bytes long: a
// shorter (or missing) index is extended by reading every block and writing
// it back at its place, so its content stays; a longer one is cut.
void SizeMessageIndex(Dos& dos, const std::string& name, int blocks);

// A new conference as the conference screen first shows it: every field of
// conference 0 (as loaded) with the message base cut after its last
// backslash, or the fresh defaults when there is no conference yet; no name
// and no directory index file either way.
ConferenceRecord NewConferenceRecord(const ConferenceRecord* mainConference);

// The files a conference's message base needs once its directory exists: a
// fresh message base when there is none, and the index sized to its
// blocks. False, with nothing made, when the message path names a
// directory or nothing after its last backslash.
bool MakeMessageBaseFiles(Dos& dos, const ConferenceRecord& record);

}  // namespace lumora

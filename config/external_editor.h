#pragma once
// F2 and F3 on a file field: the sysop's own text or graphics editor on the
// file the field names.
//
// The editors are the first two lines of LMRASM.CFG. A line is split into
// words with SplitCommandLine, with no shell involved, so no word and no file
// name can run commands. The first word is the program, found with
// LocateProgram; the others are its first arguments, and a word that reads
// as a DOS path (drive and colon, or a backslash) is passed as its host path.
// The file of the field comes last, as its host path; a file name that has
// none (a drive that is not mapped, a path above the root) starts nothing.
#include <string>
#include <string_view>
#include <vector>

#include "common/editor_commands.h"
#include "ui/edit_context.h"
#include "platform/command_line.h"

namespace lumora {

// Why an editor did not run.
enum class EditorLaunchFault {
  kNone,        // it ran (whatever it returned)
  kUndefined,   // the editor line is empty
  kNotFound,    // no executable program of that name
  kNotStarted,  // the system refused to start it
  kBadFile,     // the field's file name has no host path
};

struct EditorLaunch {
  EditorLaunchFault fault = EditorLaunchFault::kNone;
  std::vector<std::string> argv;  // what was (or would have been) started
  int error = 0;                  // errno for kNotStarted
};

// F2 (text editor) or F3 (graphics editor) on the file named by the field
// (for F3 the caller has already appended "G."). Saves the screen and the
// cursor, hands the terminal to the editor and waits for it, then restores
// both and drops the keys typed meanwhile; the field's text is not touched.
// An editor that cannot be run is named in a short message on row 24 until
// a key is pressed or about three seconds have passed.
EditorLaunch EditWithExternalEditor(EditContext& ctx, const EditorCommands& editors, int key,
                                    std::string_view file);

}  // namespace lumora

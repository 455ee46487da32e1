#include "config/external_editor.h"

#include <cerrno>
#include <optional>

#include "platform/keys.h"
#include "platform/process.h"

namespace lumora {
namespace {

// How long a message about an editor that did not run stays up when no key
// is pressed: about three seconds.
constexpr int kMessageTicks = 55;
constexpr int kMessageRow = 24;
// The columns the file prompts use on row 24.
constexpr int kMessageLeft = 4;
constexpr int kMessageRight = 77;

std::string ErrorText(int error) {
  switch (error) {
    case EACCES:
    case EPERM: return "no permission";
    case ENOEXEC: return "not a runnable program";
    case E2BIG: return "command line too long";
    case ENOMEM: return "not enough memory";
    case ENOENT: return "a file it needs is missing";
    default: return "system error " + std::to_string(error);
  }
}

std::string FaultMessage(const EditorLaunch& launch, bool graphics, std::string_view program,
                         std::string_view file) {
  const std::string kind = graphics ? "graphics" : "text";
  switch (launch.fault) {
    case EditorLaunchFault::kUndefined:
      return "No " + kind + " editor is defined (lmrasm, item [5])";
    case EditorLaunchFault::kNotFound:
      return (graphics ? "Graphics" : "Text") + std::string(" editor not found: ") +
             std::string(program);
    case EditorLaunchFault::kNotStarted:
      return "Cannot start the " + kind + " editor: " + ErrorText(launch.error);
    case EditorLaunchFault::kBadFile:
      return "No such drive or path: " + std::string(file);
    case EditorLaunchFault::kNone: break;
  }
  return {};
}

// The message on row 24 until a key or about three seconds.
void ShowFault(EditContext& ctx, const std::string& message) {
  Dos& dos = ctx.dos;
  const std::string tail = " - press a key ";
  std::string text = " " + message;
  const std::size_t room = static_cast<std::size_t>(kMessageRight - kMessageLeft + 1);
  if (text.size() + tail.size() > room) text.resize(room - tail.size());
  text += tail;
  dos.ClearBox(kMessageRow, kMessageLeft, kMessageRow, kMessageRight, ctx.colours.screenColour);
  const int column = kMessageLeft + static_cast<int>((room - text.size()) / 2);
  dos.PrintAt(text, kMessageRow, column, ctx.colours.editColour);
  // A key typed before the message appeared (F2 pressed twice) does not
  // close it unseen.
  dos.DiscardKeys();
  const std::int64_t until = dos.Ticks() + kMessageTicks;
  while (dos.Ticks() < until) {
    if (dos.ReadKeyNoWait() != 0) break;
  }
}

EditorLaunch Launch(EditContext& ctx, const std::string& command, std::string_view file) {
  EditorLaunch launch;
  Drives& drives = ctx.dos.GetDrives();
  const std::vector<std::string> words = SplitCommandLine(command);
  if (words.empty() || words.front().empty()) {
    launch.fault = EditorLaunchFault::kUndefined;
    return launch;
  }
  const std::optional<LocatedProgram> program = LocateProgram(drives, words.front());
  launch.argv.push_back(program ? program->hostPath : words.front());
  for (std::size_t i = 1; i < words.size(); ++i) {
    launch.argv.push_back(HostArgument(drives, words[i]));
  }
  // An empty field opens the editor without a file.
  std::optional<std::string> hostFile;
  if (!file.empty()) {
    hostFile = drives.ToHost(file);
    launch.argv.push_back(hostFile ? *hostFile : std::string(file));
  }
  if (!program) {
    launch.fault = EditorLaunchFault::kNotFound;
    return launch;
  }
  // A name with no host path (a drive that is not mapped, a path above the
  // root, a stray colon) is not handed on as typed: the host would read it
  // as a path of its own, "/../../etc/passwd" as /etc/passwd.
  if (!file.empty() && !hostFile) {
    launch.fault = EditorLaunchFault::kBadFile;
    return launch;
  }
  const ProgramRun run = RunProgram(ctx.dos.GetConsole(), launch.argv,
                                    drives.CurrentHostDir().value_or(std::string()));
  // What the editor returns is its own affair; only a start that failed is
  // told.
  if (!run.started) {
    launch.fault = EditorLaunchFault::kNotStarted;
    launch.error = run.error;
  }
  return launch;
}

}  // namespace

EditorLaunch EditWithExternalEditor(EditContext& ctx, const EditorCommands& editors, int key,
                                    std::string_view file) {
  Dos& dos = ctx.dos;
  const CursorState cursor = dos.GetCursor();
  ScreenArea screen;
  dos.SaveScreenArea(1, 1, CellScreen::kRows, CellScreen::kCols, screen);

  const bool graphics = key == key::kF3;
  const std::string& command = graphics ? editors.graphics : editors.text;
  // The field's text without trailing blanks and NULs; a host argument ends
  // at a NUL, so nothing after one can be passed.
  std::string name = TrimRight(file);
  if (const std::size_t nul = name.find('\0'); nul != std::string::npos) name.resize(nul);
  const EditorLaunch launch = Launch(ctx, command, name);
  if (launch.fault != EditorLaunchFault::kNone) {
    const std::vector<std::string> words = SplitCommandLine(command);
    ShowFault(ctx,
              FaultMessage(launch, graphics, words.empty() ? std::string() : words.front(), name));
  }

  dos.RestoreScreenArea(1, 1, CellScreen::kRows, CellScreen::kCols, screen);
  dos.SetCursor(cursor);
  dos.DiscardKeys();
  return launch;
}

}  // namespace lumora

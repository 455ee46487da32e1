#pragma once
// What the programs need of a text console: the cell screen, key input by
// DOS code, the lock states, a bell, the clock, and handing the terminal to
// another program. The terminal console and the headless test console are
// the two implementations.
#include "platform/cell_screen.h"
#include "platform/clock.h"

namespace lumora {

struct LockStates {
  bool capsLock = false;
  bool numLock = false;
};

class Console {
 public:
  virtual ~Console() = default;

  virtual CellScreen& Screen() = 0;
  virtual Clock& GetClock() = 0;

  // Brings the visible screen up to date with the cell screen.
  virtual void Present() = 0;
  // Presents the screen, then waits until a key arrives or the deadline
  // passes. Returns the key's DOS code, or 0 at the deadline. A deadline in
  // the past only takes a key that is already there.
  virtual int ReadKey(SteadyTime deadline) = 0;
  virtual LockStates Locks() = 0;
  // True when the display is monochrome.
  virtual bool Monochrome() = 0;
  // A tone of the tone table starts; the console rings or records it.
  virtual void Tone(int number) = 0;
  // Drops every key that has already arrived and not been read.
  virtual void DiscardTypedKeys() {
    while (ReadKey(GetClock().Now()) != 0) {
    }
  }

  // Around another program that uses the terminal.
  virtual void ReleaseTerminal() {}
  virtual void ReclaimTerminal() {}
};

}  // namespace lumora

#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "platform/key_names.h"
#include "platform/keys.h"

namespace lumora {
namespace {

using namespace key;
using std::chrono::milliseconds;
using TimePoint = KeyDecoder::TimePoint;

const TimePoint kT0 = TimePoint{} + std::chrono::hours(1);

// Key codes as names, so that a failure reads "Ctrl-Left" rather than -115.
std::string Names(const std::vector<int>& codes) {
  std::string out;
  for (int code : codes) out += (out.empty() ? "" : " ") + KeyName(code);
  return out;
}

std::vector<int> Take(KeyDecoder& decoder, TimePoint now) {
  std::vector<int> codes;
  while (int code = decoder.Next(now)) codes.push_back(code);
  return codes;
}

// The keys complete as soon as `bytes` arrive, without waiting for the delay.
std::vector<int> DecodeAtOnce(KeyDecoder& decoder, std::string_view bytes) {
  decoder.Feed(bytes, kT0);
  return Take(decoder, kT0);
}

// The keys of `bytes` once the escape delay has passed.
std::vector<int> DecodeAll(KeyDecoder& decoder, std::string_view bytes) {
  decoder.Feed(bytes, kT0);
  return Take(decoder, kT0 + std::chrono::seconds(1));
}

struct KeyCase {
  const char* terminal;
  std::string bytes;
  int code;
};

const KeyCase kKeyCases[] = {
    {"xterm", "\x1bOP", kF1},
    {"xterm", "\x1bOQ", kF2},
    {"xterm", "\x1bOR", kF3},
    {"xterm", "\x1bOS", kF4},
    {"xterm", "\x1b[15~", kF5},
    {"xterm", "\x1b[17~", kF6},
    {"xterm", "\x1b[18~", kF7},
    {"xterm", "\x1b[19~", kF8},
    {"xterm", "\x1b[20~", kF9},
    {"xterm", "\x1b[21~", kF10},
    {"xterm", "\x1b[23~", kF11},
    {"xterm", "\x1b[24~", kF12},
    {"xterm", "\x1b[A", kUp},
    {"xterm", "\x1b[B", kDown},
    {"xterm", "\x1b[C", kRight},
    {"xterm", "\x1b[D", kLeft},
    {"xterm", "\x1bOA", kUp},
    {"xterm", "\x1bOB", kDown},
    {"xterm", "\x1bOC", kRight},
    {"xterm", "\x1bOD", kLeft},
    {"xterm", "\x1b[H", kHome},
    {"xterm", "\x1b[F", kEnd},
    {"xterm", "\x1bOH", kHome},
    {"xterm", "\x1bOF", kEnd},
    {"xterm", "\x1b[5~", kPgUp},
    {"xterm", "\x1b[6~", kPgDn},
    {"xterm", "\x1b[2~", kIns},
    {"xterm", "\x1b[3~", kDel},
    {"xterm", "\x1b[Z", kShiftTab},
    {"xterm", "\x1b[1;5D", kCtrlLeft},
    {"xterm", "\x1b[1;5C", kCtrlRight},
    {"xterm", "\x1b[1;5H", kCtrlHome},
    {"xterm", "\x1b[1;5F", kCtrlEnd},
    {"xterm", "\x1b[5;5~", kCtrlPgUp},
    {"xterm", "\x1b[6;5~", kCtrlPgDn},
    {"xterm", "\x1b[1;5A", kCtrlUp},
    {"xterm", "\x1b[3;5~", kCtrlDel},
    {"xterm", "\x1b[1;3D", kAltLeft},
    {"xterm", "\x1b[6;3~", kAltPgDn},
    {"xterm", "\x1b[1;9D", kAltLeft},       // Meta
    {"xterm", "\x1b[1;2D", kLeft},          // Shift with a cursor key is the key
    {"xterm", "\x1b[1;6D", kCtrlLeft},      // Ctrl-Shift
    {"xterm", "\x1b[1;7D", kCtrlLeft},      // Ctrl-Alt
    {"xterm", "\x1b[1;2P", kShiftF1},
    {"xterm", "\x1b[1;2Q", kShiftF1 - 1},
    {"xterm", "\x1b[1;2R", kShiftF1 - 2},
    {"xterm", "\x1b[1;2S", kShiftF1 - 3},
    {"xterm", "\x1b[15;2~", kShiftF1 - 4},
    {"xterm", "\x1b[21;2~", kShiftF1 - 9},
    {"xterm", "\x1b[24;2~", kShiftF12},
    {"xterm", "\x1b[1;5P", kCtrlF1},
    {"xterm", "\x1b[21;5~", kCtrlF1 - 9},
    {"xterm", "\x1b[1;3S", kAltF1 - 3},
    {"xterm", "\x1bOM", kEnter},            // keypad Enter, application keypad
    {"xterm", "\x1bOu", '5'},
    {"xterm", "\x1br", kAltR},
    {"xterm", "\x1bR", kAltR},
    {"xterm (X11R6)", "\x1b[11~", kF1},
    {"xterm (X11R6)", "\x1b[14~", kF4},
    {"xterm (old)", "\x1bO5P", kCtrlF1},
    {"xterm (old)", "\x1bO2Q", kShiftF1 - 1},
    {"VTE", "\x1bOP", kF1},
    {"VTE", "\x1b[21~", kF10},
    {"VTE", "\x1b[H", kHome},
    {"VTE", "\x1bOF", kEnd},
    {"VTE", "\x1b[3~", kDel},
    {"VTE", "\x1b[Z", kShiftTab},
    {"VTE", "\x1b[1;5D", kCtrlLeft},
    {"VTE", "\x1b[6;5~", kCtrlPgDn},
    {"VTE", "\x1b[1;2P", kShiftF1},
    {"tmux", "\x1b[1~", kHome},
    {"tmux", "\x1b[4~", kEnd},
    {"tmux", "\x1bOA", kUp},
    {"tmux", "\x1bOP", kF1},
    {"tmux", "\x1b[15~", kF5},
    {"tmux", "\x1b[2~", kIns},
    {"tmux", "\x1b[Z", kShiftTab},
    {"tmux", "\x1b[1;5D", kCtrlLeft},
    {"tmux", "\x1b[1;5C", kCtrlRight},
    {"tmux", "\x1b[1;5H", kCtrlHome},
    {"tmux", "\x1b[1;5F", kCtrlEnd},
    {"tmux", "\x1b[5;5~", kCtrlPgUp},
    {"tmux", "\x1b[6;5~", kCtrlPgDn},
    {"screen", "\x1b[1~", kHome},
    {"screen", "\x1b[4~", kEnd},
    {"screen", "\x1bOD", kLeft},
    {"screen", "\x1b[21~", kF10},
    {"rxvt", "\x1b[7~", kHome},
    {"rxvt", "\x1b[8~", kEnd},
    {"rxvt", "\x1b[11~", kF1},
    {"rxvt", "\x1b[12~", kF2},
    {"rxvt", "\x1b[13~", kF3},
    {"rxvt", "\x1b[14~", kF4},
    {"rxvt", "\x1b[15~", kF5},
    {"rxvt", "\x1b[21~", kF10},
    {"rxvt", "\x1bOd", kCtrlLeft},
    {"rxvt", "\x1bOc", kCtrlRight},
    {"rxvt", "\x1bOa", kCtrlUp},
    {"rxvt", "\x1bOb", kCtrlDown},
    {"rxvt", "\x1b[5^", kCtrlPgUp},
    {"rxvt", "\x1b[6^", kCtrlPgDn},
    {"rxvt", "\x1b[7^", kCtrlHome},
    {"rxvt", "\x1b[8^", kCtrlEnd},
    {"rxvt", "\x1b[11^", kCtrlF1},
    {"rxvt", "\x1b[21^", kCtrlF1 - 9},
    {"rxvt", "\x1b[a", kUp},                // Shift-Up
    {"rxvt", "\x1b[d", kLeft},              // Shift-Left
    {"rxvt", "\x1b[7$", kHome},             // Shift-Home
    {"rxvt", "\x1b[3$", kDel},              // Shift-Del
    {"rxvt", "\x1b[8@", kCtrlEnd},          // Ctrl-Shift-End
    {"rxvt", "\x1b\x1b[A", kAltUp},         // Alt as an ESC prefix
    {"rxvt", "\x1b\x1b[11~", kAltF1},
    {"rxvt", "\x1b\x1bOd", kCtrlLeft},      // Alt-Ctrl-Left has no code of its own
    {"Linux console", "\x1b[[A", kF1},
    {"Linux console", "\x1b[[B", kF2},
    {"Linux console", "\x1b[[C", kF3},
    {"Linux console", "\x1b[[D", kF4},
    {"Linux console", "\x1b[[E", kF5},
    {"Linux console", "\x1b[17~", kF6},
    {"Linux console", "\x1b[21~", kF10},
    {"Linux console", "\x1b[24~", kF12},
    {"Linux console", "\x1b[1~", kHome},
    {"Linux console", "\x1b[4~", kEnd},
    {"Linux console", "\x1b[2~", kIns},
    {"Linux console", "\x1b[3~", kDel},
    {"Linux console", "\x1b[5~", kPgUp},
    {"Linux console", "\x1b[6~", kPgDn},
    {"Linux console", "\x1b[A", kUp},
    {"Linux console", "\x1b[Z", kShiftTab},
    {"Linux console", "\x1b[25~", kShiftF1},
    {"Linux console", "\x1b[26~", kShiftF1 - 1},
    {"Linux console", "\x1b[28~", kShiftF1 - 2},
    {"Linux console", "\x1b[34~", kShiftF1 - 7},
    {"any", "\r", kEnter},
    {"any", "\t", kTab},
    {"any", "\x7f", kBackspace},
    {"any", "\x08", kBackspace},
    {"any", "\x03", kCtrlC},
    {"any", "\x01", 1},
    {"any", "\x1a", 26},
    {"any", "\n", 10},
    {"any", "a", 'a'},
    {"any", "Z", 'Z'},
    {"any", " ", ' '},
    {"any", "~", '~'},
    {"any", "\xc3\xa9", 130},               // é
    {"any", "\xe2\x95\x94", 0xC9},          // ╔
    {"any", "\xc2\xa0", 0xFF},              // no-break space
};

TEST(KeyDecoder, DecodesEveryTerminalsKeysAtOnce) {
  for (const KeyCase& c : kKeyCases) {
    KeyDecoder decoder;
    EXPECT_EQ(Names(DecodeAtOnce(decoder, c.bytes)), KeyName(c.code))
        << c.terminal << " " << testing::PrintToString(c.bytes);
    EXPECT_FALSE(decoder.Deadline().has_value()) << testing::PrintToString(c.bytes);
  }
}

TEST(KeyDecoder, DecodesKeysFedOneByteAtATime) {
  for (const KeyCase& c : kKeyCases) {
    KeyDecoder decoder;
    std::vector<int> codes;
    TimePoint now = kT0;
    for (char byte : c.bytes) {
      decoder.Feed(std::string_view(&byte, 1), now);
      for (int code : Take(decoder, now)) codes.push_back(code);
      now += milliseconds(10);
    }
    EXPECT_EQ(Names(codes), KeyName(c.code)) << c.terminal << " " << testing::PrintToString(c.bytes);
  }
}

TEST(KeyDecoder, AltWithEveryLetterInEitherCase) {
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    for (char typed : {letter, static_cast<char>(letter - 'A' + 'a')}) {
      KeyDecoder decoder;
      const std::string bytes = std::string("\x1b") + typed;
      // ESC O might still be SS3, so it is only Alt-O after the delay.
      const auto codes = typed == 'O' ? DecodeAll(decoder, bytes) : DecodeAtOnce(decoder, bytes);
      EXPECT_EQ(Names(codes), KeyName(Alt(letter))) << typed;
    }
  }
}

TEST(KeyDecoder, ControlCharactersPassAsTheirCodes) {
  for (int c = 1; c <= 31; ++c) {
    if (c == 8 || c == 27) continue;
    KeyDecoder decoder;
    EXPECT_EQ(DecodeAtOnce(decoder, std::string(1, static_cast<char>(c))), std::vector<int>{c});
  }
  KeyDecoder decoder;
  EXPECT_EQ(Names(DecodeAll(decoder, std::string("a\0b", 3))), "'a' 'b'");  // NUL is no key
}

TEST(KeyDecoder, SeveralKeysInOneRead) {
  KeyDecoder decoder;
  EXPECT_EQ(Names(DecodeAtOnce(decoder, "ab\x1b[A\x1b[1;5D\r\x1bOP\x1bx\xc3\xa9\x7f")),
            "'a' 'b' Up Ctrl-Left Enter F1 Alt-X 'é' (130) Backspace");
}

TEST(KeyDecoder, UnknownSequencesAreSwallowedWhole) {
  const std::string unknown[] = {
      "\x1b[201~",        // the end of a paste that never started
      "\x1b[?1;2c",       // device attributes reply
      "\x1b[12;40R",      // cursor position report
      "\x1b[<0;10;5m",    // SGR mouse: a release
      "\x1b[I",           // focus in
      "\x1b[O",           // focus out
      "\x1b[99~",
      "\x1b[1;5X",
      "\x1bOZ",
      "\x1b[1;99D",       // no such modifier
      "\x1b[5;5;5~",
      "\x1b[27;5;9~",     // xterm modifyOtherKeys
      "\x1b[2 q",         // with an intermediate byte
      "\x1b[?1;2$y",      // mode report: '$' is an intermediate here
      "\x1b[[Z",
      "\x1b\x1b[99~",
      "\x1b[" + std::string(1000, '1') + "~",  // longer than anything held back
      "\x1b[" + std::string(63, ';') + "D",
  };
  for (const std::string& bytes : unknown) {
    KeyDecoder decoder;
    EXPECT_EQ(Names(DecodeAll(decoder, bytes + "x")), "'x'") << testing::PrintToString(bytes);
    EXPECT_EQ(decoder.PendingBytes(), 0u);
  }
}

TEST(KeyDecoder, SequenceCutOffByAnotherByte) {
  struct Case {
    std::string bytes;
    std::string keys;
  };
  const Case cases[] = {
      {"\x1b[1;5\x03", "Ctrl-C"},         // the control byte is a key of its own
      {"\x1bO\x03", "Alt-O Ctrl-C"},
      {"\x1b[\x1b[A", "Up"},
      {"\x1b[1;5\x1b[B", "Down"},
      {"\x1b\x7f", "Esc Backspace"},
      {"\x1b\xc3\xa9", "Esc 'é' (130)"},
      {"\x1b" "1", "Esc '1'"},
  };
  for (const Case& c : cases) {
    KeyDecoder decoder;
    EXPECT_EQ(Names(DecodeAll(decoder, c.bytes)), c.keys) << testing::PrintToString(c.bytes);
  }
}

TEST(KeyDecoder, LoneEscIsResolvedAfterTheDelay) {
  KeyDecoder decoder;
  decoder.Feed("\x1b", kT0);
  EXPECT_EQ(decoder.Next(kT0), 0);
  ASSERT_TRUE(decoder.Deadline().has_value());
  EXPECT_EQ(*decoder.Deadline(), kT0 + milliseconds(50));
  EXPECT_EQ(decoder.Next(kT0 + milliseconds(49)), 0);
  EXPECT_EQ(decoder.Next(kT0 + milliseconds(50)), kEscape);
  EXPECT_FALSE(decoder.Deadline().has_value());
  EXPECT_EQ(decoder.Next(kT0 + milliseconds(50)), 0);
}

TEST(KeyDecoder, OpenSequencesAtTheDelay) {
  struct Case {
    std::string bytes;
    std::string keys;
  };
  const Case cases[] = {
      {"\x1b", "Esc"},
      {"\x1b\x1b", "Esc Esc"},
      {"\x1bO", "Alt-O"},
      {"\x1b[", "Esc"},                // the "[" is part of a key: never typed
      {"\x1b[1;5", ""},                 // from the terminal, cut short: dropped
      {"\x1b[[", ""},
      {"\x1bO5", ""},
      {"\x1b\x1bO", "Esc Alt-O"},
      {"\xc3", ""},                     // half a character
      {"\xe2\x95", ""},
  };
  for (const Case& c : cases) {
    KeyDecoder decoder;
    decoder.Feed(c.bytes, kT0);
    EXPECT_EQ(Names(Take(decoder, kT0 + milliseconds(49))), "") << testing::PrintToString(c.bytes);
    EXPECT_EQ(Names(Take(decoder, kT0 + milliseconds(50))), c.keys)
        << testing::PrintToString(c.bytes);
    EXPECT_EQ(decoder.PendingBytes(), 0u);
    EXPECT_FALSE(decoder.Deadline().has_value());
  }
}

TEST(KeyDecoder, AltLetterOrEscThenLetterAcrossReads) {
  {
    KeyDecoder decoder;
    decoder.Feed("\x1b", kT0);
    decoder.Feed("r", kT0 + milliseconds(49));
    EXPECT_EQ(Names(Take(decoder, kT0 + milliseconds(49))), "Alt-R");
  }
  {
    // The delay ran out before the letter came, even though nobody asked.
    KeyDecoder decoder;
    decoder.Feed("\x1b", kT0);
    decoder.Feed("r", kT0 + milliseconds(50));
    EXPECT_EQ(Names(Take(decoder, kT0 + milliseconds(50))), "Esc 'r'");
  }
  {
    KeyDecoder decoder;
    decoder.Feed("\x1b", kT0);
    EXPECT_EQ(decoder.Next(kT0 + milliseconds(50)), kEscape);
    decoder.Feed("\x1b[A", kT0 + milliseconds(100));
    EXPECT_EQ(Names(Take(decoder, kT0 + milliseconds(100))), "Up");
  }
}

// A slow link delivers a key's ESC, then the rest of its sequence after the
// delay: the ESC was the Esc key by then, but the rest is never read as
// typed characters (at a prompt, "[" and "B" would have been answers).
TEST(KeyDecoder, LateRestOfASequenceIsDropped) {
  struct Case {
    std::string late;
    milliseconds after;
    std::string keys;  // after the Esc
  };
  const Case cases[] = {
      {"[B", milliseconds(120), ""},
      {"OA", milliseconds(200), ""},
      {"[1;5D", milliseconds(400), ""},
      {"[B", milliseconds(1400), ""},
      {"[Bx", milliseconds(120), "'x'"},                  // what follows the rest is typed
      {"[B", milliseconds(1600), "'[' 'B'"},              // long after: typed by hand
      {"O", milliseconds(120), "'O'"},                    // a letter alone is a letter
      {"O\r", milliseconds(120), "'O' Enter"},
      {"r", milliseconds(120), "'r'"},
      {"\x1b[A", milliseconds(120), "Up"},
  };
  for (const Case& c : cases) {
    KeyDecoder decoder;
    decoder.Feed("\x1b", kT0);
    EXPECT_EQ(decoder.Next(kT0 + milliseconds(50)), kEscape);
    decoder.Feed(c.late, kT0 + c.after);
    EXPECT_EQ(Names(Take(decoder, kT0 + c.after + milliseconds(100))), c.keys)
        << testing::PrintToString(c.late) << " after " << c.after.count() << " ms";
  }
  {
    // The "[" and the rest in two more pieces.
    KeyDecoder decoder;
    decoder.Feed("\x1b", kT0);
    EXPECT_EQ(decoder.Next(kT0 + milliseconds(60)), kEscape);
    decoder.Feed("[", kT0 + milliseconds(70));
    decoder.Feed("B", kT0 + milliseconds(90));
    decoder.Feed("n", kT0 + milliseconds(200));
    EXPECT_EQ(Names(Take(decoder, kT0 + milliseconds(300))), "'n'");
  }
}

// Between the paste marks every character is pasted text, never a key:
// no Enter, no Esc, no function key; a paste may arrive in any pieces.
TEST(KeyDecoder, BracketedPasteIsTextOnly) {
  auto pasted = [](std::string_view text) {
    std::vector<int> codes;
    for (char c : text) codes.push_back(Pasted(static_cast<unsigned char>(c)));
    return codes;
  };
  {
    KeyDecoder decoder;
    EXPECT_EQ(DecodeAll(decoder, "\x1b[200~[A] Conference\r\n\x1b[B\x1bOP\tx\x1b[201~b"),
              [&] {
                std::vector<int> codes = pasted("[A] Conference[BOPx");
                codes.push_back('b');
                return codes;
              }());
  }
  {
    // UTF-8 in the paste is CP437 where it can be; the rest is dropped.
    KeyDecoder decoder;
    EXPECT_EQ(DecodeAll(decoder, "\x1b[200~\xc3\xa9\xe2\x82\xac\xe2\x95\x94\x1b[201~"),
              (std::vector<int>{Pasted(0x82), Pasted(0xC9)}));
  }
  {
    // In pieces, the end mark split too.
    KeyDecoder decoder;
    const std::string bytes = "\x1b[200~ab\xc3\xa9\x1b[201~\r";
    std::vector<int> codes;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      decoder.Feed(bytes.substr(i, 1), kT0 + milliseconds(i));
      for (int code : Take(decoder, kT0 + milliseconds(i))) codes.push_back(code);
    }
    EXPECT_EQ(codes, (std::vector<int>{Pasted('a'), Pasted('b'), Pasted(0x82), kEnter}));
  }
  {
    // A paste whose end is lost ends when nothing came for a while.
    KeyDecoder decoder;
    decoder.Feed("\x1b[200~ab", kT0);
    EXPECT_EQ(Take(decoder, kT0), pasted("ab"));
    EXPECT_TRUE(decoder.InPaste());
    decoder.Feed("\r", kT0 + KeyDecoder::kPasteIdle);
    EXPECT_EQ(Names(Take(decoder, kT0 + KeyDecoder::kPasteIdle)), "Enter");
  }
}

// SGR mouse reports: a left press and the wheel are events at the cell
// (with or without Shift, Ctrl, Meta); releases, other buttons and motion
// are nothing; a report split across reads is still one.
TEST(KeyDecoder, MouseReports) {
  using key::Mouse;
  using key::MouseEvent;
  struct Case {
    std::string bytes;
    std::vector<int> codes;
  };
  const Case cases[] = {
      {"\x1b[<0;10;5M", {Mouse(MouseEvent::kClick, 5, 10)}},
      {"\x1b[<0;10;5m", {}},
      {"\x1b[<16;3;2M", {Mouse(MouseEvent::kClick, 2, 3)}},  // with Ctrl
      {"\x1b[<2;10;5M", {}},                                  // the right button
      {"\x1b[<32;10;5M", {}},                                 // motion
      {"\x1b[<64;80;25M\x1b[<65;1;1M",
       {Mouse(MouseEvent::kWheelUp, 25, 80), Mouse(MouseEvent::kWheelDown, 1, 1)}},
      {"\x1b[<0;300;5M", {}},  // beyond what a cell can be
      {"\x1b[<0;10;5Mq", {Mouse(MouseEvent::kClick, 5, 10), 'q'}},
  };
  for (const Case& c : cases) {
    KeyDecoder decoder;
    EXPECT_EQ(DecodeAll(decoder, c.bytes), c.codes) << testing::PrintToString(c.bytes);
  }
  KeyDecoder split;
  split.Feed("\x1b[<0;1", kT0);
  split.Feed("2;7M", kT0 + milliseconds(20));
  EXPECT_EQ(Take(split, kT0 + milliseconds(20)), (std::vector<int>{Mouse(MouseEvent::kClick, 7, 12)}));
  EXPECT_EQ(KeyName(Mouse(MouseEvent::kWheelUp, 3, 4)), "WheelUp 3,4");
}

// With the line's marks on, a break is Ctrl-Break and a marked 0xFF byte
// the byte; a NUL is still no key.
TEST(KeyDecoder, BreakMarks) {
  KeyDecoder decoder;
  decoder.SetBreakMarks(true);
  EXPECT_EQ(Names(DecodeAll(decoder, std::string("a\xff\0\0b", 5))), "'a' Ctrl-Break 'b'");
  EXPECT_EQ(Names(DecodeAll(decoder, std::string("\xff\0xy\0", 5))), "'y'");
  decoder.SetMetaForm(KeyDecoder::MetaForm::kHighBitByte);
  EXPECT_EQ(Names(DecodeAll(decoder, "\xff\xff\xe1")), "Alt-A");
  // Split anywhere.
  KeyDecoder split;
  split.SetBreakMarks(true);
  split.Feed("\xff", kT0);
  split.Feed(std::string("\0", 1), kT0 + milliseconds(10));
  EXPECT_EQ(split.Next(kT0 + milliseconds(10)), 0);
  split.Feed(std::string("\0", 1), kT0 + milliseconds(20));
  EXPECT_EQ(split.Next(kT0 + milliseconds(20)), kCtrlBreak);
}

TEST(KeyDecoder, DelayRestartsWithEveryByteOfASequence) {
  KeyDecoder decoder;
  decoder.Feed("\x1b", kT0);
  decoder.Feed("[", kT0 + milliseconds(40));
  decoder.Feed("1;", kT0 + milliseconds(80));
  EXPECT_EQ(decoder.Next(kT0 + milliseconds(120)), 0);
  EXPECT_EQ(*decoder.Deadline(), kT0 + milliseconds(130));
  decoder.Feed("5D", kT0 + milliseconds(125));
  EXPECT_EQ(Names(Take(decoder, kT0 + milliseconds(125))), "Ctrl-Left");
}

TEST(KeyDecoder, Utf8CharacterAcrossReads) {
  KeyDecoder decoder;
  decoder.Feed("\xe2", kT0);
  decoder.Feed("\x95", kT0 + milliseconds(10));
  EXPECT_EQ(decoder.Next(kT0 + milliseconds(10)), 0);
  decoder.Feed("\x90", kT0 + milliseconds(20));
  EXPECT_EQ(Names(Take(decoder, kT0 + milliseconds(20))), KeyName(0xCD));  // ═
}

TEST(KeyDecoder, TypedCharactersCp437CannotHoldAreDropped) {
  struct Case {
    std::string bytes;
    std::string keys;
  };
  const Case cases[] = {
      {"a\xe2\x82\xac" "b", "'a' 'b'"},       // €
      {"a\xf0\x9f\x98\x80" "b", "'a' 'b'"},   // emoji
      {"a\xe2\x98\xba" "b", "'a' 'b'"},       // ☺ stands for code 1, which is Ctrl-A
      {"a\xc3" "b", "'a' 'b'"},               // malformed
      {"a\x80\xbf\xff" "b", "'a' 'b'"},
      {"a\xc0\xaf" "b", "'a' 'b'"},           // overlong
      {"a\xed\xa0\x80" "b", "'a' 'b'"},       // surrogate
  };
  for (const Case& c : cases) {
    KeyDecoder decoder;
    EXPECT_EQ(Names(DecodeAll(decoder, c.bytes)), c.keys) << testing::PrintToString(c.bytes);
  }
}

TEST(KeyDecoder, MetaBitOnlyWhenSwitchedOn) {
  KeyDecoder decoder;
  EXPECT_EQ(Names(DecodeAll(decoder, "\xf2")), "");  // a UTF-8 lead byte, alone
  decoder.SetMetaForm(KeyDecoder::MetaForm::kHighBitByte);
  EXPECT_EQ(Names(DecodeAtOnce(decoder, "\xf2\xc1\xe1\xb1" "a")), "Alt-R Alt-A Alt-A 'a'");
  // A whole UTF-8 character is still typed text; a lead byte alone is Alt
  // once the delay is over.
  EXPECT_EQ(Names(DecodeAtOnce(decoder, "\xc3\xa9" "a\xe3" "b")), "'\xc3\xa9' (130) 'a' Alt-C 'b'");
  EXPECT_EQ(Names(DecodeAll(decoder, "\xe9")), "Alt-I");
  decoder.SetMetaForm(KeyDecoder::MetaForm::kEscPrefix);
  EXPECT_EQ(Names(DecodeAtOnce(decoder, "\xc3\xa9")), "'é' (130)");
}

// Stock xterm sends Alt with a letter as the letter with its high bit set,
// in UTF-8: Alt-c is U+00E3 ("ã"), Alt-Shift-c U+00C3.
TEST(KeyDecoder, HighBitUtf8FormReadsLatinLettersAsAlt) {
  KeyDecoder decoder;
  decoder.SetMetaForm(KeyDecoder::MetaForm::kHighBitUtf8);
  struct Case {
    std::string bytes;
    std::string keys;
  };
  const Case cases[] = {
      {"\xc3\xa3", "Alt-C"},                      // Alt-c, which CP437 cannot even show
      {"\xc3\x83", "Alt-C"},                      // Alt-Shift-c
      {"\xc3\xb2\xc3\xa9\xc3\xa4\xc3\xad", "Alt-R Alt-I Alt-D Alt-M"},
      {"\xc3\xa1\xc3\xba\xc3\x81\xc3\x9a", "Alt-A Alt-Z Alt-A Alt-Z"},  // the ends of both ranges
      {"\xc3\xbc", "'\xc3\xbc' (129)"},             // ü: 0xFC is no letter with the bit off
      {"\xc3\xa0", "'\xc3\xa0' (133)"},             // à: 0xE0 is '`'
      {"\xc2\xb1", "'\xc2\xb1' (241)"},             // ±: Alt-1 has no code here, stays typed
      {"\xe2\x95\x94", "'\xe2\x95\x94' (201)"},     // box drawing is above U+00FF
      {"\x1b" "c", "Alt-C"},                        // the ESC prefix still works
      {"x\xc3\xa3y", "'x' Alt-C 'y'"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Names(DecodeAtOnce(decoder, c.bytes)), c.keys) << testing::PrintToString(c.bytes);
  }
  // With the ESC prefix form the same characters are typed text.
  decoder.SetMetaForm(KeyDecoder::MetaForm::kEscPrefix);
  EXPECT_EQ(Names(DecodeAtOnce(decoder, "\xc3\xa9\xc3\xa4")), "'\xc3\xa9' (130) '\xc3\xa4' (132)");
  EXPECT_EQ(Names(DecodeAtOnce(decoder, "\xc3\xa3")), "");  // ã: not in CP437
}

// The terminal's answer to "does Alt send ESC now?" is taken whole, however
// it is split, and is no key.
TEST(KeyDecoder, ModeReportsAreTakenAndAreNoKeys) {
  KeyDecoder decoder;
  std::vector<KeyDecoder::ModeReport> reports;
  decoder.SetModeReportHandler([&](const KeyDecoder::ModeReport& r) { reports.push_back(r); });
  EXPECT_EQ(Names(DecodeAtOnce(decoder, "a\x1b[?1036;1$yb")), "'a' 'b'");
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].mode, 1036);
  EXPECT_EQ(reports[0].value, 1);

  for (char byte : std::string("\x1b[?1036;2$y")) {
    decoder.Feed(std::string_view(&byte, 1), kT0);
  }
  EXPECT_EQ(Names(Take(decoder, kT0 + std::chrono::seconds(1))), "");
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[1].value, 2);

  // The handler's change of form holds for the bytes right after the answer.
  decoder.SetModeReportHandler([&](const KeyDecoder::ModeReport& r) {
    if (r.value == 2) decoder.SetMetaForm(KeyDecoder::MetaForm::kHighBitUtf8);
  });
  EXPECT_EQ(Names(DecodeAtOnce(decoder, "\xc3\xa9\x1b[?1036;2$y\xc3\xa9")), "'\xc3\xa9' (130) Alt-I");
  // Not an answer: dropped as an unknown sequence, no report.
  reports.clear();
  decoder.SetModeReportHandler([&](const KeyDecoder::ModeReport& r) { reports.push_back(r); });
  EXPECT_EQ(Names(DecodeAtOnce(decoder, "\x1b[?1036$y\x1b[?1036;$y" "z")), "'z'");
  EXPECT_TRUE(reports.empty());
}

// rxvt's terminfo says ESC[23~ is Shift-F1 (kf11) and ESC[25~ Shift-F3
// (kf13); its Shift, Ctrl and Ctrl-Shift forms keep their own meaning.
TEST(KeyDecoder, RxvtFunctionKeysWithTheTerminalsOwnStrings) {
  KeyDecoder decoder;
  decoder.AddSequence("\x1b[23~", kShiftF1);
  decoder.AddSequence("\x1b[24~", kShiftF1 - 1);
  decoder.AddSequence("\x1b[25~", kShiftF1 - 2);
  decoder.AddSequence("\x1b[34~", kShiftF1 - 9);
  EXPECT_EQ(Names(DecodeAtOnce(decoder, "\x1b[23~\x1b[24~\x1b[25~\x1b[34~")),
            "Shift-F1 Shift-F2 Shift-F3 Shift-F10");
  EXPECT_EQ(Names(DecodeAtOnce(decoder, "\x1b[23$\x1b[24$\x1b[23^\x1b[24@")),
            "Shift-F11 Shift-F12 Ctrl-F11 Ctrl-F12");
  EXPECT_EQ(Names(DecodeAtOnce(decoder, "\x1b[25^\x1b[34^\x1b[11^")), "Ctrl-F3 Ctrl-F10 Ctrl-F1");
  // Alt as an ESC prefix before a shifted key: Alt wins.
  EXPECT_EQ(Names(DecodeAtOnce(decoder, "\x1b\x1b[25~")), "Alt-F3");
}

TEST(KeyWithModifierTest, DosHasOneCodePerKeyAndModifier) {
  struct Case {
    int code;
    int modifier;
    int expected;
  };
  const Case cases[] = {
      {kF1, 1, kF1},           {kF1, 2, kShiftF1},       {kF1, 5, kCtrlF1},
      {kF1, 3, kAltF1},        {kF1, 9, kAltF1},         {kF1, 6, kCtrlF1},
      {kF1, 7, kCtrlF1},       {kF1, 4, kAltF1},         {kF11, 2, kShiftF11},
      {kLeft, 2, kLeft},       {kLeft, 5, kCtrlLeft},    {kPgDn, 3, kAltPgDn},
      {kShiftF1 - 2, 5, kCtrlF1 - 2},  // Ctrl with Shift-F3
      {kShiftF1 - 2, 3, kAltF1 - 2},   {kShiftF1 - 2, 1, kShiftF1 - 2},
      {kCtrlF1, 3, kCtrlF1},   // already modified: as it is
      {'a', 5, 'a'},           {kF1, 0, 0},              {kF1, 17, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KeyName(KeyWithModifier(c.code, c.modifier)), KeyName(c.expected))
        << KeyName(c.code) << " with " << c.modifier;
  }
}

TEST(KeyDecoder, EraseCharacterIsBackspace) {
  KeyDecoder decoder;
  EXPECT_EQ(Names(DecodeAtOnce(decoder, "\x15")), "Ctrl-U");
  decoder.SetEraseChar(0x15);
  EXPECT_EQ(Names(DecodeAtOnce(decoder, "\x15\x7f\x08")), "Backspace Backspace Backspace");
  decoder.SetEraseChar('a');  // not a control byte: ignored
  EXPECT_EQ(Names(DecodeAtOnce(decoder, "a")), "'a'");
}

TEST(KeyDecoder, TerminfoSequencesAreMerged) {
  KeyDecoder decoder;
  // FreeBSD's cons25 console sends ESC[M for F1 and ESC[N for F2.
  EXPECT_TRUE(decoder.AddSequence("\x1b[M", kF1));
  EXPECT_TRUE(decoder.AddSequence("\x1b[N", kF2));
  EXPECT_TRUE(decoder.AddSequence("\x1b[1~", kHome));  // already known
  EXPECT_TRUE(decoder.AddSequence("\x1b[24~", kF1));   // replaces the built-in meaning
  EXPECT_TRUE(decoder.AddSequence("\x1f\x1f", kF3));   // a control byte first: partial matching
  EXPECT_EQ(Names(DecodeAtOnce(decoder, "\x1b[M\x1b[N\x1b[1~\x1b[24~\x1f\x1f")),
            "F1 F2 Home F1 F3");
  EXPECT_EQ(Names(DecodeAll(decoder, "\x1f" "a")), "Ctrl-_ 'a'");
  EXPECT_EQ(Names(DecodeAll(decoder, "\x1f")), "Ctrl-_");

  EXPECT_FALSE(decoder.AddSequence("", kF1));
  EXPECT_FALSE(decoder.AddSequence("a", kF1));       // would break typing
  EXPECT_FALSE(decoder.AddSequence("\xc3\xa9", kF1));
  EXPECT_FALSE(decoder.AddSequence("\x1b", kF1));    // a lone ESC is Esc
  EXPECT_FALSE(decoder.AddSequence("\x1b[A", 0));
  EXPECT_FALSE(decoder.AddSequence("\x1b[" + std::string(KeyDecoder::kMaxSequence, '1'), kF1));
  EXPECT_EQ(Names(DecodeAll(decoder, "a\xc3\xa9\x1b")), "'a' 'é' (130) Esc");
}

TEST(KeyDecoder, ClearForgetsOpenSequencesAndKeys) {
  KeyDecoder decoder;
  decoder.Feed("ab\x1b[1", kT0);
  decoder.Clear();
  EXPECT_FALSE(decoder.Deadline().has_value());
  EXPECT_EQ(decoder.Next(kT0 + std::chrono::seconds(1)), 0);
  decoder.Feed("A", kT0 + milliseconds(10));
  EXPECT_EQ(Names(Take(decoder, kT0 + milliseconds(10))), "'A'");
}

TEST(KeyDecoder, KeyQueueIsBounded) {
  KeyDecoder decoder;
  decoder.Feed(std::string(KeyDecoder::kMaxQueuedKeys + 100, 'x'), kT0);
  EXPECT_EQ(Take(decoder, kT0).size(), KeyDecoder::kMaxQueuedKeys);
}

// Random bytes, rich in the pieces of escape sequences.
std::string RandomBytes(std::mt19937& random, std::size_t count) {
  static const std::string pieces[] = {
      "\x1b", "\x1b[", "\x1bO", "[", "O", ";", "1", "5", "~", "^", "$", "@", "A", "D", "P",
      "a", "\x7f", "\r", "\xc3", "\xa9", "\xe2\x95", "\x1b[1;5", "\x1b[[", "\x1b\x1b", "?", "<",
      std::string(30, '2'),  // runs that reach the length limit of a sequence
  };
  std::string bytes;
  std::uniform_int_distribution<int> kind(0, 3);
  std::uniform_int_distribution<int> any_byte(0, 255);
  std::uniform_int_distribution<std::size_t> piece(0, std::size(pieces) - 1);
  std::uniform_int_distribution<int> digits(0, 99);
  while (bytes.size() < count) {
    switch (kind(random)) {
      case 0: bytes.push_back(static_cast<char>(any_byte(random))); break;
      case 1: bytes += std::to_string(digits(random)); break;
      default: bytes += pieces[piece(random)]; break;
    }
  }
  return bytes;
}

TEST(KeyDecoderFuzz, RandomBytesAndClockStepsStayBounded) {
  std::mt19937 random(20240611);
  const std::string bytes = RandomBytes(random, 200000);
  std::uniform_int_distribution<std::size_t> chunk(1, 24);
  std::uniform_int_distribution<int> step_ms(0, 80);
  KeyDecoder decoder;
  decoder.SetMetaForm(static_cast<KeyDecoder::MetaForm>(random() % 3));
  TimePoint now = kT0;
  std::size_t keys = 0;
  std::string_view rest(bytes);
  while (!rest.empty()) {
    const std::size_t take = std::min(chunk(random), rest.size());
    decoder.Feed(rest.substr(0, take), now);
    rest.remove_prefix(take);
    now += milliseconds(step_ms(random));
    for (int code : Take(decoder, now)) {
      ASSERT_TRUE(code >= -255 && code <= 255 && code != 0) << code;
      ++keys;
    }
    ASSERT_LE(decoder.PendingBytes(), KeyDecoder::kMaxPending);
    // Whatever was due has been resolved; what is left waits a bounded time.
    if (auto deadline = decoder.Deadline()) {
      ASSERT_GT(*deadline, now);
      ASSERT_LE(*deadline, now + KeyDecoder::kEscapeDelay);
    }
  }
  Take(decoder, now + std::chrono::seconds(1));
  EXPECT_EQ(decoder.PendingBytes(), 0u);
  EXPECT_FALSE(decoder.Deadline().has_value());
  EXPECT_GT(keys, 10000u);
}

// Within the delay, how the bytes are split into reads changes nothing.
TEST(KeyDecoderFuzz, SplittingIntoReadsChangesNothing) {
  std::mt19937 random(7);
  const std::string bytes = RandomBytes(random, 50000);
  KeyDecoder whole;
  std::vector<int> expected;
  std::string_view rest(bytes);
  while (!rest.empty()) {
    const std::size_t take = std::min<std::size_t>(1000, rest.size());
    whole.Feed(rest.substr(0, take), kT0);
    rest.remove_prefix(take);
    for (int code : Take(whole, kT0)) expected.push_back(code);
  }
  KeyDecoder bytewise;
  std::vector<int> actual;
  for (char byte : bytes) {
    bytewise.Feed(std::string_view(&byte, 1), kT0);
    for (int code : Take(bytewise, kT0)) actual.push_back(code);
  }
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < actual.size(); ++i) ASSERT_EQ(actual[i], expected[i]) << i;
}

}  // namespace
}  // namespace lumora

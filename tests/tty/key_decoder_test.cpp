// The key decoder against what real terminals send: every key the program
// knows in the forms of xterm, tmux with extended-keys on, kitty, rxvt and
// the Linux console, with SHIFT, CTRL and both; sequences split anywhere;
// the lone Escape; unknown sequences; the flush of typed-ahead keys.
#include "tty/key_decoder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "base/scan_codes.h"

namespace {

std::string key_name(const DecodedEvent& event) {
  if (event.kind == DECODED_INTERRUPT) return "^C";
  if (event.kind == DECODED_SUSPEND) return "^Z";
  std::string prefix;
  if ((event.key.shift & CTRL_BIT) && (event.key.shift & SHIFT_BIT)) prefix = "C-S-";
  else if (event.key.shift & CTRL_BIT) prefix = "C-";
  else if (event.key.shift & SHIFT_BIT) prefix = "S-";
  if (event.key.shift & ~(CTRL_BIT | SHIFT_BIT)) prefix = "?" + prefix;
  switch (event.key.scan) {
    case SCAN_ESC:
      return prefix + "ESC";
    case SCAN_TAB:
      return prefix + "TAB";
    case SCAN_RETURN:
      return prefix + "RETURN";
    case SCAN_SPACE:
      return prefix + "SPACE";
    case SCAN_ROLL_UP:
      return prefix + "ROLLUP";
    case SCAN_ROLL_DOWN:
      return prefix + "ROLLDOWN";
    case SCAN_DEL:
      return prefix + "DEL";
    case SCAN_UP:
      return prefix + "UP";
    case SCAN_LEFT:
      return prefix + "LEFT";
    case SCAN_RIGHT:
      return prefix + "RIGHT";
    case SCAN_DOWN:
      return prefix + "DOWN";
    case SCAN_F1:
      return prefix + "F1";
    case SCAN_QUESTION_MARK:
      return prefix + "?";
    case SCAN_F2:
      return prefix + "F2";
    case SCAN_BACKSPACE:
      return prefix + "BS";
    case SCAN_TEXT: {
      // A typed character by its bytes in hex: T(e3,81,82).
      std::string text = prefix + "T(";
      for (int i = 0; i < event.char_length; ++i) {
        char hex[4];
        std::snprintf(hex, sizeof hex, i == 0 ? "%02x" : ",%02x", event.char_bytes[i]);
        text += hex;
      }
      return text + ")";
    }
    default:
      return prefix + "scan" + std::to_string(event.key.scan);
  }
}

std::string drain(KeyDecoder& decoder) {
  std::string names;
  DecodedEvent event{};
  while (key_decoder_next(decoder, event)) {
    if (!names.empty()) names += ' ';
    names += key_name(event);
  }
  return names;
}

void feed(KeyDecoder& decoder, const std::string& bytes) {
  key_decoder_feed(decoder, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// The keys `bytes` give when they arrive in one read and the terminal then
// stays silent.
std::string decode(const std::string& bytes) {
  KeyDecoder decoder;
  feed(decoder, bytes);
  key_decoder_timeout(decoder);
  return drain(decoder);
}

struct Case {
  const char* terminal;
  std::string bytes;
  std::string keys;
};

const std::string CSI = "\x1b[";
const std::string SS3 = "\x1bO";

std::vector<Case> terminal_cases() {
  std::vector<Case> cases = {
      // Page Up is ROLL DOWN and Page Down is ROLL UP (the PC-98 keys scroll the text).
      {"all", CSI + "5~", "ROLLDOWN"},
      {"all", CSI + "6~", "ROLLUP"},
      {"xterm", CSI + "5;2~", "S-ROLLDOWN"},
      {"xterm", CSI + "5;5~", "C-ROLLDOWN"},
      {"xterm", CSI + "5;6~", "C-S-ROLLDOWN"},
      {"xterm", CSI + "6;2~", "S-ROLLUP"},
      {"xterm", CSI + "6;5~", "C-ROLLUP"},
      {"xterm", CSI + "6;6~", "C-S-ROLLUP"},
      {"rxvt", CSI + "5^", "C-ROLLDOWN"},
      {"rxvt", CSI + "6^", "C-ROLLUP"},
      {"rxvt", CSI + "5$", "S-ROLLDOWN"},
      {"rxvt", CSI + "6@", "C-S-ROLLUP"},

      {"all", CSI + "3~", "DEL"},
      {"xterm", CSI + "3;2~", "S-DEL"},
      {"xterm", CSI + "3;5~", "C-DEL"},
      {"xterm, tmux", CSI + "3;6~", "C-S-DEL"},
      {"rxvt", CSI + "3$", "S-DEL"},
      {"rxvt", CSI + "3^", "C-DEL"},
      {"rxvt", CSI + "3@", "C-S-DEL"},

      {"all", "\r", "RETURN"},
      {"Ctrl+J, or Ctrl+Enter without a protocol", "\n", "C-RETURN"},
      {"xterm modifyOtherKeys", CSI + "27;5;13~", "C-RETURN"},
      {"xterm modifyOtherKeys", CSI + "27;2;13~", "S-RETURN"},
      {"xterm modifyOtherKeys", CSI + "27;6;13~", "C-S-RETURN"},
      {"tmux, kitty", CSI + "13;5u", "C-RETURN"},
      {"tmux, kitty", CSI + "13;2u", "S-RETURN"},
      {"tmux, kitty", CSI + "13;6u", "C-S-RETURN"},
      {"kitty Ctrl+J", CSI + "106;5u", "C-RETURN"},
      {"xterm modifyOtherKeys Ctrl+J", CSI + "27;5;106~", "C-RETURN"},
      {"application keypad Enter", SS3 + "M", "RETURN"},

      {"all", "\t", "TAB"},
      {"xterm, tmux, rxvt", CSI + "Z", "S-TAB"},
      {"kitty", CSI + "9;2u", "S-TAB"},
      {"tmux", CSI + "9;5u", "C-TAB"},
      {"kitty", CSI + "9;6u", "C-S-TAB"},
      {"xterm modifyOtherKeys", CSI + "27;5;9~", "C-TAB"},
      {"xterm modifyOtherKeys", CSI + "27;2;9~", "S-TAB"},

      {"all but kitty", "\x1b", "ESC"},
      {"kitty", CSI + "27u", "ESC"},
      {"kitty", CSI + "27;2u", "S-ESC"},
      {"kitty", CSI + "27;5u", "C-ESC"},
      {"xterm modifyOtherKeys", CSI + "27;5;27~", "C-ESC"},

      {"all", " ", "SPACE"},
      {"xterm, tmux: Ctrl+Space", std::string(1, '\0'), "C-SPACE"},
      {"kitty", CSI + "32;2u", "S-SPACE"},
      {"kitty", CSI + "32;5u", "C-SPACE"},
      {"xterm modifyOtherKeys", CSI + "27;6;32~", "C-S-SPACE"},

      {"all", "\x03", "^C"},
      {"kitty", CSI + "99;5u", "^C"},
      {"xterm modifyOtherKeys", CSI + "27;5;99~", "^C"},
      {"tmux: Ctrl+Shift+C", CSI + "67;6u", "^C"},
      {"all", "\x1a", "^Z"},
      {"kitty", CSI + "122;5u", "^Z"},
      {"xterm modifyOtherKeys", CSI + "27;5;122~", "^Z"},

      // Modifier bits the program has no use for are ignored: Alt (2), and
      // kitty's Caps Lock (64) and Num Lock (128).
      {"xterm Alt+Up", CSI + "1;3A", "UP"},
      {"xterm Ctrl+Alt+Up", CSI + "1;7A", "C-UP"},
      {"xterm Ctrl+Alt+Shift+Up", CSI + "1;8A", "C-S-UP"},
      {"kitty Ctrl+Enter with Caps Lock", CSI + "13;69u", "C-RETURN"},
      {"kitty Shift+Tab with Num Lock", CSI + "9;130u", "S-TAB"},
      // kitty event types: press and repeat are keys, a release is not.
      {"kitty press", CSI + "13;5:1u", "C-RETURN"},
      {"kitty repeat", CSI + "13;5:2u", "C-RETURN"},
      {"kitty release", CSI + "13;5:3u", ""},
      {"old SS3 with modifier", SS3 + "5A", "C-UP"},

      // Home and End are CTRL+UP and CTRL+DOWN, whatever modifier comes with them.
      {"xterm, VTE, kitty Home", CSI + "H", "C-UP"},
      {"xterm, VTE, kitty End", CSI + "F", "C-DOWN"},
      {"xterm application cursor mode Home", SS3 + "H", "C-UP"},
      {"xterm application cursor mode End", SS3 + "F", "C-DOWN"},
      {"tmux, Linux console Home", CSI + "1~", "C-UP"},
      {"tmux, Linux console End", CSI + "4~", "C-DOWN"},
      {"rxvt Home", CSI + "7~", "C-UP"},
      {"rxvt End", CSI + "8~", "C-DOWN"},
      {"xterm Ctrl+Home", CSI + "1;5H", "C-UP"},
      {"xterm Shift+End", CSI + "1;2F", "C-DOWN"},
      {"xterm Ctrl+Shift+Home", CSI + "1;6H", "C-UP"},
      {"old SS3 Ctrl+End", SS3 + "5F", "C-DOWN"},
      {"vt220 keyboard Ctrl+Home", CSI + "1;5~", "C-UP"},
      {"vt220 keyboard Shift+End", CSI + "4;2~", "C-DOWN"},
      {"rxvt Ctrl+Home", CSI + "7^", "C-UP"},
      {"rxvt Shift+End", CSI + "8$", "C-DOWN"},
      {"rxvt Ctrl+Shift+Home", CSI + "7@", "C-UP"},

      // Alt+Enter is SHIFT+RETURN and Alt+Delete is SHIFT+CTRL+DEL.
      {"xterm, VTE, rxvt Alt+Enter", "\x1b\r", "S-RETURN"},
      {"kitty, tmux Alt+Enter", CSI + "13;3u", "S-RETURN"},
      {"xterm modifyOtherKeys Alt+Enter", CSI + "27;3;13~", "S-RETURN"},
      {"kitty Ctrl+Alt+Enter", CSI + "13;7u", "C-S-RETURN"},
      {"xterm, kitty, tmux Alt+Delete", CSI + "3;3~", "C-S-DEL"},
      {"rxvt Alt+Delete", "\x1b" + CSI + "3~", "C-S-DEL"},
      {"rxvt Alt+Ctrl+Delete", "\x1b" + CSI + "3^", "C-S-DEL"},

      // Mouse reports are dropped whole: a click is no key.
      {"X10 mouse (mode 1000), button 1 press at 1,1", CSI + "M" + " !!", ""},
      {"X10 mouse, release far right", CSI + "M" + "#\xff\xf0", ""},
      {"UTF-8 mouse (mode 1005) at column 160", CSI + "M" + " " + "\xc3\x80" + "!", ""},
      {"UTF-8 mouse, both values beyond 95", CSI + "M" + "`" + "\xc2\xa0" + "\xdf\xbf", ""},
      {"SGR mouse (mode 1006) press", CSI + "<0;12;5M", ""},
      {"SGR mouse release", CSI + "<0;12;5m", ""},
      {"SGR mouse wheel", CSI + "<64;200;100M", ""},
      {"urxvt mouse (mode 1015)", CSI + "32;12;5M", ""},

      // F1 and "?" open the help window: F1 in every form terminals send it,
      // with whatever modifiers, and "?" as text or as its code point.
      {"xterm, VTE, tmux F1", SS3 + "P", "F1"},
      {"xterm Ctrl+F1", CSI + "1;5P", "C-F1"},
      {"xterm Shift+F1", CSI + "1;2P", "S-F1"},
      {"old SS3 Ctrl+F1", SS3 + "5P", "C-F1"},
      {"kitty F1", CSI + "P", "F1"},
      {"kitty F1 press", CSI + "1;1:1P", "F1"},
      {"kitty F1 release", CSI + "1;1:3P", ""},
      {"vt220, rxvt F1", CSI + "11~", "F1"},
      {"kitty Ctrl+Shift+F1", CSI + "11;6~", "C-S-F1"},
      {"Linux console F1", CSI + "[A", "F1"},
      {"all", "?", "?"},
      {"kitty, every key as a code", CSI + "63;2u", "S-?"},
      {"xterm modifyOtherKeys", CSI + "27;2;63~", "S-?"},

      // The kitty keyboard protocol's answer to the question on entry.
      {"kitty flags report", CSI + "?1u", ""},
      {"kitty flags report, none pushed", CSI + "?0u", ""},
  };
  const struct {
    char final;
    const char* name;
  } cursors[] = {{'A', "UP"}, {'B', "DOWN"}, {'C', "RIGHT"}, {'D', "LEFT"}};
  for (const auto& cursor : cursors) {
    const std::string name = cursor.name;
    const char lower = static_cast<char>(cursor.final - 'A' + 'a');
    cases.push_back({"all", CSI + cursor.final, cursor.name});
    cases.push_back({"xterm application cursor mode", SS3 + cursor.final, cursor.name});
    cases.push_back({"xterm, tmux, kitty", CSI + "1;2" + cursor.final, "S-" + name});
    cases.push_back({"xterm, tmux, kitty", CSI + "1;5" + cursor.final, "C-" + name});
    cases.push_back({"xterm, tmux, kitty", CSI + "1;6" + cursor.final, "C-S-" + name});
    cases.push_back({"rxvt Shift", CSI + lower, "S-" + name});
    cases.push_back({"rxvt Ctrl", SS3 + lower, "C-" + name});
  }
  return cases;
}

std::string printable(const std::string& bytes) {
  std::string text;
  for (unsigned char b : bytes) {
    if (b == 0x1b) text += "ESC ";
    else if (b < 0x20 || b >= 0x7f) text += "\\x" + std::to_string(b) + " ";
    else text += static_cast<char>(b);
  }
  return text;
}

TEST(KeyDecoder, DecodesWhatTerminalsSendForEveryKey) {
  for (const Case& c : terminal_cases()) {
    EXPECT_EQ(decode(c.bytes), c.keys) << c.terminal << ": " << printable(c.bytes);
  }
}

TEST(KeyDecoder, SequenceSplitAnywhereIsStillOneKey) {
  for (const Case& c : terminal_cases()) {
    for (std::size_t split = 1; split < c.bytes.size(); ++split) {
      KeyDecoder decoder;
      feed(decoder, c.bytes.substr(0, split));
      EXPECT_EQ(drain(decoder), "") << "early key from " << printable(c.bytes.substr(0, split));
      EXPECT_TRUE(key_decoder_incomplete(decoder)) << printable(c.bytes.substr(0, split));
      feed(decoder, c.bytes.substr(split));
      key_decoder_timeout(decoder);
      EXPECT_EQ(drain(decoder), c.keys) << printable(c.bytes) << " split after " << split;
    }
  }
}

TEST(KeyDecoder, WhereTheReadsSplitTheBytesNeverMatters) {
  // Random streams of the bytes keys and reports are made of, fed whole and
  // fed in random pieces: the same keys, and the same state at the end.
  const std::string alphabet =
      std::string("\x1b[O;:0123456789<?>~^$@ABCDFHMmuZ \r\n\t\x03\x1a\x7f") + "\xc2\xc3\xdf\x80\xbf\xff";
  std::mt19937 random(12345);
  for (int round = 0; round < 3000; ++round) {
    std::string bytes;
    const int length = static_cast<int>(random() % 40);
    for (int i = 0; i < length; ++i) bytes += alphabet[random() % alphabet.size()];
    KeyDecoder whole;
    feed(whole, bytes);
    KeyDecoder pieces;
    for (std::size_t at = 0; at < bytes.size();) {
      const std::size_t piece = 1 + random() % 5;
      feed(pieces, bytes.substr(at, piece));
      at += piece;
    }
    EXPECT_EQ(key_decoder_wait_ms(pieces), key_decoder_wait_ms(whole)) << printable(bytes);
    key_decoder_timeout(whole);
    key_decoder_timeout(pieces);
    EXPECT_EQ(drain(pieces), drain(whole)) << printable(bytes);
    EXPECT_FALSE(key_decoder_incomplete(whole));
  }
}

TEST(KeyDecoder, KeysInOneReadComeOutInOrder) {
  EXPECT_EQ(decode(CSI + "B" + "\r" + CSI + "1;2C" + " " + CSI + "6~" + "\t" + CSI + "3;6~"),
            "DOWN RETURN S-RIGHT SPACE ROLLUP TAB C-S-DEL");
}

TEST(KeyDecoder, LoneEscapeIsTheEscKeyOnlyAfterTheTimeout) {
  KeyDecoder decoder;
  feed(decoder, "\x1b");
  EXPECT_EQ(drain(decoder), "");
  EXPECT_TRUE(key_decoder_incomplete(decoder));
  key_decoder_timeout(decoder);
  EXPECT_EQ(drain(decoder), "ESC");
  EXPECT_FALSE(key_decoder_incomplete(decoder));

  // More bytes within the timeout make it the start of a sequence.
  feed(decoder, "\x1b");
  feed(decoder, "[A");
  EXPECT_EQ(drain(decoder), "UP");
  EXPECT_FALSE(key_decoder_incomplete(decoder));
}

TEST(KeyDecoder, EscapeBeforeAnotherEscapeIsAKey) {
  EXPECT_EQ(decode("\x1b\x1b"), "ESC ESC");
  EXPECT_EQ(decode("\x1b\x1b[B"), "ESC DOWN");
  // Only Enter and Delete take an Escape before them as Alt.
  EXPECT_EQ(decode("\x1b\x1b\x1b[3~"), "ESC C-S-DEL");
  EXPECT_EQ(decode("\x1b\x1b\r"), "ESC S-RETURN");
  EXPECT_EQ(decode("\x1b\x1b[2~" + CSI + "A"), "ESC UP");
  EXPECT_EQ(decode("\x1b\x1bOA"), "ESC UP");
}

TEST(KeyDecoder, CtrlCAndCtrlZAfterAnEscapeStillAct) {
  EXPECT_EQ(decode("\x1b\x03"), "^C");
  EXPECT_EQ(decode("\x1b\x1a"), "^Z");
}

// The bytes of one read and the time since the read before it.
struct Arrival {
  int gap_ms;
  std::string bytes;
};

// The host's key wait run on a clock of the test's own: before each read the
// clock moves on by its gap, and whenever the decoder's wait ran out first,
// the timeout is applied at that moment. Then the terminal stays silent.
std::string decode_arriving(KeyDecoder& decoder, const std::vector<Arrival>& arrivals) {
  for (const Arrival& arrival : arrivals) {
    const int wait = key_decoder_wait_ms(decoder);
    if (wait >= 0 && arrival.gap_ms >= wait) key_decoder_timeout(decoder);
    feed(decoder, arrival.bytes);
  }
  key_decoder_timeout(decoder);
  return drain(decoder);
}

const std::string KITTY_ANSWER = CSI + "?1u";

TEST(KeyDecoder, ASplitKeyWaitsLongerOnceTheKittyProtocolIsConfirmed) {
  struct SplitCase {
    bool kitty;
    int gap_ms;
    std::string first;
    std::string rest;
    std::string keys;
  };
  const SplitCase cases[] = {
      // Confirmed: the Escape key is "CSI 27 u", so a lone Escape byte is
      // the start of a key that a slow link split, up to a second.
      {true, 1, "\x1b", "[B", "DOWN"},
      {true, 20, "\x1b", "[B", "DOWN"},
      {true, 60, "\x1b", "[B", "DOWN"},
      {true, 200, "\x1b", "[B", "DOWN"},
      {true, 500, "\x1b", "[B", "DOWN"},
      {true, 999, "\x1b", "[1;5A", "C-UP"},
      {true, 500, CSI, "B", "DOWN"},
      {true, 500, CSI + "1;", "5A", "C-UP"},
      // Not confirmed: a lone Escape byte past 50 ms is the Escape key.
      {false, 1, "\x1b", "[B", "DOWN"},
      {false, 20, "\x1b", "[B", "DOWN"},
      {false, 49, "\x1b", "[B", "DOWN"},
  };
  for (const SplitCase& c : cases) {
    KeyDecoder decoder;
    if (c.kitty) feed(decoder, KITTY_ANSWER);
    EXPECT_EQ(decode_arriving(decoder, {{0, c.first}, {c.gap_ms, c.rest}}), c.keys)
        << (c.kitty ? "kitty, " : "no protocol, ") << c.gap_ms << " ms after " << printable(c.first);
  }
}

TEST(KeyDecoder, EscapeIsTheEscKeyAtTheEndOfItsWait) {
  // Not confirmed: 50 ms.
  KeyDecoder plain;
  EXPECT_EQ(key_decoder_wait_ms(plain), -1);
  feed(plain, "\x1b");
  EXPECT_EQ(key_decoder_wait_ms(plain), KEY_ESCAPE_TIMEOUT_MS);
  EXPECT_EQ(decode_arriving(plain, {{KEY_ESCAPE_TIMEOUT_MS, "[B"}}).substr(0, 3), "ESC");

  // Confirmed: the answer is no key, the Escape key is "CSI 27 u" at once,
  // and a lone Escape byte becomes ESC only after the long wait.
  KeyDecoder kitty;
  feed(kitty, "\r" + KITTY_ANSWER + "\t");
  EXPECT_EQ(drain(kitty), "RETURN TAB") << "the answer is no key";
  feed(kitty, CSI + "27u");
  EXPECT_EQ(key_decoder_wait_ms(kitty), -1);
  EXPECT_EQ(drain(kitty), "ESC");
  feed(kitty, "\x1b");
  EXPECT_EQ(key_decoder_wait_ms(kitty), KEY_SPLIT_SEQUENCE_TIMEOUT_MS);
  EXPECT_EQ(decode_arriving(kitty, {{KEY_SPLIT_SEQUENCE_TIMEOUT_MS, CSI + "27u"}}), "ESC ESC");

  // The answer confirms even when it came in a flush.
  KeyDecoder flushed;
  feed(flushed, CSI + "?");
  key_decoder_drop_keys(flushed);
  feed(flushed, "1u\x1b");
  EXPECT_EQ(key_decoder_wait_ms(flushed), KEY_SPLIT_SEQUENCE_TIMEOUT_MS);
}

TEST(KeyDecoder, ControlKeysCanBeTakenLeavingKeysQueued) {
  KeyDecoder decoder;
  DecodedEvent event{};
  feed(decoder, "\r" + CSI + "B");
  EXPECT_FALSE(key_decoder_next_control(decoder, event));
  feed(decoder, "\x1a\x03\t");
  ASSERT_TRUE(key_decoder_next_control(decoder, event));
  EXPECT_EQ(key_name(event), "^C");
  ASSERT_TRUE(key_decoder_next_control(decoder, event));
  EXPECT_EQ(key_name(event), "^Z");
  EXPECT_FALSE(key_decoder_next_control(decoder, event));
  EXPECT_EQ(drain(decoder), "RETURN DOWN TAB");
}

TEST(KeyDecoder, MouseReportCutShortGivesTheBytesAfterIt) {
  // A mode-1000 value of 0xC2..0xDF that is not followed by a UTF-8
  // continuation byte is one value; the byte after it is read as itself.
  EXPECT_EQ(decode(CSI + "M" + " !\xc5" + "\r"), "RETURN");
  EXPECT_EQ(decode(CSI + "M" + " \xc5" + "!!" + CSI + "A"), "T(21) UP");
  // A report the terminal never finished is abandoned at the timeout.
  EXPECT_EQ(decode(CSI + "M" + " "), "");
}

TEST(KeyDecoder, UnknownSequencesAreConsumedWhole) {
  const std::vector<std::string> unknown = {
      CSI + "2~",                         // Insert
      CSI + "15;5~",                      // Ctrl+F5
      SS3 + "R",                          // F3
      CSI + "1;5R",                       // a cursor position report, or Ctrl+F3
      CSI + "[C",                         // F3 on the Linux console
      CSI + "2P",                         // no key
      CSI + "2Q",                         // no key either
      CSI + "?1;2c",                      // a device attributes report
      CSI + "<0;12;5M",                   // an SGR mouse report
      CSI + "M" + " !!",                  // an X10 mouse report
      CSI + "M" + " \xc3\x80!",           // a UTF-8 mouse report
      CSI + "32;12;5M",                   // an urxvt mouse report
      CSI + "?1u",                        // the kitty protocol's answer
      CSI + "200~",                       // bracketed paste start
      CSI + "97;5u",                      // kitty Ctrl+A
      CSI + "99u",                        // kitty c without Ctrl
      CSI + "27;5;97~",                   // modifyOtherKeys Ctrl+A
      CSI + "127;5u",                     // kitty Ctrl+Backspace
      CSI + "1 q",                        // an intermediate byte
      CSI + std::string(200, '1') + "A",  // far longer than any key
      "\x1bx",                            // Alt+x
      "\x1b\xe3\x81\x82",                 // Alt and a character
      "\x80",
      "\xff",
      "\xc0\x80",  // bytes that begin no UTF-8 character
  };
  for (const std::string& bytes : unknown) {
    EXPECT_EQ(decode(bytes + CSI + "B" + "\t"), "DOWN TAB") << printable(bytes);
  }
}

TEST(KeyDecoder, SequenceCutShortByAControlByteOrEscape) {
  // The cut sequence is dropped; the byte that cut it is read as itself.
  EXPECT_EQ(decode(CSI + "1;\r"), "RETURN");
  EXPECT_EQ(decode(CSI + "1;" + CSI + "A"), "UP");
  EXPECT_EQ(decode(SS3 + "\x03"), "^C");
}

TEST(KeyDecoder, UnfinishedSequenceIsAbandonedAtTheTimeout) {
  KeyDecoder decoder;
  feed(decoder, CSI + "1;5");
  key_decoder_timeout(decoder);
  EXPECT_EQ(drain(decoder), "");
  EXPECT_FALSE(key_decoder_incomplete(decoder));
  // Its tail, arriving late, is no key of a sequence: its letter is a
  // typed character (which only the search's prompt takes).
  feed(decoder, "A\r");
  EXPECT_EQ(drain(decoder), "T(41) RETURN");
}

TEST(KeyDecoder, CtrlCAndCtrlZComeBeforeKeysTypedAhead) {
  EXPECT_EQ(decode("\r\r\x1a" + CSI + "A\x03"), "^C ^Z RETURN RETURN UP");
}

TEST(KeyDecoder, DroppingKeysTypedAhead) {
  KeyDecoder decoder;
  feed(decoder, "\r" + CSI + "B" + CSI + "1;");  // two keys and the head of a third
  key_decoder_drop_keys(decoder);
  EXPECT_EQ(drain(decoder), "");
  feed(decoder, "5A");  // the rest of the third key: dropped with it
  EXPECT_EQ(drain(decoder), "");
  feed(decoder, CSI + "C");
  EXPECT_EQ(drain(decoder), "RIGHT");

  // A lone Escape typed ahead goes too.
  feed(decoder, "\x1b");
  key_decoder_drop_keys(decoder);
  key_decoder_timeout(decoder);
  EXPECT_EQ(drain(decoder), "");

  // Ctrl+C is never dropped, even when it is still arriving.
  feed(decoder, "\x03\r" + CSI + "99;");
  key_decoder_drop_keys(decoder);
  feed(decoder, "5u");
  EXPECT_EQ(drain(decoder), "^C");
}

TEST(KeyDecoder, FullQueueDropsKeysButNotCtrlC) {
  KeyDecoder decoder;
  feed(decoder, std::string(KEY_QUEUE_CAPACITY + 10, '\r') + CSI + "A" + "\x03");
  DecodedEvent event{};
  ASSERT_TRUE(key_decoder_next(decoder, event));
  EXPECT_EQ(event.kind, DECODED_INTERRUPT);
  int returns = 0;
  while (key_decoder_next(decoder, event)) {
    EXPECT_EQ(key_name(event), "RETURN");
    ++returns;
  }
  EXPECT_EQ(returns, KEY_QUEUE_CAPACITY);
}

}  // namespace

namespace {

TEST(KeyDecoder, F2InTheFormsTerminalsSend) {
  const std::vector<Case> cases = {
      {"xterm", SS3 + "Q", "F2"},         {"xterm", CSI + "1;2Q", "S-F2"},     {"xterm", CSI + "1;5Q", "C-F2"},
      {"kitty", CSI + "Q", "F2"},         {"vt220, rxvt", CSI + "12~", "F2"},  {"rxvt", CSI + "12^", "C-F2"},
      {"xterm", CSI + "12;6~", "C-S-F2"}, {"Linux console", CSI + "[B", "F2"},
  };
  for (const Case& c : cases) EXPECT_EQ(decode(c.bytes), c.keys) << c.terminal << " " << printable(c.bytes);
}

TEST(KeyDecoder, TypedCharactersComeWithTheirBytes) {
  EXPECT_EQ(decode("a/Z7~"), "T(61) T(2f) T(5a) T(37) T(7e)");
  EXPECT_EQ(decode("\x7f\x08"), "BS BS");                                    // Backspace, either byte
  EXPECT_EQ(decode("\xe3\x81\x82\xef\xbd\xb1"), "T(e3,81,82) T(ef,bd,b1)");  // あ ｱ in UTF-8
  EXPECT_EQ(decode("\xf0\x9f\x98\x80"), "T(f0,9f,98,80)");  // four bytes, whatever Shift-JIS makes of it
  // A character cut short by another byte is dropped; the byte is read afresh.
  EXPECT_EQ(decode("\xe3\x81"
                   "a"),
            "T(61)");
  EXPECT_EQ(decode("\xe3\x81" + CSI + "B"), "DOWN");
  EXPECT_EQ(decode("\xe3\x81\r"), "RETURN");
  // Cut short by silence: abandoned at the timeout, as a sequence is.
  KeyDecoder decoder;
  feed(decoder, "\xe3\x81");
  EXPECT_TRUE(key_decoder_incomplete(decoder));
  EXPECT_EQ(key_decoder_wait_ms(decoder), KEY_ESCAPE_TIMEOUT_MS);
  key_decoder_timeout(decoder);
  EXPECT_EQ(drain(decoder), "");
  EXPECT_FALSE(key_decoder_incomplete(decoder));
}

TEST(KeyDecoder, ACharacterSplitOverReadsIsOneKey) {
  const std::string bytes = "x\xe3\x81\x82y\xf0\x9f\x98\x80";
  for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
    KeyDecoder decoder;
    feed(decoder, bytes.substr(0, cut));
    feed(decoder, bytes.substr(cut));
    EXPECT_EQ(drain(decoder), "T(78) T(e3,81,82) T(79) T(f0,9f,98,80)") << cut;
  }
}

TEST(KeyDecoder, EachCodeSetsCharactersByTheirOwnLengths) {
  struct FormCase {
    const char* codeset;
    TextForm form;
    std::string bytes;
    std::string keys;
  };
  const std::vector<FormCase> cases = {
      {"UTF-8", TEXT_UTF8, "\xe3\x81\x82", "T(e3,81,82)"},
      {"SHIFT_JIS", TEXT_SHIFT_JIS,
       "\x82\xa0\xb1"
       "A",
       "T(82,a0) T(b1) T(41)"},                           // あ, ｱ, A
      {"CP932", TEXT_SHIFT_JIS, "\x83\x41", "T(83,41)"},  // ア: its second byte is no "A"
      {"EUC-JP", TEXT_EUC_JP, "\xa4\xa2\x8e\xb1\x8f\xb0\xa1", "T(a4,a2) T(8e,b1) T(8f,b0,a1)"},
      {"ISO-8859-1", TEXT_SINGLE_BYTE,
       "\xe9"
       "a",
       "T(e9) T(61)"},
      {"ANSI_X3.4-1968", TEXT_SINGLE_BYTE, "z", "T(7a)"},
  };
  for (const FormCase& c : cases) {
    EXPECT_EQ(text_form_of_codeset(c.codeset), c.form) << c.codeset;
    KeyDecoder decoder;
    key_decoder_set_text_form(decoder, c.form);
    key_decoder_reset(decoder);  // keeps the form
    feed(decoder, c.bytes);
    key_decoder_timeout(decoder);
    EXPECT_EQ(drain(decoder), c.keys) << c.codeset;
  }
  EXPECT_EQ(text_form_of_codeset("utf8"), TEXT_UTF8);
  EXPECT_EQ(text_form_of_codeset(nullptr), TEXT_SINGLE_BYTE);
}

TEST(KeyDecoder, APasteOfTenMegabytesKeepsTheQueueBoundedAndCtrlCFirst) {
  KeyDecoder decoder;
  const std::string chunk = std::string(4096 / 3 * 3 / 3, 'a') + std::string("\xe3\x81\x82\xe3\x81\x82");
  std::size_t fed = 0;
  while (fed < 10u * 1024 * 1024) {
    feed(decoder, chunk);
    fed += chunk.size();
  }
  EXPECT_FALSE(key_decoder_incomplete(decoder));
  EXPECT_EQ(decoder.queue_count, KEY_QUEUE_CAPACITY);
  feed(decoder, "\x03");
  DecodedEvent event{};
  ASSERT_TRUE(key_decoder_next(decoder, event));
  EXPECT_EQ(event.kind, DECODED_INTERRUPT);
  // The keys kept are the paste's first ones, whole.
  ASSERT_TRUE(key_decoder_next(decoder, event));
  EXPECT_EQ(key_name(event), "T(61)");
  // A key after the paste is not lost to it: it takes the last
  // character's place, and the keys before it keep their order.
  feed(decoder, std::string(100, 'b') + "\x7f");
  EXPECT_EQ(decoder.queue_count, KEY_QUEUE_CAPACITY);
  std::string last;
  while (key_decoder_next(decoder, event)) last = key_name(event);
  EXPECT_EQ(last, "BS");
  feed(decoder, std::string(100, 'b') + "\r" + "\x7f");  // a second one is dropped as ever
  while (key_decoder_next(decoder, event)) last = key_name(event);
  EXPECT_EQ(last, "RETURN");
}

}  // namespace

// The keys of the original keyboard as the program knows them: a scan code
// and the shift state held with it. The keyboard service above the host and
// the hosts that produce keys (the terminal's key decoder, the test host's
// key script) speak these same values.
#pragma once

#include <cstdint>

// Key identities the program acts on.
enum ScanCode : uint8_t {
  SCAN_ESC = 0x00,
  SCAN_TAB = 0x0F,
  SCAN_RETURN = 0x1C,
  SCAN_SPACE = 0x34,
  SCAN_ROLL_UP = 0x36,
  SCAN_ROLL_DOWN = 0x37,
  SCAN_DEL = 0x39,
  SCAN_UP = 0x3A,
  SCAN_LEFT = 0x3B,
  SCAN_RIGHT = 0x3C,
  SCAN_DOWN = 0x3D,
  // The f.1 key, which the program left unused: it opens the help window.
  SCAN_F1 = 0x62,
  // The terminal's "?" character, the help window's other key. The
  // original keyboard has no key of its own for it (it is SHIFT with "/"
  // there), so it takes a code above every key of that keyboard.
  SCAN_QUESTION_MARK = 0x80,
};

// Shift state bits.
inline constexpr uint8_t SHIFT_BIT = 0x01;
inline constexpr uint8_t CTRL_BIT = 0x10;

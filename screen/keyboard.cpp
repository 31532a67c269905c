// The keyboard service over the host: a key and its shift state arrive
// together, and the shift state stays readable until the next key.
#include "screen/keyboard.h"

#include "host/host.h"
#include "screen/text_screen.h"

namespace {
uint8_t last_shift_state = 0;
KeyEvent last_key{};
}  // namespace

ScanCode read_scan_code() {
  KeyEvent key{};
  host_wait_key(text_screen(), key);
  last_shift_state = key.shift;
  last_key = key;
  return static_cast<ScanCode>(key.scan);
}

uint8_t read_shift_state() { return last_shift_state; }

int read_key_text(char (&text)[2]) {
  if (last_key.scan != SCAN_TEXT || last_key.text_length < 1 || last_key.text_length > 2) return 0;
  text[0] = last_key.text[0];
  text[1] = last_key.text[1];
  return last_key.text_length;
}

void flush_key_buffer() { host_flush_keys(); }

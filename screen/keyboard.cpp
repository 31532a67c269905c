// The keyboard service over the host: a key and its shift state arrive
// together, and the shift state stays readable until the next key.
#include "screen/keyboard.h"

#include "host/host.h"
#include "screen/text_screen.h"

namespace {
uint8_t last_shift_state = 0;
}

ScanCode read_scan_code() {
  KeyEvent key{};
  host_wait_key(text_screen(), key);
  last_shift_state = key.shift;
  return static_cast<ScanCode>(key.scan);
}

uint8_t read_shift_state() { return last_shift_state; }

void flush_key_buffer() { host_flush_keys(); }

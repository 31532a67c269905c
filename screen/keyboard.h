// Key input by scan code, as the original keyboard service gave it.
#pragma once

#include <cstdint>

#include "base/scan_codes.h"

// Waits for a key; keys typed ahead come first, oldest first.
ScanCode read_scan_code();
// The shift state held with the key read last (SHIFT_BIT, CTRL_BIT).
uint8_t read_shift_state();
// The Shift-JIS bytes of the key read last when it was SCAN_TEXT: their
// number (1 or 2), 0 for any other key or a character Shift-JIS lacks.
int read_key_text(char (&text)[2]);
// Drops every key typed ahead; returns at once.
void flush_key_buffer();

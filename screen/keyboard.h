// Key input by scan code, as the original keyboard service gave it.
#pragma once

#include <cstdint>

#include "base/scan_codes.h"

// Waits for a key; keys typed ahead come first, oldest first.
ScanCode read_scan_code();
// The shift state held with the key read last (SHIFT_BIT, CTRL_BIT).
uint8_t read_shift_state();
// Drops every key typed ahead; returns at once.
void flush_key_buffer();

// Shift-JIS text as UTF-8 for the files a program writes for other programs
// (CSV, journals): names and notes as the ledger stores them. Each
// character is what iconv makes of it, looked up once and kept in a table,
// so that converting a 600,000-entry ledger costs table lookups, not iconv
// calls. Control bytes never reach the output: a control character (C0, DEL
// or C1, NUL included) becomes a space, as the screen shows it blank. Bytes
// that form no character become U+FFFD; a lead byte followed by an ASCII
// byte is one U+FFFD and the ASCII byte stands for itself.
#pragma once

#include <cstddef>

// Every Shift-JIS byte gives at most three bytes of UTF-8 (CP932 lies in the
// Basic Multilingual Plane, U+FFFD included).
inline constexpr std::size_t UTF8_BYTES_PER_CP932_BYTE = 3;

// Converts `length` bytes into `out`, which must have room for
// UTF8_BYTES_PER_CP932_BYTE * length bytes; returns the bytes written.
std::size_t cp932_to_utf8_text(const char* cp932, std::size_t length, char* out);

// Amounts of money with thousands separators, right-aligned in fixed fields
// so that they line up in columns. Values are 64-bit sums; a value too long
// for its field widens the text, no digit is ever cut.
#pragma once

#include <cstddef>
#include <cstdint>

// Room for the widest 64-bit result and its NUL.
inline constexpr std::size_t AMOUNT_TEXT_BYTES = 24;

// Signed, 11 columns, to the console.
void print_amount(int64_t value);
// Without sign, 11 columns, to the console.
void print_amount_magnitude(int64_t value);
// Signed, 12 columns, into buffer.
void format_amount(int64_t value, char (&buffer)[AMOUNT_TEXT_BYTES]);

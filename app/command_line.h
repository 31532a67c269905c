// The command line: the start month, up to eight "stiff" category codes, and
// the usage text shown for anything else.
#pragma once

#include <cstdint>

// Arguments after the program name: the start month, then up to eight codes.
inline constexpr int MIN_ARGUMENTS = 1;
inline constexpr int MAX_ARGUMENTS = 9;

// Decimal text: leading spaces and tabs, one optional "+" or "-", then digits
// up to the first other character; no digits give 0. "4", "04", "+4" and "4x"
// all give 4. Values beyond the 32-bit range saturate.
int32_t parse_decimal_argument(const char* text);

// The start month of a valid command line (1..12), or 0 when the number of
// arguments or the month is out of range.
int16_t start_month_of(int argc, const char* const* argv);

// The four lines of the usage text; program_name is argument 0 as the
// platform gave it, in the locale's code set.
void print_usage(const char* program_name);

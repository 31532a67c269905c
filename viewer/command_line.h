// The command line: the start month, up to eight "stiff" category codes, and
// the usage text shown for anything else.
#pragma once

#include <cstdint>

// Arguments after the program name: the start month, then up to eight codes.
inline constexpr int MIN_ARGUMENTS = 1;
inline constexpr int MAX_ARGUMENTS = 9;

// The start month of a valid command line (1..12), or 0 when the number of
// arguments or the month is out of range.
int16_t start_month_of(int argc, const char* const* argv);

// The four lines of the usage text; program_name is argument 0 as the
// platform gave it, in the locale's code set.
void print_usage(const char* program_name);

// Compiled terminfo entries written byte by byte, as tic writes them (the
// layout of term(5)), for the tests and the fuzz seeds of the terminal's
// capabilities.
#pragma once

#include <cstdint>
#include <map>
#include <string>

// Places in the standard order of the capabilities the viewer asks about.
namespace terminfo_index {
inline constexpr int GN = 6, HC = 7, BCE = 28;
inline constexpr int CSR = 3, CLEAR = 5, CUP = 10, CUD1 = 11, HOME = 12, DL1 = 22, IL1 = 53, DL = 106, IL = 110;
}  // namespace terminfo_index

// A string's offset that marks it absent, or cancelled.
inline constexpr int16_t TERMINFO_ABSENT = -1;
inline constexpr int16_t TERMINFO_CANCELLED = -2;

struct TerminfoSource {
  bool wide_numbers = false;  // 32-bit numbers (the extended format's magic)
  std::string names = "ledgrix-test|a terminal of the tests";
  std::map<int, int> booleans;  // place -> byte value (1 true, 0xFE cancelled)
  int number_count = 3;
  std::map<int, int16_t> strings;  // place -> 0 present (a short text), or an offset above
};

// The entry's bytes.
std::string compiled_terminfo_entry(const TerminfoSource& source);

// An xterm as far as the viewer is concerned: bce, cup, csr, il/il1,
// dl/dl1 and clear.
TerminfoSource xterm_like_terminfo();

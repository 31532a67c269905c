/*
 * Builds a compiled terminfo entry in memory from a TerminfoSource, so that a test can say which
 * capabilities are present, absent or cancelled. The string offsets and the string table are built
 * first, because the header states the table's size before either is written out. The sections
 * then follow in a fixed order: header, names, booleans, numbers, offsets, table.
 */
#include "tests/support/terminfo_entry.h"

#include <algorithm>

namespace {

void put_short(std::string& out, int value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}

}  // namespace

std::string compiled_terminfo_entry(const TerminfoSource& source) {
  // Each section runs from place 0 to the highest place used: CSR (3) alone gives 4 offsets.
  int boolean_count = 0;
  for (const auto& [index, value] : source.booleans) boolean_count = std::max(boolean_count, index + 1);
  int string_count = 0;
  for (const auto& [index, value] : source.strings) string_count = std::max(string_count, index + 1);
  std::string table;
  std::string offsets;
  for (int i = 0; i < string_count; ++i) {
    const auto found = source.strings.find(i);
    // Zero asks for a real string; a missing place or another value goes out as the offset itself.
    if (found == source.strings.end() || found->second != 0) {
      put_short(offsets, found == source.strings.end() ? TERMINFO_ABSENT : found->second);
      continue;
    }
    put_short(offsets, static_cast<int>(table.size()));
    table += "\x1b[" + std::to_string(i) + "x";
    table += '\0';
  }
  std::string out;
  put_short(out, source.wide_numbers ? 01036 : 0432);
  put_short(out, static_cast<int>(source.names.size() + 1));
  put_short(out, boolean_count);
  put_short(out, source.number_count);
  put_short(out, string_count);
  put_short(out, static_cast<int>(table.size()));
  out += source.names;
  out += '\0';
  for (int i = 0; i < boolean_count; ++i) {
    const auto found = source.booleans.find(i);
    out += static_cast<char>(found == source.booleans.end() ? 0 : found->second);
  }
  if (out.size() % 2 != 0) out += '\0';  // the numbers start on an even byte
  for (int i = 0; i < source.number_count; ++i) {
    put_short(out, 80 + i);
    if (source.wide_numbers) put_short(out, 0);
  }
  return out + offsets + table;
}

TerminfoSource xterm_like_terminfo() {
  using namespace terminfo_index;
  TerminfoSource source;
  source.booleans = {{1, 1}, {BCE, 1}};
  source.strings = {{CSR, 0}, {CLEAR, 0}, {CUP, 0}, {DL1, 0}, {IL1, 0}, {DL, 0}, {IL, 0}};
  return source;
}

// Shift-JIS literals through iconv, the converter the program itself uses.
#include "tests/support/sjis_literal.h"

#include <iconv.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

bool utf8_to_cp932(std::string_view utf8, std::string& out) {
  // Opened on the first call and kept for the whole process; a failed open is remembered too.
  static const iconv_t converter = iconv_open("CP932", "UTF-8");
  out.clear();
  if (converter == reinterpret_cast<iconv_t>(-1)) return false;
  // Puts the shared converter back in its initial state, whatever an earlier call left behind.
  iconv(converter, nullptr, nullptr, nullptr, nullptr);
  char* in = const_cast<char*>(utf8.data());
  std::size_t in_left = utf8.size();
  char buffer[256];
  while (in_left > 0) {
    char* next = buffer;
    std::size_t room = sizeof buffer;
    const std::size_t result = iconv(converter, &in, &in_left, &next, &room);
    out.append(buffer, static_cast<std::size_t>(next - buffer));
    // E2BIG only means the 256-byte buffer is full: its bytes are already appended, and the next
    // round goes on with the remaining input.
    if (result == static_cast<std::size_t>(-1) && errno != E2BIG) return false;
  }
  return true;
}

std::string sjis(std::string_view utf8) {
  std::string out;
  if (!utf8_to_cp932(utf8, out)) {
    std::fprintf(stderr, "sjis: no Shift-JIS form for \"%.*s\"\n", static_cast<int>(utf8.size()), utf8.data());
    std::abort();
  }
  return out;
}

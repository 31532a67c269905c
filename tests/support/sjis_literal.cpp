// A Shift-JIS literal through the program's own converter.
#include "tests/support/sjis_literal.h"

#include <cstdio>
#include <cstdlib>

#include "host/encoding.h"

std::string sjis(std::string_view utf8) {
  std::string out;
  if (!utf8_to_cp932(utf8, out)) {
    std::fprintf(stderr, "sjis: no Shift-JIS form for \"%.*s\"\n", static_cast<int>(utf8.size()), utf8.data());
    std::abort();
  }
  return out;
}

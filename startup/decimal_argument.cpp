#include "startup/decimal_argument.h"

#include <cstring>

#include "ledger/month_file.h"

int32_t parse_decimal_argument(const char* text) {
  // The digits end at the NUL, which is no digit.
  return parse_decimal_field(text, std::strlen(text));
}

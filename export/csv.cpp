// Writing CSV fields and numbers.
#include "export/csv.h"

#include <cstring>

bool csv_needs_quotes(std::string_view field) {
  for (char c : field) {
    if (c == ',' || c == '"' || c == '\r' || c == '\n') return true;
  }
  return false;
}

char* put_csv_field(char* out, std::string_view field) {
  if (!csv_needs_quotes(field)) {
    std::memcpy(out, field.data(), field.size());
    return out + field.size();
  }
  *out++ = '"';
  for (char c : field) {
    if (c == '"') *out++ = '"';
    *out++ = c;
  }
  *out++ = '"';
  return out;
}

void append_csv_field(std::string& out, std::string_view field) {
  const std::size_t start = out.size();
  out.resize(start + 2 * field.size() + 2);
  char* end = put_csv_field(out.data() + start, field);
  out.resize(static_cast<std::size_t>(end - out.data()));
}

char* put_decimal(char* out, int64_t value) {
  // Digits of the magnitude, taken as unsigned so that INT64_MIN has one.
  uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  char digits[20];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) *out++ = '-';
  while (count > 0) *out++ = digits[--count];
  return out;
}

char* put_code(char* out, int code) {
  if (code >= 0 && code <= 9) *out++ = '0';
  return put_decimal(out, code);
}

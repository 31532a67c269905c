// CSV as RFC 4180 writes it: fields separated by ",", records ended by
// CR LF, a field quoted (and its quotes doubled) when it holds a comma, a
// double quote, a CR or an LF; and the forms of numbers and dates both
// exports write. Plain functions over caller-owned buffers, so that the
// per-entry path allocates nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

inline constexpr char CSV_RECORD_END[] = "\r\n";
inline constexpr char UTF8_BYTE_ORDER_MARK[] = "\xEF\xBB\xBF";

bool csv_needs_quotes(std::string_view field);

// How a name or a note taken from the ledger is written: a text that a
// spreadsheet would read as a formula (one that begins with "=", "+", "-",
// "@", a tab or a carriage return) gets a leading apostrophe, which the
// spreadsheet shows as text and hides; RAW (--raw-text) keeps the text as
// it stands, for programs that read the CSV.
enum class CsvText { GUARDED, RAW };

inline bool csv_text_needs_guard(std::string_view text) {
  if (text.empty()) return false;
  const char c = text[0];
  return c == '=' || c == '+' || c == '-' || c == '@' || c == '\t' || c == '\r';
}

// A ledger text as one field: guarded as asked, then quoted where needed;
// needs room for 2 * size + 4 bytes.
char* put_csv_text(char* out, std::string_view text, CsvText form);

// The field as it stands in a record; needs room for 2 * size + 2 bytes.
// Returns the end of what was written.
char* put_csv_field(char* out, std::string_view field);

// The same, appended to a string (for what is written once per run).
void append_csv_field(std::string& out, std::string_view field);

// "00" to "99": numbers are written two digits per step.
inline constexpr char DIGIT_PAIRS[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// 0..99 as two digits ("07"). Inline, as the per-entry numbers below: a
// call for each would cost as much as the digits.
inline char* put_two_digits(char* out, int value) {
  std::memcpy(out, DIGIT_PAIRS + 2 * value, 2);
  return out + 2;
}

// A signed integer in decimal, no separators; needs room for 20 bytes.
inline char* put_decimal(char* out, int64_t value) {
  // The magnitude taken as unsigned, so that INT64_MIN has one; its digits
  // counted first and then written from the right, two at a time.
  uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  if (value < 0) *out++ = '-';
  int digits = 1;
  for (uint64_t limit = 10; digits < 20 && magnitude >= limit; limit *= 10) ++digits;
  char* const end = out + digits;
  char* at = end;
  while (magnitude >= 100) {
    at -= 2;
    std::memcpy(at, DIGIT_PAIRS + 2 * (magnitude % 100), 2);
    magnitude /= 100;
  }
  if (magnitude >= 10) {
    at -= 2;
    std::memcpy(at, DIGIT_PAIRS + 2 * magnitude, 2);
  } else {
    *--at = static_cast<char>('0' + magnitude);
  }
  return end;
}

// A signed integer with a comma between each three digits ("-1,234,567"),
// as the journal writes amounts; needs room for 27 bytes.
inline char* put_grouped_decimal(char* out, int64_t value) {
  char digits[24];
  char* const digits_end = put_decimal(digits, value);
  const char* at = digits;
  if (*at == '-') *out++ = *at++;
  auto left = static_cast<std::size_t>(digits_end - at);
  while (left > 0) {
    *out++ = *at++;
    --left;
    if (left > 0 && left % 3 == 0) *out++ = ',';
  }
  return out;
}

// A date as YYYY-MM-DD (10 bytes), the form both exports date entries in.
inline char* put_iso_date(char* out, int year, int month, int day) {
  out = put_two_digits(out, year / 100 % 100);
  out = put_two_digits(out, year % 100);
  *out++ = '-';
  out = put_two_digits(out, month);
  *out++ = '-';
  return put_two_digits(out, day);
}

// A category or sub-category code as two digits where it has two ("05"),
// else as it reads ("-5", "123"); needs room for 20 bytes.
inline char* put_code(char* out, int code) {
  if (code < 0 || code > 99) return put_decimal(out, code);
  return put_two_digits(out, code);
}

// CSV as RFC 4180 writes it: fields separated by ",", records ended by
// CR LF, a field quoted (and its quotes doubled) when it holds a comma, a
// double quote, a CR or an LF. Plain functions over caller-owned buffers, so
// that the per-entry path allocates nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

inline constexpr char CSV_RECORD_END[] = "\r\n";
inline constexpr char UTF8_BYTE_ORDER_MARK[] = "\xEF\xBB\xBF";

bool csv_needs_quotes(std::string_view field);

// The field as it stands in a record; needs room for 2 * size + 2 bytes.
// Returns the end of what was written.
char* put_csv_field(char* out, std::string_view field);

// The same, appended to a string (for what is written once per run).
void append_csv_field(std::string& out, std::string_view field);

// A signed integer in decimal, no separators; needs room for 20 bytes.
char* put_decimal(char* out, int64_t value);

// A category or sub-category code as two digits where it has two ("05"),
// else as it reads ("-5", "123"); needs room for 20 bytes.
char* put_code(char* out, int code);

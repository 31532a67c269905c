// One month of the ledger: the file that holds it (named by month and the
// last digit of the year) and its fixed 40-byte entries.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/input_file.h"

inline constexpr std::size_t LEDGER_RECORD_BYTES = 40;

// A month's file is this stem and the month's extension, in DataDir.
inline constexpr char MONTH_FILE_STEM[] = "LEDGRIX.";

// One entry exactly as stored. Text fields are raw bytes without terminator.
struct LedgerRecord {
  char entry_month[2];       // shown as stored
  char entry_day[2];         // shown as stored
  char category_code[2];     // decimal text, 01..20 in valid data
  char subcategory_code[2];  // decimal text, 01..20 in valid data
  char amount[9];            // signed decimal text, whole yen
  char note[22];             // Shift-JIS, shown as stored
  char reserved;
};
static_assert(sizeof(LedgerRecord) == LEDGER_RECORD_BYTES);

// The extension of a month's file: month as "01".."12" with the first digit
// only 0 or 1, then (year mod 10). Writes three characters and a NUL.
void month_file_extension(int year_since_1900, int month, char (&out)[4]);

// prefix ("<DataDir>LEDGRIX.") followed by the extension of (year, month),
// into out. False when the name does not fit; out then holds "".
bool form_month_file_name(char* out, std::size_t out_size, const char* prefix,
                          int year_since_1900, int month);

// Decimal text as the host ledger writes it: leading spaces and tabs, one
// optional sign, then digits up to the first non-digit, within `length`
// bytes; no digits give 0. Values beyond the 32-bit range saturate.
int32_t parse_decimal_field(const char* text, std::size_t length);

struct DecodedEntry {
  int16_t category;     // may lie outside 0..20 in damaged data
  int16_t subcategory;  // may lie outside 0..20 in damaged data
  int32_t amount;
};
DecodedEntry decode_ledger_record(const LedgerRecord& record);

// Bytes 4..7 read as one decimal number (category * 100 + sub-category), as
// the detail viewer and the savings list take them.
int32_t decode_combined_code(const LedgerRecord& record);

// A month file is read up to this many entries (200 MB, a thousand times
// the busiest month a family writes). The rest of a larger file, surely
// damaged, is left out by every view alike, so that the summary, the detail
// viewer and the savings list agree on the month, and one file can never
// hold a view for longer than a read of 200 MB.
inline constexpr uint32_t MONTH_FILE_MAX_RECORDS = 5'000'000;

// Walks a month file entry by entry with buffered reads. A missing file is a
// month without data; a trailing fragment shorter than an entry is ignored.
class MonthFileReader {
 public:
  bool open(const char* cp932_name) {
    records_read_ = 0;
    return file_.open(cp932_name);
  }
  bool next(LedgerRecord& record);
  void close() { file_.close(); }

 private:
  InputFile file_;
  uint32_t records_read_ = 0;
};

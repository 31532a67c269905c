// One month of the ledger: the file that holds it (named by month and the
// last digit of the year) and its fixed 40-byte entries.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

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

// The fields read by parse_decimal_field, each on its own.
DecodedEntry decode_ledger_record(const LedgerRecord& record);

// Bytes 4..7 read as one decimal number (category * 100 + sub-category), as
// the detail viewer and the savings list take them.
int32_t decode_combined_code(const LedgerRecord& record);

// The same two decodings, for the readers that walk tens of thousands of
// entries: the fields as the host ledger writes them (two digits each for
// the codes, the amount right-aligned behind spaces and an optional sign)
// are read eight bytes at a time; anything else goes to the general parser
// above. Both give the same result for every record (the fuzz target of the
// month files compares them).
inline DecodedEntry decode_ledger_record_fast(const LedgerRecord& record);
inline int32_t decode_combined_code_fast(const LedgerRecord& record);

// A month file is read up to this many entries (200 MB, a thousand times
// the busiest month a family writes). The rest of a larger file, surely
// damaged, is left out by every view alike, so that the summary, the detail
// viewer and the savings list agree on the month, and one file can never
// hold a view for longer than a read of 200 MB.
inline constexpr uint32_t MONTH_FILE_MAX_RECORDS = 5'000'000;

// Walks a month file entry by entry. A missing file is a month without
// data; a trailing fragment shorter than an entry is ignored.
class MonthFileReader {
 public:
  bool open(const char* cp932_name) {
    records_left_ = MONTH_FILE_MAX_RECORDS;
    return file_.open(cp932_name);
  }
  // The next entry where it lies in the read buffer, valid until the next
  // call; null at the end of the file.
  const LedgerRecord* next() {
    if (records_left_ == 0) return nullptr;
    const unsigned char* bytes = file_.next_block(LEDGER_RECORD_BYTES);
    if (bytes == nullptr) return nullptr;
    --records_left_;
    // LedgerRecord holds only bytes, so it may stand at any address of the
    // buffer the file was read into.
    return reinterpret_cast<const LedgerRecord*>(bytes);
  }
  // The next entries where they lie in the read buffer, as many as it holds
  // whole, valid until the next call: their number, 0 at the end. For the
  // loops over every entry of a file, which then run over a plain array.
  std::size_t next_entries(const LedgerRecord*& first) {
    std::size_t count = 0;
    first = nullptr;
    if (records_left_ == 0) return 0;
    first = reinterpret_cast<const LedgerRecord*>(file_.next_blocks(LEDGER_RECORD_BYTES, count));
    // Entries past the limit are never handed out.
    if (count > records_left_) count = records_left_;
    records_left_ -= static_cast<uint32_t>(count);
    return count;
  }
  void close() { file_.close(); }

 private:
  InputFile file_;
  uint32_t records_left_ = MONTH_FILE_MAX_RECORDS;
};

// --- the fast decodings -------------------------------------------------------

namespace record_swar {

// Eight or four field bytes as one little-endian word: byte i of the word
// is byte i of the field.
inline uint64_t load8(const char* bytes) {
  uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}
inline uint32_t load4(const char* bytes) {
  uint32_t word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

inline constexpr uint64_t ONES = 0x0101010101010101u;

// For each byte: its digit value when it is an ASCII digit ('0' ^ digit is
// the value); the high four bits of the byte in `non_digits` are set when
// it is not one. No byte's arithmetic reaches its neighbour.
inline constexpr uint64_t digit_values(uint64_t word) { return word ^ (ONES * '0'); }
inline constexpr uint64_t non_digits(uint64_t values) {
  return (values | ((values & (ONES * 0x0F)) + ONES * 0x06)) & (ONES * 0xF0);
}

// Eight digit values, the first byte the most significant digit.
inline constexpr uint32_t eight_digit_number(uint64_t values) {
  values = (values * (10 * 256 + 1)) >> 8;
  values = ((values & 0x00FF00FF00FF00FFu) * (100 * 65536 + 1)) >> 16;
  return static_cast<uint32_t>(((values & 0x0000FFFF0000FFFFu) * ((uint64_t{10000} << 32) + 1)) >> 32);
}

// Both codes when all four bytes 4..7 are digits (in 32 bits, so that the
// masks fit the instructions).
inline bool codes(const LedgerRecord& record, int& category, int& subcategory) {
  const uint32_t values = load4(reinterpret_cast<const char*>(&record) + 4) ^ 0x30303030u;
  if (((values | ((values & 0x0F0F0F0Fu) + 0x06060606u)) & 0xF0F0F0F0u) != 0) return false;
  category = static_cast<int>((values & 0xFF) * 10 + ((values >> 8) & 0xFF));
  subcategory = static_cast<int>(((values >> 16) & 0xFF) * 10 + (values >> 24));
  return true;
}

// The amount when its nine bytes are spaces, then at most one sign, then
// at least one digit up to the end of the field.
inline bool amount(const char (&field)[9], int32_t& out) {
  const uint64_t word = load8(field + 1);
  const uint64_t values = digit_values(word);
  const uint64_t others = non_digits(values);
  uint32_t number;
  char sign;
  if (others == 0) {
    number = eight_digit_number(values);
    if (field[0] >= '0' && field[0] <= '9') {
      out = static_cast<int32_t>(static_cast<uint32_t>(field[0] - '0') * 100000000u + number);
      return true;
    }
    sign = field[0];
  } else {
    // The digits at the end of the field are the word's high bytes.
    const int digit_bits = __builtin_clzll(others) & ~7;
    if (digit_bits == 0) return false;
    const int before_bits = 64 - digit_bits;
    number = eight_digit_number(values & (~uint64_t{0} << before_bits));
    // The byte just before the digits may be the sign; every byte before
    // it must be a space.
    const int spaces_bits = before_bits - 8;
    const uint64_t spaces_mask = (uint64_t{1} << spaces_bits) - 1;
    if (field[0] != ' ' || ((word ^ (ONES * ' ')) & spaces_mask) != 0) return false;
    sign = static_cast<char>(word >> spaces_bits);
  }
  if (sign == '-') {
    out = -static_cast<int32_t>(number);
  } else if (sign == ' ' || sign == '+') {
    out = static_cast<int32_t>(number);
  } else {
    return false;
  }
  return true;
}

}  // namespace record_swar

inline DecodedEntry decode_ledger_record_fast(const LedgerRecord& record) {
  if constexpr (std::endian::native == std::endian::little) {
    int category = 0;
    int subcategory = 0;
    int32_t amount = 0;
    if (record_swar::codes(record, category, subcategory) && record_swar::amount(record.amount, amount)) {
      return DecodedEntry{static_cast<int16_t>(category), static_cast<int16_t>(subcategory), amount};
    }
  }
  return decode_ledger_record(record);
}

inline int32_t decode_combined_code_fast(const LedgerRecord& record) {
  if constexpr (std::endian::native == std::endian::little) {
    int category = 0;
    int subcategory = 0;
    if (record_swar::codes(record, category, subcategory)) return category * 100 + subcategory;
  }
  return decode_combined_code(record);
}

// Names and entries of the month files.
#include "ledger/month_file.h"

#include <cstring>

void month_file_extension(int year_since_1900, int month, char (&out)[4]) {
  // Years before 1900 cannot be named; their digit is still taken mod 10 so
  // that the name is always three digits.
  int year_digit = year_since_1900 % 10;
  if (year_digit < 0) year_digit += 10;
  int month_digit = month % 10;
  if (month_digit < 0) month_digit += 10;
  out[0] = month >= 10 ? '1' : '0';
  out[1] = static_cast<char>('0' + month_digit);
  out[2] = static_cast<char>('0' + year_digit);
  out[3] = '\0';
}

bool form_month_file_name(char* out, std::size_t out_size, const char* prefix, int year_since_1900,
                          int month) {
  char extension[4];
  month_file_extension(year_since_1900, month, extension);
  std::size_t prefix_length = std::strlen(prefix);
  if (out_size == 0) return false;
  if (prefix_length + 3 + 1 > out_size) {
    out[0] = '\0';
    return false;
  }
  std::memcpy(out, prefix, prefix_length);
  std::memcpy(out + prefix_length, extension, 4);
  return true;
}

// Every pair of bytes, read as the general parser reads a code field.
constexpr std::array<uint8_t, 65536> code_field_slots() {
  std::array<uint8_t, 65536> slots{};
  for (unsigned pair = 0; pair < slots.size(); ++pair) {
    const char field[2] = {static_cast<char>(pair & 0xFF), static_cast<char>(pair >> 8)};
    const int32_t code = parse_decimal_field(field, 2);
    slots[pair] = has_table_slot(code) ? static_cast<uint8_t>(code) : NO_TABLE_SLOT;
  }
  return slots;
}

constinit const std::array<uint8_t, 65536> CODE_FIELD_SLOTS = code_field_slots();

DecodedEntry decode_ledger_record(const LedgerRecord& record) {
  DecodedEntry entry;
  entry.category = static_cast<int16_t>(parse_decimal_field(record.category_code, 2));
  entry.subcategory = static_cast<int16_t>(parse_decimal_field(record.subcategory_code, 2));
  entry.amount = parse_decimal_field(record.amount, sizeof record.amount);
  return entry;
}

int32_t decode_combined_code(const LedgerRecord& record) {
  // The two code fields stand side by side at offsets 4..7.
  return parse_decimal_field(reinterpret_cast<const char*>(&record) + 4, 4);
}

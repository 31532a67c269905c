// Any bytes as a month file: the reader hands out whole 40-byte entries
// only, decoding never leaves the ranges of its fields, and the fast
// decodings and the yearly reading's sums give exactly what the general
// parser gives.
#include <cstring>
#include <vector>

#include "fuzz/fuzz_scratch.h"
#include "ledger/month_file.h"

namespace {

bool fits_digits(int32_t value, int digits) {
  int32_t limit = 1;
  for (int i = 0; i < digits; ++i) limit *= 10;
  return value > -limit && value < limit;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace fuzz_scratch;
  write_scratch_file("LEDGRIX.048", data, size);
  static std::string name = scratch_directory() + "/LEDGRIX.048";

  MonthFileReader reader;
  FUZZ_CHECK(reader.open(name.c_str()));
  std::size_t entries = 0;
  while (const LedgerRecord* record = reader.next()) {
    FUZZ_CHECK(std::memcmp(record, data + entries * LEDGER_RECORD_BYTES, LEDGER_RECORD_BYTES) == 0);
    ++entries;
    const DecodedEntry entry = decode_ledger_record(*record);
    // Two characters hold at most one sign and two digits, nine at most
    // nine digits: no field can reach beyond what its width holds.
    FUZZ_CHECK(fits_digits(entry.category, 2));
    FUZZ_CHECK(fits_digits(entry.subcategory, 2));
    FUZZ_CHECK(fits_digits(entry.amount, 9));
    const int32_t code = decode_combined_code(*record);
    FUZZ_CHECK(fits_digits(code, 4));

    const DecodedEntry fast = decode_ledger_record_fast(*record);
    FUZZ_CHECK(fast.category == entry.category);
    FUZZ_CHECK(fast.subcategory == entry.subcategory);
    FUZZ_CHECK(fast.amount == entry.amount);
    FUZZ_CHECK(decode_combined_code_fast(*record) == code);
    FUZZ_CHECK(decode_amount_fast(*record) == entry.amount);
    const auto slot = [](int value) { return has_table_slot(value) ? value : int{NO_TABLE_SLOT}; };
    FUZZ_CHECK(code_field_slot(record->category_code) == slot(entry.category));
    FUZZ_CHECK(code_field_slot(record->subcategory_code) == slot(entry.subcategory));
    if (codes_are_digits(*record)) FUZZ_CHECK(code == entry.category * 100 + entry.subcategory);
  }
  reader.close();
  FUZZ_CHECK(entries == size / LEDGER_RECORD_BYTES);

  // The amounts decoded many at a time, from the input's first and second
  // entry on, so that each entry is paired with both neighbours.
  static std::vector<LedgerRecord> records;
  static std::vector<int32_t> amounts;
  records.resize(entries);
  if (entries > 0) std::memcpy(records.data(), data, entries * LEDGER_RECORD_BYTES);
  for (std::size_t start = 0; start < 2 && start < entries; ++start) {
    amounts.resize(entries - start);
    decode_amounts(records.data() + start, amounts.size(), amounts.data());
    for (std::size_t i = 0; i < amounts.size(); ++i) {
      FUZZ_CHECK(amounts[i] == decode_ledger_record(records[start + i]).amount);
    }
  }

  // The yearly reading's sums, four entries at a time where the machine
  // can and through decode_amounts, from the input's first four entries on
  // so that each entry takes every place of a block, against the general
  // parser entry by entry.
  static EntrySums sums;
  for (std::size_t start = 0; start < 4 && start < entries; ++start) {
    CodeSlotSums expected{};
    for (std::size_t i = start; i < entries; ++i) {
      const DecodedEntry entry = decode_ledger_record(records[i]);
      const auto slot = [](int value) {
        return static_cast<std::size_t>(has_table_slot(value) ? value : NO_TABLE_SLOT);
      };
      expected[slot(entry.category)][slot(entry.subcategory)] += entry.amount;
    }
    sums = EntrySums{};
    if (add_entry_amounts_by_fours(records.data() + start, entries - start, sums)) {
      FUZZ_CHECK(join_entry_sums(sums) == expected);
    }
    sums = EntrySums{};
    add_entry_amounts_by_decode_amounts(records.data() + start, entries - start, sums);
    FUZZ_CHECK(join_entry_sums(sums) == expected);
  }

  // The same conversion over the whole input, which may hold any number of
  // digits: it saturates instead of overflowing.
  parse_decimal_field(reinterpret_cast<const char*>(data), size);
  drop_output();
  return 0;
}

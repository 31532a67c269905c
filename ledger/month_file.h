// One month of the ledger: the file that holds it (named by month and the
// last digit of the year) and its fixed 40-byte entries.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/ledger_types.h"
#include "files/input_file.h"
#include "host/host.h"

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

// A month file's name holds only the last digit of its year, and the host
// ledger program reuses a name ten years on: each name stands for one month
// of the 120 that end at today's month. A month outside them, above all a
// month after today, has no data; the file of its name holds another
// year's entries.
inline constexpr int NAMED_MONTHS = 120;

// Months as serial numbers: year since 1900 * 12 + month - 1.
constexpr int month_serial(int year_since_1900, int month) { return year_since_1900 * 12 + month - 1; }
constexpr int month_serial(HostDate month) { return month_serial(month.year_since_1900, month.month); }

// True when the month is one of the NAMED_MONTHS months that end at `today`.
constexpr bool month_is_named(int year_since_1900, int month, HostDate today) {
  const int serial = month_serial(year_since_1900, month);
  const int last = month_serial(today);
  return serial <= last && serial > last - NAMED_MONTHS;
}

// The extension of a month's file: month as "01".."12" with the first digit
// only 0 or 1, then (year mod 10). Writes three characters and a NUL.
void month_file_extension(int year_since_1900, int month, char (&out)[4]);

// prefix ("<DataDir>LEDGRIX.") followed by the extension of (year, month),
// into out. False when the name does not fit; out then holds "".
bool form_month_file_name(char* out, std::size_t out_size, const char* prefix, int year_since_1900, int month);

// Decimal text as the host ledger writes it: leading spaces and tabs, one
// optional sign, then digits up to the first non-digit, within `length`
// bytes; no digits give 0. Values beyond the 32-bit range saturate.
constexpr int32_t parse_decimal_field(const char* text, std::size_t length) {
  std::size_t i = 0;
  while (i < length && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < length && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  int64_t value = 0;
  for (; i < length && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > INT32_MAX) value = int64_t{INT32_MAX} + 1;  // saturate, keep room for INT32_MIN
  }
  if (negative) return static_cast<int32_t>(-value);
  return value > INT32_MAX ? INT32_MAX : static_cast<int32_t>(value);
}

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
// the codes, the amount right-aligned behind spaces and an optional minus)
// are read eight bytes at a time without a branch on their contents;
// anything else goes to the general parser above. Both give the same
// result for every record (the fuzz target of the month files compares
// them).
inline DecodedEntry decode_ledger_record_fast(const LedgerRecord& record);
inline int32_t decode_combined_code_fast(const LedgerRecord& record);
inline int32_t decode_amount_fast(const LedgerRecord& record);

// The amounts of `count` entries, one after another from `records`, as
// decode_amount_fast gives them, into `amounts`. Where the machine has
// vector instructions, two entries are decoded at a time.
void decode_amounts(const LedgerRecord* records, std::size_t count, int32_t* amounts);

// True when the entry's four code bytes are digits, as the host ledger
// writes them: the combined code is then the two fields side by side, and
// its category the category field's two digits.
inline bool codes_are_digits(const LedgerRecord& record);

// --- sifting entries by their code bytes ---------------------------------------

// The four code bytes (4..7) of an entry as one word, as they lie in
// memory.
inline uint32_t code_word(const LedgerRecord& record) {
  uint32_t word;
  std::memcpy(&word, record.category_code, sizeof word);
  return word;
}

// What a sift lets through: entries whose code word, masked, is one of two
// words (the same word twice for one), and every entry whose code bytes are
// not four digits, since only the general parser can say what those name.
// The caller then judges each entry let through.
struct CodeSieve {
  uint32_t mask;
  uint32_t first;
  uint32_t second;
};

// The entries a sift looks at in one go.
inline constexpr std::size_t SIFT_BLOCK = 64;

// Which of the `count` entries at `records` (at most SIFT_BLOCK; any more
// are not looked at) the sieve lets through: bit k for entry k. Eight
// entries at a time with vector operations where the compiler has them:
// most entries of a month are of other codes.
uint64_t sift_block(const CodeSieve& sieve, const LedgerRecord* records, std::size_t count);

// visit(i) for each of the `count` entries at `records` that the sieve lets
// through, in their order. A block's entries are sifted without a branch on
// any of them, so that an entry let through costs no mispredicted exit
// from the sift.
template <class Visit>
void for_each_let_through(const CodeSieve& sieve, const LedgerRecord* records, std::size_t count, Visit visit) {
  for (std::size_t base = 0; base < count; base += SIFT_BLOCK) {
    const std::size_t n = count - base < SIFT_BLOCK ? count - base : SIFT_BLOCK;
    for (uint64_t through = sift_block(sieve, records + base, n); through != 0; through &= through - 1) {
      visit(base + static_cast<std::size_t>(std::countr_zero(through)));
    }
  }
}

// The row of the tables a code field names, for the yearly reading: the
// field's value by parse_decimal_field when that is 0..20, NO_TABLE_SLOT
// for anything else. One lookup by the field's two bytes, with no check to
// branch on, since the table was filled by the general parser itself.
inline constexpr uint8_t NO_TABLE_SLOT = CATEGORY_SLOTS;
extern const std::array<uint8_t, 65536> CODE_FIELD_SLOTS;
inline uint8_t code_field_slot(const char (&field)[2]) {
  return CODE_FIELD_SLOTS[static_cast<uint8_t>(field[0]) | static_cast<unsigned>(static_cast<uint8_t>(field[1])) << 8];
}

// --- the yearly reading's sums ------------------------------------------------

// Amounts summed by the rows their entries' code fields name
// (code_field_slot): category slot, then sub-category slot.
using CodeSlotSums = std::array<std::array<int64_t, NO_TABLE_SLOT + 1>, NO_TABLE_SLOT + 1>;

// The same sums kept in ENTRY_SUM_PARTS tables, an entry going into the
// one of its place among four: entries of one code in a row (a day's
// shopping) then add into different sums and none waits for the addition
// before it. join_entry_sums makes one table of them.
inline constexpr std::size_t ENTRY_SUM_PARTS = 4;
struct EntrySums {
  std::array<CodeSlotSums, ENTRY_SUM_PARTS> parts{};
};
CodeSlotSums join_entry_sums(const EntrySums& sums);

// The amounts of `count` entries from `records` on, as decode_amount_fast
// gives them, each added into `sums` at its code fields' rows: every entry
// is added somewhere. The caller keeps the sums inside 64 bits: fewer than
// 2^32 amounts of less than 2^31 since the sums were zero.
//
// Where the machine has AVX2 (asked once, when the program starts), four
// entries at a time whose fields are in the host ledger's form (see
// decode_ledger_record_fast) are decoded together and four entries in any
// other form one by one; everywhere else the amounts go through
// decode_amounts.
void add_entry_amounts(const LedgerRecord* records, std::size_t count, EntrySums& sums);

// The two ways of add_entry_amounts, each on its own, for the tests and the
// fuzz target. The four-entry blocks return false, with nothing added, on
// a machine without them.
bool add_entry_amounts_by_fours(const LedgerRecord* records, std::size_t count, EntrySums& sums);
void add_entry_amounts_by_decode_amounts(const LedgerRecord* records, std::size_t count, EntrySums& sums);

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
  // Up to `wanted` next entries copied to `out`, straight from the file
  // where the read buffer holds none of them (see InputFile::read): their
  // number, fewer only at the end. `out` has room for `wanted` entries; a
  // trailing fragment may be left there after the last one.
  std::size_t read_entries(LedgerRecord* out, std::size_t wanted) {
    if (wanted > records_left_) wanted = records_left_;
    const std::size_t whole = file_.read(out, wanted * LEDGER_RECORD_BYTES) / LEDGER_RECORD_BYTES;
    records_left_ -= static_cast<uint32_t>(whole);
    return whole;
  }
  // The number of entries next_entries would still hand out, up to the
  // same limit: counted from the file's size where that says it, without
  // reading them, else read and counted. The reader is at the end then.
  std::size_t count_rest() {
    std::size_t bytes = 0;
    if (file_.skip_rest(bytes)) {
      const std::size_t whole = bytes / LEDGER_RECORD_BYTES;
      const std::size_t counted = whole < records_left_ ? whole : records_left_;
      records_left_ -= static_cast<uint32_t>(counted);
      return counted;
    }
    std::size_t counted = 0;
    const LedgerRecord* records = nullptr;
    while (const std::size_t count = next_entries(records)) counted += count;
    return counted;
  }
  void close() { file_.close(); }

 private:
  InputFile file_;
  uint32_t records_left_ = MONTH_FILE_MAX_RECORDS;
};

// Every reader of a month's entries opens its file here, so that all of
// them take a file only for the month it stands for: the name of
// (year_since_1900, month) into `name` and its file into `reader`. False,
// with nothing open, when the file does not open, when the name does not
// fit (`name` is then ""), or when the month lies outside the ten years
// that end at host_today()'s month, which is then a month without data as
// if its file did not exist (`name` holds the name all the same).
bool open_month_file(MonthFileReader& reader, PathBuffer& name, const char* prefix, int year_since_1900, int month);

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
// the value). No byte's arithmetic below reaches its neighbour.
inline constexpr uint64_t digit_values(uint64_t word) { return word ^ (ONES * '0'); }

// Eight digit values, the first byte the most significant digit.
inline constexpr uint32_t eight_digit_number(uint64_t values) {
  values = (values * (10 * 256 + 1)) >> 8;
  values = ((values & 0x00FF00FF00FF00FFu) * (100 * 65536 + 1)) >> 16;
  return static_cast<uint32_t>(((values & 0x0000FFFF0000FFFFu) * ((uint64_t{10000} << 32) + 1)) >> 32);
}

// 0x80 in each byte whose digit value is 10 or more, that is, no digit:
// the value's own high bit, or a carry into it that stays inside the byte.
inline constexpr uint64_t non_digit_marks(uint64_t values) {
  return (((values & (ONES * 0x7F)) + ONES * (0x80 - 10)) | values) & (ONES * 0x80);
}

// The four code bytes 4..7 of the entry, as one word (in 32 bits, so that
// the masks fit the instructions), minus '0' in every byte.
inline uint32_t code_values(const LedgerRecord& record) {
  return load4(reinterpret_cast<const char*>(&record) + 4) ^ 0x30303030u;
}
inline bool all_digits(uint32_t code_values) { return static_cast<uint32_t>(non_digit_marks(code_values)) == 0; }

// Both codes when all four bytes 4..7 are digits.
inline bool codes(const LedgerRecord& record, int& category, int& subcategory) {
  const uint32_t values = code_values(record);
  if (!all_digits(values)) return false;
  category = static_cast<int>((values & 0xFF) * 10 + ((values >> 8) & 0xFF));
  subcategory = static_cast<int>(((values >> 16) & 0xFF) * 10 + (values >> 24));
  return true;
}

// The amount when its nine bytes are a space, then spaces, at most one
// minus, and at least one digit up to the end of the field: the form the
// host ledger writes for every amount from -9,999,999 to 99,999,999.
// Amounts of the month's entries come in any order of signs and lengths,
// so the form is checked with masks and one branch that is almost never
// taken.
inline bool amount(const char (&field)[9], int32_t& out) {
  const uint64_t word = load8(field + 1);
  const uint64_t values = digit_values(word);
  const uint64_t others = non_digit_marks(values);
  // 0xFF in each byte that is no digit. In the form above these are the
  // word's low bytes, every one a space but the last, which may be the
  // minus.
  const uint64_t prefix = (others >> 7) * 0xFF;
  const uint64_t before_last = prefix >> 8;
  const uint64_t last = prefix ^ before_last;
  const uint64_t unlike_spaces = (word ^ (ONES * ' ')) & prefix;
  const bool negative = unlike_spaces == (last & (ONES * ('-' ^ ' ')));
  const bool in_form =
      (prefix != 0) & ((prefix & (prefix + 1)) == 0) & (field[0] == ' ') & ((unlike_spaces == 0) | negative);
  if (!in_form) return false;
  // The bytes before the digits count as leading zeros.
  const uint32_t number = eight_digit_number(values & ~prefix);
  const uint32_t sign = 0u - static_cast<uint32_t>(negative);
  out = static_cast<int32_t>((number ^ sign) - sign);
  return true;
}

}  // namespace record_swar

inline bool codes_are_digits(const LedgerRecord& record) {
  return record_swar::all_digits(record_swar::code_values(record));
}

inline int32_t decode_amount_fast(const LedgerRecord& record) {
  if constexpr (std::endian::native == std::endian::little) {
    int32_t amount = 0;
    if (record_swar::amount(record.amount, amount)) return amount;
  }
  return parse_decimal_field(record.amount, sizeof record.amount);
}

inline DecodedEntry decode_ledger_record_fast(const LedgerRecord& record) {
  if constexpr (std::endian::native == std::endian::little) {
    int category = 0;
    int subcategory = 0;
    if (record_swar::codes(record, category, subcategory)) {
      return DecodedEntry{static_cast<int16_t>(category), static_cast<int16_t>(subcategory),
                          decode_amount_fast(record)};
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

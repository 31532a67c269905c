// Names and entries of the month files.
#include "ledger/month_file.h"

#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

bool form_month_file_name(char* out, std::size_t out_size, const char* prefix, int year_since_1900, int month) {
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

bool open_month_file(MonthFileReader& reader, PathBuffer& name, const char* prefix, int year_since_1900, int month) {
  if (!form_month_file_name(name.data(), name.size(), prefix, year_since_1900, month)) return false;
  if (!month_is_named(year_since_1900, month, host_today())) return false;
  return reader.open(name.data());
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

#if defined(__SSE2__)
namespace {

// The eight bytes after an amount's first one (the word record_swar::amount
// reads), of two entries side by side: each entry in one 64-bit half, its
// first byte the half's lowest.
__m128i amount_words(const LedgerRecord& first, const LedgerRecord& second) {
  const __m128i a = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(first.amount + 1));
  const __m128i b = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(second.amount + 1));
  return _mm_unpacklo_epi64(a, b);
}

// Two amounts in the host ledger's form, as record_swar::amount reads one:
// a space, spaces, at most one minus, then digits to the end of the field.
// False when either is in another form.
bool two_amounts(const LedgerRecord& first, const LedgerRecord& second, int32_t* out) {
  const __m128i words = amount_words(first, second);
  const __m128i values = _mm_xor_si128(words, _mm_set1_epi8('0'));
  const __m128i digits = _mm_cmpeq_epi8(_mm_min_epu8(values, _mm_set1_epi8(9)), values);
  // Within each half, byte i learns whether byte i + 1 is a digit; the last
  // byte of a half has no next one.
  const __m128i next_is_digit = _mm_srli_epi64(digits, 8);
  // Digits run to the end of the field: the only digit not followed by
  // another is the last byte, and that is one.
  const __m128i run_ends = _mm_andnot_si128(next_is_digit, digits);
  const __m128i one_run = _mm_cmpeq_epi8(run_ends, _mm_set1_epi64x(static_cast<long long>(0xFF00000000000000u)));
  // Every other byte is a space, or the minus right before the digits.
  const __m128i minus = _mm_cmpeq_epi8(words, _mm_set1_epi8('-'));
  const __m128i known = _mm_or_si128(_mm_or_si128(digits, _mm_cmpeq_epi8(words, _mm_set1_epi8(' '))),
                                     _mm_and_si128(minus, next_is_digit));
  const bool blank_first = ((first.amount[0] ^ ' ') | (second.amount[0] ^ ' ')) == 0;
  if (!blank_first || _mm_movemask_epi8(_mm_and_si128(one_run, known)) != 0xFFFF) return false;

  // The digits' values, the bytes before them as leading zeros, then two
  // digits per 16 bits, four per 32 and eight per 64; the first byte is the
  // most significant digit.
  const __m128i ones = _mm_and_si128(values, digits);
  const __m128i pairs = _mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(ones, _mm_set1_epi16(0xFF)), _mm_set1_epi16(10)),
                                      _mm_srli_epi16(ones, 8));
  const __m128i quads = _mm_madd_epi16(pairs, _mm_set1_epi32(100 | 1 << 16));
  const __m128i eights = _mm_add_epi64(_mm_mul_epu32(quads, _mm_set1_epi32(10000)), _mm_srli_epi64(quads, 32));
  // All ones in the low 32 bits of a half with a minus (the sum of its
  // bytes is then 255), then the two's complement there.
  const __m128i negative = _mm_cmpgt_epi32(_mm_sad_epu8(minus, _mm_setzero_si128()), _mm_setzero_si128());
  const __m128i signed_numbers = _mm_sub_epi32(_mm_xor_si128(eights, negative), negative);
  // Both results side by side in the low 64 bits.
  _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi32(signed_numbers, 0x08));
  return true;
}

}  // namespace
#endif

void decode_amounts(const LedgerRecord* records, std::size_t count, int32_t* amounts) {
  std::size_t i = 0;
#if defined(__SSE2__)
  for (; i + 2 <= count; i += 2) {
    if (!two_amounts(records[i], records[i + 1], amounts + i)) {
      amounts[i] = decode_amount_fast(records[i]);
      amounts[i + 1] = decode_amount_fast(records[i + 1]);
    }
  }
#endif
  for (; i < count; ++i) amounts[i] = decode_amount_fast(records[i]);
}

void add_entry_amounts(const LedgerRecord* records, std::size_t count, CodeSlotSums& sums) {
  // The amounts are decoded many at a time, then summed.
  std::array<int32_t, 1024> amounts;
  for (std::size_t done = 0; done < count;) {
    const std::size_t part = count - done < amounts.size() ? count - done : amounts.size();
    const LedgerRecord* const part_records = records + done;
    decode_amounts(part_records, part, amounts.data());
    for (std::size_t i = 0; i < part; ++i) {
      const LedgerRecord& record = part_records[i];
      sums[code_field_slot(record.category_code)][code_field_slot(record.subcategory_code)] += amounts[i];
    }
    done += part;
  }
}

namespace {

bool lets_through(const CodeSieve& sieve, const LedgerRecord& record) {
  const uint32_t word = code_word(record) & sieve.mask;
  return !codes_are_digits(record) || word == sieve.first || word == sieve.second;
}

#if defined(__has_builtin)
#if __has_builtin(__builtin_shufflevector)
#define LEDGRIX_VECTOR_SIFT 1
#endif
#endif

#ifdef LEDGRIX_VECTOR_SIFT
using Words = uint32_t __attribute__((vector_size(16)));

// The code word of the entry in lane 0: sixteen bytes from its code bytes
// on, all inside the entry.
Words code_lane(const LedgerRecord& record) {
  static_assert(offsetof(LedgerRecord, category_code) + sizeof(Words) <= sizeof(LedgerRecord));
  Words words;
  std::memcpy(&words, record.category_code, sizeof words);
  return words;
}

Words four_code_words(const LedgerRecord* first) {
  const Words low = __builtin_shufflevector(code_lane(first[0]), code_lane(first[1]), 0, 4, 0, 4);
  const Words high = __builtin_shufflevector(code_lane(first[2]), code_lane(first[3]), 0, 4, 0, 4);
  return __builtin_shufflevector(low, high, 0, 1, 4, 5);
}

// Lanes not zero where a word is not four digits (the digit test of
// record_swar, lane by lane) or is one the sieve looks for.
Words let_through(Words words, Words mask, Words first, Words second) {
  const Words values = words ^ 0x30303030u;
  const Words non_digits = (((values & 0x7F7F7F7Fu) + 0x76767676u) | values) & 0x80808080u;
  const Words masked = words & mask;
  return non_digits | reinterpret_cast<Words>(masked == first) | reinterpret_cast<Words>(masked == second);
}

// False when the sieve lets none of the eight entries from `first` on
// through.
bool eight_let_through(const LedgerRecord* first, Words mask, Words a, Words b) {
  const Words lanes =
      let_through(four_code_words(first), mask, a, b) | let_through(four_code_words(first + 4), mask, a, b);
  uint64_t halves[2];
  std::memcpy(halves, &lanes, sizeof halves);
  return (halves[0] | halves[1]) != 0;
}
#endif

}  // namespace

std::size_t sift_entries(const CodeSieve& sieve, const LedgerRecord* records, std::size_t from, std::size_t count) {
  std::size_t i = from;
#ifdef LEDGRIX_VECTOR_SIFT
  const Words mask = {sieve.mask, sieve.mask, sieve.mask, sieve.mask};
  const Words first = {sieve.first, sieve.first, sieve.first, sieve.first};
  const Words second = {sieve.second, sieve.second, sieve.second, sieve.second};
  while (i < count) {
    while (count - i >= 8 && !eight_let_through(records + i, mask, first, second)) i += 8;
    const std::size_t stop = count - i >= 8 ? i + 8 : count;
    for (; i < stop; ++i) {
      if (lets_through(sieve, records[i])) return i;
    }
  }
  return count;
#else
  for (; i < count; ++i) {
    if (lets_through(sieve, records[i])) return i;
  }
  return count;
#endif
}

// Names and entries of the month files.
#include "ledger/month_file.h"

#include <cstddef>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "ledger/processor.h"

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

namespace {

constexpr std::size_t SLOT_ROW = NO_TABLE_SLOT + 1;

#if defined(__x86_64__) && defined(__GNUC__)
#define LEDGRIX_AVX2_BLOCKS 1
#define LEDGRIX_AVX2 __attribute__((target("avx2")))

// One entry into one table of the sums, the general way.
inline void add_entry(const LedgerRecord& record, CodeSlotSums& sums) {
  sums[code_field_slot(record.category_code)][code_field_slot(record.subcategory_code)] += decode_amount_fast(record);
}

// Asked once: a plain test before each run of blocks.
const bool MACHINE_HAS_AVX2 = machine_has_avx2();

// Bytes 1..16 of two entries, the first in the low half: the code fields at
// 3..6, amount[0] at 7, amount[1..8] at 8..15, all inside the entry.
LEDGRIX_AVX2 inline __m256i entry_bytes(const LedgerRecord& low, const LedgerRecord& high) {
  const auto at = [](const LedgerRecord& record) {
    return reinterpret_cast<const __m128i*>(reinterpret_cast<const char*>(&record) + 1);
  };
  return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(at(low))), _mm_loadu_si128(at(high)), 1);
}

// The blocks' constants, four 64-bit lanes each.
struct alignas(32) Lanes {
  uint64_t lane[4];
};
constexpr Lanes every_lane(uint64_t word) { return Lanes{{word, word, word, word}}; }
constexpr Lanes every_byte(uint8_t byte) { return every_lane(record_swar::ONES * byte); }
constexpr Lanes every_word(uint16_t word) { return every_lane(uint64_t{0x0001'0001'0001'0001u} * word); }

constexpr Lanes DIGITS_LOWEST = every_byte(0x80 - '0');  // '0'..'9' become -128..-119
constexpr Lanes BELOW_DIGITS = every_byte(0x80 + 10);    // -118
constexpr Lanes SPACES = every_byte(' ');
constexpr Lanes MINUS = every_byte('-');
constexpr Lanes ZERO_DIGITS = every_byte('0');
// Bytes 1..8 of two entries (one 128-bit half) to, in each lane, the
// category field, amount[0], 0, the sub-category field, 0, 0.
constexpr Lanes CODE_PLACES = {
    {0x8080'0605'8007'0403u, 0x8080'0E0D'800F'0C0Bu, 0x8080'0605'8007'0403u, 0x8080'0E0D'800F'0C0Bu}};
constexpr Lanes CODE_ZEROS = every_lane(0x0000'3030'0020'3030u);   // the digits' values, 0 for a space
constexpr Lanes CODE_LIMITS = every_lane(0x0000'0909'0000'0909u);  // the largest values in the form
constexpr Lanes TEN_ONE = every_word(1 << 8 | 10);
constexpr Lanes HUNDRED_ONE = every_lane(0x0001'0064'0001'0064u);
constexpr Lanes LAST_SLOT = every_word(NO_TABLE_SLOT);
// Per 128 bits: the high and low quads of two amounts, then the category
// and sub-category slots of both, each with its weight.
constexpr Lanes AMOUNTS_AND_ROWS = {{0x0001'2710'0001'2710u, 0x0001'0000'0001'0000u | SLOT_ROW << 32 | SLOT_ROW,
                                     0x0001'2710'0001'2710u, 0x0001'0000'0001'0000u | SLOT_ROW << 32 | SLOT_ROW}};

// Each constant as a value the compiler does not know: knowing it, GCC
// builds it anew from an immediate inside the loop (three instructions)
// once it runs short of registers, where keeping it or reading it costs
// one at most.
LEDGRIX_AVX2 inline __m256i opaque(const Lanes& lanes) {
  __m256i value = _mm256_load_si256(reinterpret_cast<const __m256i*>(lanes.lane));
  asm("" : "+x"(value));
  return value;
}

struct BlockConstants {
  __m256i digits_lowest, below_digits, spaces, minus, zero_digits;
  __m256i code_places, code_zeros, code_limits, ten_one, hundred_one, last_slot, amounts_and_rows;
};

LEDGRIX_AVX2 inline BlockConstants block_constants() {
  return BlockConstants{opaque(DIGITS_LOWEST), opaque(BELOW_DIGITS), opaque(SPACES),     opaque(MINUS),
                        opaque(ZERO_DIGITS),   opaque(CODE_PLACES),  opaque(CODE_ZEROS), opaque(CODE_LIMITS),
                        opaque(TEN_ONE),       opaque(HUNDRED_ONE),  opaque(LAST_SLOT),  opaque(AMOUNTS_AND_ROWS)};
}

// Four entries from `block` on, each in one 64-bit lane, as record_swar
// reads one: false when any of them is not in the host ledger's form.
// Otherwise `out` holds their amounts and their rows in the sums (category
// slot * SLOT_ROW + sub-category slot): entries 0 and 1 at 0..1 and 2..3,
// entries 2 and 3 at 4..5 and 6..7.
LEDGRIX_AVX2 inline bool four_entries(const BlockConstants& k, const LedgerRecord* block, int32_t (&out)[8]) {
  const __m256i even = entry_bytes(block[0], block[2]);
  const __m256i odd = entry_bytes(block[1], block[3]);
  // Bytes 1..8 and bytes 9..16 (amount[1..8], the first byte the lowest)
  // of entries 0, 1, 2, 3.
  const __m256i heads = _mm256_unpacklo_epi64(even, odd);
  const __m256i amounts = _mm256_unpackhi_epi64(even, odd);

  // In amount[1..8]: digits from the first one to the end of the field,
  // below them only spaces and at most one minus right below the first
  // digit; no digits at all, nine spaces, read as 0 all the same. Among
  // the non-digits of a lane, 0 - digit is 0 only where the digits are the
  // lane's high bytes, and a byte's xor with a space only for a space.
  const __m256i digit = _mm256_cmpgt_epi8(k.below_digits, _mm256_add_epi8(amounts, k.digits_lowest));
  const __m256i minus = _mm256_cmpeq_epi8(amounts, k.minus);
  const __m256i sign = _mm256_and_si256(minus, _mm256_srli_epi64(digit, 8));
  const __m256i misplaced = _mm256_or_si256(_mm256_sub_epi64(_mm256_setzero_si256(), digit),
                                            _mm256_andnot_si256(sign, _mm256_xor_si256(amounts, k.spaces)));
  // The code fields' bytes as digit values and amount[0] as 0 for a space,
  // each at most its limit.
  const __m256i codes = _mm256_xor_si256(_mm256_shuffle_epi8(heads, k.code_places), k.code_zeros);
  const __m256i faults = _mm256_or_si256(_mm256_andnot_si256(digit, misplaced), _mm256_subs_epu8(codes, k.code_limits));
  if (!_mm256_testz_si256(faults, faults)) return false;

  // Spaces and the minus count as leading zeros; then two digits per 16
  // bits, four per 32, the first byte the most significant digit, and the
  // sign on both quads of the lane.
  const __m256i digits = _mm256_subs_epu8(amounts, k.zero_digits);
  const __m256i quads = _mm256_madd_epi16(_mm256_maddubs_epi16(digits, k.ten_one), k.hundred_one);
  const __m256i positive = _mm256_cmpeq_epi64(minus, _mm256_setzero_si256());
  const __m256i signed_quads = _mm256_sub_epi32(positive, _mm256_xor_si256(quads, positive));
  // Each code field's value (two digits) in 32 bits, held to
  // NO_TABLE_SLOT, the slot of every value beyond the tables.
  const __m256i slots = _mm256_min_epi16(_mm256_maddubs_epi16(codes, k.ten_one), k.last_slot);
  // Per 128 bits: the four quads of two entries, then their four slots, in
  // 16 bits each; then the amounts and the rows in 32 bits.
  const __m256i packed = _mm256_packs_epi32(signed_quads, slots);
  _mm256_store_si256(reinterpret_cast<__m256i*>(out), _mm256_madd_epi16(packed, k.amounts_and_rows));
  return true;
}

// The amounts and the rows of the general parser, where four_entries
// leaves them.
void four_entries_one_by_one(const LedgerRecord* block, int32_t (&out)[8]) {
  constexpr int AMOUNT_AT[4] = {0, 1, 4, 5};
  for (int i = 0; i < 4; ++i) {
    const LedgerRecord& record = block[i];
    out[AMOUNT_AT[i]] = decode_amount_fast(record);
    out[AMOUNT_AT[i] + 2] = code_field_slot(record.category_code) * static_cast<int32_t>(SLOT_ROW) +
                            code_field_slot(record.subcategory_code);
  }
}

// A block's four amounts into the sums, each entry into the table of its
// place. Every row is below SLOT_ROW * SLOT_ROW: each slot was held to
// NO_TABLE_SLOT.
inline void add_block(const int32_t (&out)[8], EntrySums& sums) {
  sums.parts[0][0].data()[out[2]] += out[0];
  sums.parts[1][0].data()[out[3]] += out[1];
  sums.parts[2][0].data()[out[6]] += out[4];
  sums.parts[3][0].data()[out[7]] += out[5];
}

// A block's results are added BLOCKS_BEHIND blocks later, from a ring of
// them. Read right after the vector store that wrote them they wait for
// that store to finish (measured: a third slower), and the decoding and
// the additions then take turns instead of running side by side.
constexpr std::size_t RING_BLOCKS = 16;
constexpr std::size_t BLOCKS_BEHIND = 12;

LEDGRIX_AVX2 void add_by_fours(const LedgerRecord* records, std::size_t blocks, EntrySums& sums) {
  const BlockConstants k = block_constants();
  alignas(32) int32_t ring[RING_BLOCKS][8];
  for (std::size_t b = 0; b < blocks; ++b) {
    const LedgerRecord* const block = records + 4 * b;
    int32_t(&out)[8] = ring[b % RING_BLOCKS];
    if (!four_entries(k, block, out)) four_entries_one_by_one(block, out);
    if (b >= BLOCKS_BEHIND) add_block(ring[(b - BLOCKS_BEHIND) % RING_BLOCKS], sums);
  }
  for (std::size_t b = blocks > BLOCKS_BEHIND ? blocks - BLOCKS_BEHIND : 0; b < blocks; ++b) {
    add_block(ring[b % RING_BLOCKS], sums);
  }
}
#endif

}  // namespace

CodeSlotSums join_entry_sums(const EntrySums& sums) {
  CodeSlotSums joined = sums.parts[0];
  for (std::size_t part = 1; part < ENTRY_SUM_PARTS; ++part) {
    for (std::size_t row = 0; row < SLOT_ROW; ++row) {
      for (std::size_t column = 0; column < SLOT_ROW; ++column) joined[row][column] += sums.parts[part][row][column];
    }
  }
  return joined;
}

bool add_entry_amounts_by_fours(const LedgerRecord* records, std::size_t count, EntrySums& sums) {
#ifdef LEDGRIX_AVX2_BLOCKS
  if (!MACHINE_HAS_AVX2) return false;
  add_by_fours(records, count / 4, sums);
  for (std::size_t i = count / 4 * 4; i < count; ++i) add_entry(records[i], sums.parts[i % 4]);
  return true;
#else
  (void)records;
  (void)count;
  (void)sums;
  return false;
#endif
}

void add_entry_amounts_by_decode_amounts(const LedgerRecord* records, std::size_t count, EntrySums& sums) {
  // The amounts are decoded many at a time, then summed.
  std::array<int32_t, 1024> amounts;
  for (std::size_t done = 0; done < count;) {
    const std::size_t part = count - done < amounts.size() ? count - done : amounts.size();
    const LedgerRecord* const part_records = records + done;
    decode_amounts(part_records, part, amounts.data());
    for (std::size_t i = 0; i < part; ++i) {
      const LedgerRecord& record = part_records[i];
      sums.parts[i % ENTRY_SUM_PARTS][code_field_slot(record.category_code)]
                [code_field_slot(record.subcategory_code)] += amounts[i];
    }
    done += part;
  }
}

void add_entry_amounts(const LedgerRecord* records, std::size_t count, EntrySums& sums) {
  if (!add_entry_amounts_by_fours(records, count, sums)) add_entry_amounts_by_decode_amounts(records, count, sums);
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

// Bit k set where the sieve lets entry k of the eight from `first` on
// through.
uint64_t eight_let_through(const LedgerRecord* first, Words mask, Words a, Words b) {
  const Words low = let_through(four_code_words(first), mask, a, b);
  const Words high = let_through(four_code_words(first + 4), mask, a, b);
  const Words bits = (reinterpret_cast<Words>(low != 0) & Words{1, 2, 4, 8}) |
                     (reinterpret_cast<Words>(high != 0) & Words{16, 32, 64, 128});
  return bits[0] | bits[1] | bits[2] | bits[3];
}
#endif

}  // namespace

uint64_t sift_block(const CodeSieve& sieve, const LedgerRecord* records, std::size_t count) {
  if (count > SIFT_BLOCK) count = SIFT_BLOCK;
  uint64_t through = 0;
  std::size_t i = 0;
#ifdef LEDGRIX_VECTOR_SIFT
  const Words mask = {sieve.mask, sieve.mask, sieve.mask, sieve.mask};
  const Words first = {sieve.first, sieve.first, sieve.first, sieve.first};
  const Words second = {sieve.second, sieve.second, sieve.second, sieve.second};
  for (; i + 8 <= count; i += 8) through |= eight_let_through(records + i, mask, first, second) << i;
#endif
  for (; i < count; ++i) through |= uint64_t{lets_through(sieve, records[i])} << i;
  return through;
}

// Folding Shift-JIS text for the search, and the quick byte test that keeps
// the scan of ten years of notes close to the speed of reading them.
#include "ledger/search_text.h"

#include <array>
#include <cstring>

#include "base/sjis.h"
#include "ledger/processor.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace {

constexpr uint8_t FIRST_HALF_WIDTH = 0xA1;
constexpr uint8_t LAST_HALF_WIDTH = 0xDF;
constexpr uint8_t VOICED_MARK = 0xDE;
constexpr uint8_t SEMI_VOICED_MARK = 0xDF;
constexpr int HALF_WIDTH_COUNT = LAST_HALF_WIDTH - FIRST_HALF_WIDTH + 1;

// Each half-width character 0xA1..0xDF as its full-width form: 。「」、・,
// the katakana and the long vowel mark, then the two voicing marks.
constexpr std::array<FoldedUnit, HALF_WIDTH_COUNT> FULL_WIDTH = {
    0x8142, 0x8175, 0x8176, 0x8141, 0x8145, 0x8392, 0x8340, 0x8342, 0x8344, 0x8346, 0x8348, 0x8383, 0x8385,
    0x8387, 0x8362, 0x815B, 0x8341, 0x8343, 0x8345, 0x8347, 0x8349, 0x834A, 0x834C, 0x834E, 0x8350, 0x8352,
    0x8354, 0x8356, 0x8358, 0x835A, 0x835C, 0x835E, 0x8360, 0x8363, 0x8365, 0x8367, 0x8369, 0x836A, 0x836B,
    0x836C, 0x836D, 0x836E, 0x8371, 0x8374, 0x8377, 0x837A, 0x837D, 0x837E, 0x8380, 0x8381, 0x8382, 0x8384,
    0x8386, 0x8388, 0x8389, 0x838A, 0x838B, 0x838C, 0x838D, 0x838F, 0x8393, 0x814A, 0x814B};
// The full-width voiced kana a half-width kana and ﾞ stand for (ｶﾞ ガ, ｳﾞ ヴ); 0 for none.
constexpr std::array<FoldedUnit, HALF_WIDTH_COUNT> VOICED = {
    0,      0,      0,      0,      0,      0,      0,      0,      0,      0,      0,      0,      0,
    0,      0,      0,      0,      0,      0x8394, 0,      0,      0x834B, 0x834D, 0x834F, 0x8351, 0x8353,
    0x8355, 0x8357, 0x8359, 0x835B, 0x835D, 0x835F, 0x8361, 0x8364, 0x8366, 0x8368, 0,      0,      0,
    0,      0,      0x836F, 0x8372, 0x8375, 0x8378, 0x837B, 0,      0,      0,      0,      0,      0,
    0,      0,      0,      0,      0,      0,      0,      0,      0,      0,      0};
// The same with ﾟ (ﾊﾟ パ).
constexpr std::array<FoldedUnit, HALF_WIDTH_COUNT> SEMI_VOICED = {
    0,      0,      0,      0,      0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0,      0,      0,      0,      0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x8370,
    0x8373, 0x8376, 0x8379, 0x837C, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

// Full-width digits and letters.
constexpr FoldedUnit FULL_DIGIT_ZERO = 0x824F;
constexpr FoldedUnit FULL_UPPER_A = 0x8260;
constexpr FoldedUnit FULL_LOWER_A = 0x8281;

FoldedUnit fold_double_byte(FoldedUnit code) {
  if (code >= FULL_DIGIT_ZERO && code < FULL_DIGIT_ZERO + 10)
    return static_cast<FoldedUnit>('0' + code - FULL_DIGIT_ZERO);
  if (code >= FULL_UPPER_A && code < FULL_UPPER_A + 26) return static_cast<FoldedUnit>('A' + code - FULL_UPPER_A);
  if (code >= FULL_LOWER_A && code < FULL_LOWER_A + 26) return static_cast<FoldedUnit>('A' + code - FULL_LOWER_A);
  return code;
}

// The character at text[i] folded; `used` its bytes (1 or 2).
FoldedUnit fold_one(const char* text, std::size_t length, std::size_t i, int& used) {
  const auto byte = static_cast<uint8_t>(text[i]);
  const uint8_t next = i + 1 < length ? static_cast<uint8_t>(text[i + 1]) : 0;
  used = 1;
  if (byte == 0) return ' ';
  if (byte >= 'a' && byte <= 'z') return static_cast<FoldedUnit>(byte - 'a' + 'A');
  if (byte >= FIRST_HALF_WIDTH && byte <= LAST_HALF_WIDTH) {
    const int k = byte - FIRST_HALF_WIDTH;
    if (i + 1 < length && next == VOICED_MARK && VOICED[k] != 0) {
      used = 2;
      return VOICED[k];
    }
    if (i + 1 < length && next == SEMI_VOICED_MARK && SEMI_VOICED[k] != 0) {
      used = 2;
      return SEMI_VOICED[k];
    }
    return FULL_WIDTH[k];
  }
  if (is_lead_byte(byte) && i + 1 < length && is_trail_byte(next)) {
    used = 2;
    return fold_double_byte(static_cast<FoldedUnit>(byte << 8 | next));
  }
  return byte;  // ASCII, and a lead byte standing alone
}

// The byte of one stored form of a character that the quick test looks
// for: a double-byte character's second byte, a voiced half-width kana's
// first, a one-byte character itself.
void add_key_byte(uint8_t byte, uint8_t (&bytes)[256], int& count) {
  if (bytes[byte] == 0) {
    bytes[byte] = 1;
    ++count;
  }
}

}  // namespace

int fold_text(const char* text, std::size_t length, FoldedUnit* out, int capacity) {
  int count = 0;
  for (std::size_t i = 0; i < length && count < capacity;) {
    int used = 1;
    out[count++] = fold_one(text, length, i, used);
    i += static_cast<std::size_t>(used);
  }
  return count;
}

bool make_search_pattern(const char* text, std::size_t length, SearchPattern& pattern) {
  pattern = SearchPattern{};
  pattern.length = fold_text(text, length, pattern.units, SEARCH_TEXT_MAX_BYTES);
  if (pattern.length == 0) return false;

  // Every stored form of every character, folded: the key bytes of each
  // unit of the pattern are the bytes those forms of it leave.
  uint8_t keys[SEARCH_TEXT_MAX_BYTES][256] = {};
  int counts[SEARCH_TEXT_MAX_BYTES] = {};
  auto note_form = [&](FoldedUnit unit, uint8_t key) {
    for (int u = 0; u < pattern.length; ++u) {
      if (pattern.units[u] == unit) add_key_byte(key, keys[u], counts[u]);
    }
  };
  for (int byte = 0; byte < 256; ++byte) {
    const char one[1] = {static_cast<char>(byte)};
    int used = 0;
    note_form(fold_one(one, 1, 0, used), static_cast<uint8_t>(byte));
    if (byte >= FIRST_HALF_WIDTH && byte <= LAST_HALF_WIDTH) {
      for (const uint8_t mark : {VOICED_MARK, SEMI_VOICED_MARK}) {
        const char two[2] = {static_cast<char>(byte), static_cast<char>(mark)};
        note_form(fold_one(two, 2, 0, used), static_cast<uint8_t>(byte));
      }
    }
    if (!is_lead_byte(static_cast<uint8_t>(byte))) continue;
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      if (!is_trail_byte(static_cast<uint8_t>(trail))) continue;
      const char two[2] = {static_cast<char>(byte), static_cast<char>(trail)};
      note_form(fold_one(two, 2, 0, used), static_cast<uint8_t>(trail));
    }
  }
  // A set for each of the characters whose forms leave the fewest bytes
  // (a kanji one, a katakana two, a letter four), at most two of them: two
  // pass over nearly every note that cannot match, and each set more costs
  // every entry its compares. A character found twice adds nothing.
  for (int want = 1; want <= SEARCH_KEY_BYTES_MAX; ++want) {
    for (int u = 0; u < pattern.length && pattern.key_set_count < SEARCH_KEY_SETS_MAX; ++u) {
      if (counts[u] != want) continue;
      bool seen = false;
      for (int v = 0; v < u; ++v) seen = seen || pattern.units[v] == pattern.units[u];
      if (seen) continue;
      SearchKeySet& set = pattern.key_sets[pattern.key_set_count++];
      set.count = 0;
      for (int byte = 0; byte < 256; ++byte) {
        if (keys[u][byte] != 0) set.bytes[set.count++] = static_cast<uint8_t>(byte);
      }
    }
  }
  return true;
}

bool text_matches(const SearchPattern& pattern, const char* text, std::size_t length) {
  FoldedUnit folded[SEARCH_TEXT_MAX_BYTES * 2];
  if (length > SEARCH_TEXT_MAX_BYTES * 2) length = SEARCH_TEXT_MAX_BYTES * 2;
  const int n = fold_text(text, length, folded, SEARCH_TEXT_MAX_BYTES * 2);
  for (int start = 0; start + pattern.length <= n; ++start) {
    int k = 0;
    while (k < pattern.length && folded[start + k] == pattern.units[k]) ++k;
    if (k == pattern.length) return true;
  }
  return false;
}

SearchQuickTest quick_test_of(const SearchPattern& pattern) {
  SearchQuickTest test;
  test.sets = pattern.key_set_count;
  for (int s = 0; s < test.sets; ++s) {
    const SearchKeySet& set = pattern.key_sets[s];
    test.counts[s] = set.count;
    for (int k = 0; k < set.count; ++k) {
      test.keys[s][k] = set.bytes[k];
#if defined(__SSE2__)
      test.key_vectors[s][k] = _mm_set1_epi8(static_cast<char>(set.bytes[k]));
#endif
    }
  }
  return test;
}

namespace {

// One note at a time.
uint32_t notes_one_by_one(const SearchQuickTest& test, const char* first_note, std::size_t stride, std::size_t count) {
  uint32_t bits = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const char* note = first_note + i * stride;
    uint32_t pass = 1;
#if defined(__SSE2__)
    // Bytes 0..15 and 6..21 of the note.
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(note));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(note + SEARCH_NOTE_BYTES - 16));
    for (int s = 0; s < test.sets; ++s) {
      __m128i hits = _mm_setzero_si128();
      for (int k = 0; k < test.counts[s]; ++k) {
        const __m128i key = test.key_vectors[s][k];
        hits = _mm_or_si128(hits, _mm_or_si128(_mm_cmpeq_epi8(low, key), _mm_cmpeq_epi8(high, key)));
      }
      pass &= static_cast<uint32_t>(_mm_movemask_epi8(hits) != 0);
    }
#else
    for (int s = 0; s < test.sets; ++s) {
      bool hit = false;
      for (int b = 0; b < SEARCH_NOTE_BYTES; ++b) {
        for (int k = 0; k < test.counts[s]; ++k) hit = hit || static_cast<uint8_t>(note[b]) == test.keys[s][k];
      }
      pass &= static_cast<uint32_t>(hit);
    }
#endif
    bits |= pass << i;
  }
  return bits;
}

#if defined(__x86_64__) && defined(__GNUC__)
#define LEDGRIX_AVX2_NOTES 1

const bool MACHINE_HAS_AVX2 = machine_has_avx2();

// Sixteen bytes at a in the low half, sixteen at b in the high half.
__attribute__((target("avx2"))) inline __m256i both_halves(const char* a, const char* b) {
  return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a))),
                                 _mm_loadu_si128(reinterpret_cast<const __m128i*>(b)), 1);
}

// Two notes at a time, one in each half of the registers, with the same
// compares as one by one.
__attribute__((target("avx2"))) uint32_t notes_two_by_two(const SearchQuickTest& test, const char* first_note,
                                                          std::size_t stride, std::size_t count) {
  __m256i keys[SEARCH_KEY_SETS_MAX][SEARCH_KEY_BYTES_MAX];
  for (int s = 0; s < test.sets; ++s) {
    for (int k = 0; k < test.counts[s]; ++k) keys[s][k] = _mm256_broadcastsi128_si256(test.key_vectors[s][k]);
  }
  uint32_t bits = 0;
  std::size_t i = 0;
  for (; i + 2 <= count; i += 2) {
    const char* note = first_note + i * stride;
    const char* next = note + stride;
    const __m256i low = both_halves(note, next);
    const __m256i high = both_halves(note + SEARCH_NOTE_BYTES - 16, next + SEARCH_NOTE_BYTES - 16);
    uint32_t pass = 3;  // bit 0 the first note, bit 1 the second
    for (int s = 0; s < test.sets; ++s) {
      __m256i hits = _mm256_setzero_si256();
      for (int k = 0; k < test.counts[s]; ++k) {
        hits = _mm256_or_si256(
            hits, _mm256_or_si256(_mm256_cmpeq_epi8(low, keys[s][k]), _mm256_cmpeq_epi8(high, keys[s][k])));
      }
      const auto found = static_cast<uint32_t>(_mm256_movemask_epi8(hits));
      pass &= static_cast<uint32_t>((found & 0xFFFFu) != 0) | static_cast<uint32_t>((found >> 16) != 0) << 1;
    }
    bits |= pass << i;
  }
  if (i < count) bits |= notes_one_by_one(test, first_note + i * stride, stride, count - i) << i;
  return bits;
}
#endif

}  // namespace

uint32_t notes_may_match(const SearchQuickTest& test, const char* first_note, std::size_t stride, std::size_t count) {
  if (count > 32) count = 32;
  if (test.sets == 0) return count == 32 ? ~uint32_t{0} : (uint32_t{1} << count) - 1;
#ifdef LEDGRIX_AVX2_NOTES
  if (MACHINE_HAS_AVX2) return notes_two_by_two(test, first_note, stride, count);
#endif
  return notes_one_by_one(test, first_note, stride, count);
}

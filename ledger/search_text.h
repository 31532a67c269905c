// Text matching for the search: Shift-JIS text folded so that the forms a
// family types interchangeably compare equal. Half-width and full-width
// katakana (a half-width kana and its voicing mark count as the one voiced
// kana), digits and Latin letters are one, and Latin letters are one in
// either case. Hiragana and katakana stay apart, and text is read character
// by character from its start, so the second byte of a double-byte
// character is never taken for the ASCII letter of the same value.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The longest text searched for: a note's 22 bytes (the longest field;
// names have 10), so that nothing longer could ever match.
inline constexpr int SEARCH_TEXT_MAX_BYTES = 22;

// One folded character: below 0x100 a one-byte character (letters in upper
// case), else the Shift-JIS code of a double-byte one.
using FoldedUnit = uint16_t;

// Folds `length` bytes into at most `capacity` units and returns how many
// were written. A NUL byte is read as a space, as the lists show it.
int fold_text(const char* text, std::size_t length, FoldedUnit* out, int capacity);

// Bytes that every stored form of one character of the pattern holds: a
// quick test on a note's raw bytes passes over entries that cannot match.
// A character of many forms (a letter: "a", "A", and the full-width ones)
// has up to four; the pattern's characters with the fewest give a set each.
inline constexpr int SEARCH_KEY_BYTES_MAX = 4;
inline constexpr int SEARCH_KEY_SETS_MAX = 2;

struct SearchKeySet {
  uint8_t bytes[SEARCH_KEY_BYTES_MAX];
  int count;
};

struct SearchPattern {
  FoldedUnit units[SEARCH_TEXT_MAX_BYTES];
  int length = 0;
  // Every set must have a byte in the note for it to match; no sets: no
  // quick test, every note is folded.
  SearchKeySet key_sets[SEARCH_KEY_SETS_MAX];
  int key_set_count = 0;
};

// False for an empty text.
bool make_search_pattern(const char* text, std::size_t length, SearchPattern& pattern);

// The pattern occurs in the folded text.
bool text_matches(const SearchPattern& pattern, const char* text, std::size_t length);

// The raw bytes of a 22-byte note hold a byte of every key set of the
// pattern: only then can the note match. Inline, as the scan asks it of
// every entry.
inline bool note_may_match(const SearchPattern& pattern, const char* note);

inline constexpr int SEARCH_NOTE_BYTES = 22;

#if defined(__SSE2__)
inline bool note_may_match(const SearchPattern& pattern, const char* note) {
  // Bytes 0..15 and 6..21 of the note.
  const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(note));
  const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(note + SEARCH_NOTE_BYTES - 16));
  for (int s = 0; s < pattern.key_set_count; ++s) {
    const SearchKeySet& set = pattern.key_sets[s];
    __m128i hits = _mm_setzero_si128();
    for (int k = 0; k < set.count; ++k) {
      const __m128i key = _mm_set1_epi8(static_cast<char>(set.bytes[k]));
      hits = _mm_or_si128(hits, _mm_or_si128(_mm_cmpeq_epi8(low, key), _mm_cmpeq_epi8(high, key)));
    }
    if (_mm_movemask_epi8(hits) == 0) return false;
  }
  return true;
}
#else
inline bool note_may_match(const SearchPattern& pattern, const char* note) {
  for (int s = 0; s < pattern.key_set_count; ++s) {
    const SearchKeySet& set = pattern.key_sets[s];
    bool hit = false;
    for (int i = 0; i < SEARCH_NOTE_BYTES && !hit; ++i) {
      for (int k = 0; k < set.count; ++k) hit = hit || static_cast<uint8_t>(note[i]) == set.bytes[k];
    }
    if (!hit) return false;
  }
  return true;
}
#endif

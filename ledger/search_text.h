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

inline constexpr int SEARCH_NOTE_BYTES = 22;

// The pattern's key sets made ready for the quick test, once per search.
struct SearchQuickTest {
  int sets = 0;
  int counts[SEARCH_KEY_SETS_MAX] = {};
  uint8_t keys[SEARCH_KEY_SETS_MAX][SEARCH_KEY_BYTES_MAX] = {};
#if defined(__SSE2__)
  __m128i key_vectors[SEARCH_KEY_SETS_MAX][SEARCH_KEY_BYTES_MAX];
#endif
};
SearchQuickTest quick_test_of(const SearchPattern& pattern);

// The quick test of `count` notes (at most 32) of 22 bytes each, `stride`
// bytes apart from `first_note` on (an entry's note every 40 bytes): bit i
// is set when the i-th note holds a byte of every key set, which every
// note that matches does. Without a branch per note, so that a month's
// entries pass it at the speed of a few vector compares each.
uint32_t notes_may_match(const SearchQuickTest& test, const char* first_note, std::size_t stride, std::size_t count);

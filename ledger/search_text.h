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
inline constexpr int SEARCH_KEY_BYTES_MAX = 8;

struct SearchPattern {
  FoldedUnit units[SEARCH_TEXT_MAX_BYTES];
  int length = 0;
  uint8_t key_bytes[SEARCH_KEY_BYTES_MAX];
  int key_count = 0;  // 0: no quick test, every note is folded
};

// False for an empty text.
bool make_search_pattern(const char* text, std::size_t length, SearchPattern& pattern);

// The pattern occurs in the folded text.
bool text_matches(const SearchPattern& pattern, const char* text, std::size_t length);

// The raw bytes of a 22-byte note hold one of the pattern's key bytes (or
// the pattern has none): only then can the note match.
bool note_may_match(const SearchPattern& pattern, const char* note);

// Names and notes of the ledger as the export writes them.
#include "export/export_text.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "export/csv.h"
#include "files/utf8_text.h"

namespace {

constexpr std::string_view IDEOGRAPHIC_SPACE = "\xE3\x80\x80";    // U+3000
constexpr std::string_view FULLWIDTH_COLON = "\xEF\xBC\x9A";      // U+FF1A
constexpr std::string_view FULLWIDTH_SEMICOLON = "\xEF\xBC\x9B";  // U+FF1B

// The length of the space (ASCII or U+3000) at the start of text, or 0.
std::size_t space_at(std::string_view text) {
  if (text.empty()) return 0;
  if (text[0] == ' ') return 1;
  return text.size() >= 3 && text[0] == IDEOGRAPHIC_SPACE[0] && text.compare(0, 3, IDEOGRAPHIC_SPACE) == 0 ? 3 : 0;
}

// The length of the space at the end of text, or 0.
std::size_t space_before_end(std::string_view text) {
  if (text.empty()) return 0;
  if (text.back() == ' ') return 1;
  return text.size() >= 3 && text.back() == IDEOGRAPHIC_SPACE[2] &&
                 text.compare(text.size() - 3, 3, IDEOGRAPHIC_SPACE) == 0
             ? 3
             : 0;
}

std::string_view trimmed_spaces(std::string_view text) {
  while (std::size_t n = space_at(text)) text.remove_prefix(n);
  while (std::size_t n = space_before_end(text)) text.remove_suffix(n);
  return text;
}

// Bytes that become spaces (the padding, NUL and the other controls) can be
// dropped from the end before converting: none of them can finish a
// double-byte character, so the result is the same, only sooner.
std::size_t without_trailing_blanks(const char* cp932, std::size_t length) {
  // The padding is spaces: eight at a time while it lasts.
  constexpr uint64_t EIGHT_SPACES = 0x2020202020202020;
  uint64_t word;
  while (length >= sizeof word && (std::memcpy(&word, cp932 + length - sizeof word, sizeof word), word == EIGHT_SPACES))
    length -= sizeof word;
  while (length > 0) {
    const auto last = static_cast<uint8_t>(cp932[length - 1]);
    if (last > 0x20 && last != 0x7F) break;
    --length;
  }
  return length;
}

// Whether a "," or a '"' is among the bytes, eight at a time: a byte of a
// word equals c exactly where the word XOR c-in-every-byte has a zero byte.
bool has_comma_or_quote(const char* text, std::size_t length) {
  constexpr uint64_t ONES = 0x0101010101010101;
  constexpr uint64_t HIGHS = 0x8080808080808080;
  const auto has_zero_byte = [](uint64_t v) { return ((v - ONES) & ~v & HIGHS) != 0; };
  std::size_t i = 0;
  for (; i + sizeof(uint64_t) <= length; i += sizeof(uint64_t)) {
    uint64_t word;
    std::memcpy(&word, text + i, sizeof word);
    if (has_zero_byte(word ^ (ONES * ',')) || has_zero_byte(word ^ (ONES * '"'))) return true;
  }
  for (; i < length; ++i) {
    if (text[i] == ',' || text[i] == '"') return true;
  }
  return false;
}

}  // namespace

std::size_t put_text_field(const char* cp932, std::size_t length, char* out) {
  std::size_t size = cp932_to_utf8_text(cp932, without_trailing_blanks(cp932, length), out);
  while (size > 0 && out[size - 1] == ' ') --size;
  return size;
}

char* put_csv_text_field(char* out, const char* cp932, std::size_t length, TrailingSpaces trailing, CsvText form) {
  // Converted in place; only a text with a comma or a quote, or one to
  // guard, is written again.
  if (trailing == TrailingSpaces::REMOVED) length = without_trailing_blanks(cp932, length);
  const std::size_t size =
      trailing == TrailingSpaces::REMOVED ? put_text_field(cp932, length, out) : cp932_to_utf8_text(cp932, length, out);
  const bool guard = form == CsvText::GUARDED && csv_text_needs_guard(std::string_view(out, size));
  // The UTF-8 has a comma or a quote exactly where the Shift-JIS has that
  // byte (no double-byte character holds one in its UTF-8, and CR and LF
  // have become spaces), so the shorter text is the one looked through.
  if (!guard && !has_comma_or_quote(cp932, length)) return out + size;
  const std::string copy(out, size);
  return put_csv_text(out, copy, form);
}

std::string name_text(const CategoryName& name) {
  char utf8[EXPORT_TEXT_BYTES_PER_BYTE * NAME_BYTES];
  const std::size_t size = put_text_field(name.data(), strnlen(name.data(), NAME_BYTES - 1), utf8);
  return std::string(utf8, size);
}

std::string account_component(std::string_view utf8_name, int code) {
  std::string_view text = trimmed_spaces(utf8_name);
  std::string component;
  bool after_space = false;
  while (!text.empty()) {
    if (const std::size_t n = space_at(text)) {
      if (!after_space) component.append(text.substr(0, n));
      after_space = true;
      text.remove_prefix(n);
      continue;
    }
    after_space = false;
    if (text[0] == ':') component.append(FULLWIDTH_COLON);
    else component.push_back(text[0]);
    text.remove_prefix(1);
  }
  if (component.empty()) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%02d", code);
    component = digits;
  }
  return component;
}

std::size_t put_description(const LedgerRecord& record, char* out) {
  // Converted in place; only a note that needs a change is written again.
  const std::size_t size =
      cp932_to_utf8_text(record.note, without_trailing_blanks(record.note, sizeof record.note), out);
  const std::string_view text = trimmed_spaces(std::string_view(out, size));
  bool plain = text.data() == out && (text.empty() || (text[0] != '*' && text[0] != '!' && text[0] != '('));
  for (std::size_t i = 0; plain && i < text.size(); ++i) plain = text[i] != ';';
  if (plain) return text.size();

  const std::string copy(text);
  char* end = out;
  for (std::size_t i = 0; i < copy.size(); ++i) {
    const char c = copy[i];
    std::string_view replacement;
    if (c == ';') replacement = FULLWIDTH_SEMICOLON;
    else if (i == 0 && c == '*') replacement = "\xEF\xBC\x8A";  // U+FF0A
    else if (i == 0 && c == '!') replacement = "\xEF\xBC\x81";  // U+FF01
    else if (i == 0 && c == '(') replacement = "\xEF\xBC\x88";  // U+FF08
    if (replacement.empty()) {
      *end++ = c;
    } else {
      std::memcpy(end, replacement.data(), replacement.size());
      end += replacement.size();
    }
  }
  return static_cast<std::size_t>(end - out);
}

namespace {

// The code point of the UTF-8 sequence at the start of text and its length
// (the converter writes only whole, valid sequences).
char32_t code_point_at(std::string_view text, std::size_t& length) {
  const auto byte = [&](std::size_t i) { return static_cast<char32_t>(static_cast<uint8_t>(text[i])); };
  const char32_t lead = byte(0);
  if (lead < 0x80 || text.size() < 2) {
    length = 1;
    return lead;
  }
  if (lead < 0xE0 || text.size() < 3) {
    length = 2;
    return (lead & 0x1F) << 6 | (byte(1) & 0x3F);
  }
  if (lead < 0xF0 || text.size() < 4) {
    length = 3;
    return (lead & 0x0F) << 12 | (byte(1) & 0x3F) << 6 | (byte(2) & 0x3F);
  }
  length = 4;
  return (lead & 0x07) << 18 | (byte(1) & 0x3F) << 12 | (byte(2) & 0x3F) << 6 | (byte(3) & 0x3F);
}

// The letters and digits among the characters Shift-JIS can hold, as
// Unicode classes them (L*, Nd): what a Beancount component may hold.
bool is_letter_or_digit(char32_t c) {
  struct Range {
    char32_t first;
    char32_t last;
  };
  static constexpr Range LETTERS_AND_DIGITS[] = {
      {U'0', U'9'},     {U'A', U'Z'},     {U'a', U'z'},     {0x0391, 0x03A9}, {0x03B1, 0x03C9},  // Greek
      {0x0401, 0x0401}, {0x0410, 0x044F}, {0x0451, 0x0451},                                      // Cyrillic
      {0x3005, 0x3006},                                                                          // 々 〆
      {0x3041, 0x3096}, {0x309D, 0x309E},                                                        // hiragana, ゝ ゞ
      {0x30A1, 0x30FA}, {0x30FC, 0x30FE},                    // katakana, ー ヽ ヾ
      {0x3400, 0x4DBF}, {0x4E00, 0x9FFF}, {0xF900, 0xFAFF},  // kanji
      {0xFF10, 0xFF19}, {0xFF21, 0xFF3A}, {0xFF41, 0xFF5A},  // full-width
      {0xFF66, 0xFF9F},                                      // half-width katakana
  };
  for (const Range& range : LETTERS_AND_DIGITS) {
    if (c >= range.first && c <= range.last) return true;
  }
  return false;
}

}  // namespace

std::string bean_component_text(std::string_view utf8_name) {
  std::string text;
  while (!utf8_name.empty()) {
    std::size_t length = 0;
    const char32_t c = code_point_at(utf8_name, length);
    if (is_letter_or_digit(c)) text.append(utf8_name.substr(0, length));
    else text.push_back('-');
    utf8_name.remove_prefix(length);
  }
  return text;
}

std::string bean_string_text(std::string_view utf8_text) {
  std::string text;
  for (char c : utf8_text) {
    if (c == '"' || c == '\\') text.push_back('\\');
    text.push_back(c);
  }
  return text;
}

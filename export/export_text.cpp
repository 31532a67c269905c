// Names and notes of the ledger as the export writes them.
#include "export/export_text.h"

#include <cstdio>
#include <cstring>

#include "host/utf8_text.h"

namespace {

constexpr std::string_view IDEOGRAPHIC_SPACE = "\xE3\x80\x80";  // U+3000
constexpr std::string_view FULLWIDTH_COLON = "\xEF\xBC\x9A";    // U+FF1A
constexpr std::string_view FULLWIDTH_SEMICOLON = "\xEF\xBC\x9B";  // U+FF1B

// The length of the space (ASCII or U+3000) at the start of text, or 0.
std::size_t space_at(std::string_view text) {
  if (!text.empty() && text[0] == ' ') return 1;
  if (text.substr(0, 3) == IDEOGRAPHIC_SPACE) return 3;
  return 0;
}

// The length of the space at the end of text, or 0.
std::size_t space_before_end(std::string_view text) {
  if (!text.empty() && text.back() == ' ') return 1;
  if (text.size() >= 3 && text.substr(text.size() - 3) == IDEOGRAPHIC_SPACE) return 3;
  return 0;
}

std::string_view trimmed_spaces(std::string_view text) {
  while (std::size_t n = space_at(text)) text.remove_prefix(n);
  while (std::size_t n = space_before_end(text)) text.remove_suffix(n);
  return text;
}

}  // namespace

std::size_t put_text_field(const char* cp932, std::size_t length, char* out) {
  std::size_t size = cp932_to_utf8_text(cp932, length, out);
  while (size > 0 && out[size - 1] == ' ') --size;
  return size;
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
  char utf8[DESCRIPTION_BYTES];
  const std::size_t size = cp932_to_utf8_text(record.note, sizeof record.note, utf8);
  const std::string_view text = trimmed_spaces(std::string_view(utf8, size));
  char* end = out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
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

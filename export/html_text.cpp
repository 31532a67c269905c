// Escaping and number texts of the report.
#include "export/html_text.h"

#include <cstdio>

#include "export/csv.h"

namespace {

constexpr std::string_view REPLACEMENT = "\xEF\xBF\xBD";  // U+FFFD

// The length of the well-formed UTF-8 sequence at the start of `bytes`
// (overlong forms, surrogates and values past U+10FFFF are not), or 0.
std::size_t sequence_length(std::string_view bytes) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  // The caller must pass at least one byte. Bytes are compared unsigned, because a signed char
  // would make those from 0x80 up negative.
  const unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  // The range allowed for the second byte; a few lead bytes narrow it below, while later bytes may
  // be anything in 0x80..0xBF.
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  // 0xC0 and 0xC1 are left out because they could only start overlong forms of ASCII.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    // After 0xE0 a lower second byte would encode a value below U+0800, which fits in two bytes;
    // after 0xED a higher one would be a surrogate.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    // The same limits for four bytes: 0xF0 must reach U+10000, and 0xF4 must not pass U+10FFFF.
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // Comes before the reads of later bytes, so a sequence cut off by the end of the text counts as
  // malformed.
  if (bytes.size() < length) return 0;
  if (byte(1) < low || byte(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  }
  return length;
}

// U+0080..U+009F, the C1 controls, as UTF-8.
bool is_c1_control(std::string_view sequence) {
  return sequence.size() == 2 && static_cast<unsigned char>(sequence[0]) == 0xC2 &&
         static_cast<unsigned char>(sequence[1]) <= 0x9F;
}

// The code point of a well-formed UTF-8 sequence.
uint32_t code_point_of(std::string_view sequence) {
  const auto byte = [&](std::size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(sequence[i])); };
  switch (sequence.size()) {
    case 1:
      return byte(0);
    case 2:
      return (byte(0) & 0x1F) << 6 | (byte(1) & 0x3F);
    case 3:
      return (byte(0) & 0x0F) << 12 | (byte(1) & 0x3F) << 6 | (byte(2) & 0x3F);
    default:
      return (byte(0) & 0x07) << 18 | (byte(1) & 0x3F) << 12 | (byte(2) & 0x3F) << 6 | (byte(3) & 0x3F);
  }
}

// The characters that set the direction of the text around them: the
// embeddings, overrides and isolates and the directional marks (Arabic's
// included). In a path they would turn the text around them unseen.
bool is_bidi_control(uint32_t code_point) {
  return (code_point >= 0x202A && code_point <= 0x202E) || (code_point >= 0x2066 && code_point <= 0x2069) ||
         code_point == 0x200E || code_point == 0x200F || code_point == 0x061C;
}

// The magnitude's digits with a separator between each three.
void append_grouped(std::string& out, uint64_t magnitude, bool negative, int zeros) {
  char digits[24];
  int count = 0;
  // Runs at least once, so zero yields the digit 0. Digits are stored last one first.
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (negative) out += '-';
  // The zeros are only written, never multiplied in, so they cannot overflow: magnitude 12 with 3
  // zeros has 5 positions and gives "12,000".
  const int total = count + zeros;
  for (int position = total; position > 0; --position) {
    // Digit `position` counted from the right, 1 the last.
    out += position > zeros ? digits[position - zeros - 1] : '0';
    if (position > 1 && (position - 1) % 3 == 0) out += ',';
  }
}

uint64_t magnitude_of(int64_t value) {
  // Negates in unsigned arithmetic, because the lowest int64_t has no positive counterpart and
  // negating it directly would overflow.
  return value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
}

}  // namespace

void append_escaped(std::string& html, std::string_view utf8) {
  // Going byte by byte is enough: every byte of a multi-byte UTF-8 character is 0x80 or more and
  // matches no case.
  for (char c : utf8) {
    switch (c) {
      case '&':
        html += "&amp;";
        break;
      case '<':
        html += "&lt;";
        break;
      case '>':
        html += "&gt;";
        break;
      case '"':
        html += "&quot;";
        break;
      case '\'':
        html += "&#39;";
        break;
      default:
        html += c;
    }
  }
}

std::string displayable_utf8(std::string_view bytes) {
  std::string text;
  while (!bytes.empty()) {
    const std::size_t length = sequence_length(bytes);
    if (length == 0) {
      text += REPLACEMENT;
      bytes.remove_prefix(1);
      continue;
    }
    const std::string_view sequence = bytes.substr(0, length);
    const auto first = static_cast<unsigned char>(sequence[0]);
    if ((length == 1 && (first < 0x20 || first == 0x7F)) || is_c1_control(sequence)) {
      text += ' ';
    } else if (const uint32_t code_point = code_point_of(sequence); is_bidi_control(code_point)) {
      char name[16];
      std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(code_point));
      text += name;
    } else {
      text += sequence;
    }
    bytes.remove_prefix(length);
  }
  return text;
}

void append_amount(std::string& out, int64_t value) { append_grouped(out, magnitude_of(value), value < 0, 0); }

std::string amount_text(int64_t value) {
  std::string text;
  append_amount(text, value);
  return text;
}

void append_plain_number(std::string& out, int64_t value) {
  char digits[24];
  out.append(digits, put_decimal(digits, value));
}

std::string grouped_digits(int64_t multiple, int zeros) {
  std::string text;
  // Zero takes no extra zeros, so it reads "0" and not "0,000".
  append_grouped(text, magnitude_of(multiple), multiple < 0, multiple == 0 ? 0 : zeros);
  return text;
}

// Amounts with thousands separators in fixed right-aligned fields. The lower
// groups are three digits each and come from the magnitude; the leading
// group carries the sign and every remaining high digit, so there are never
// more than three groups and a long value widens its field instead of losing
// digits. The magnitude is taken unsigned, which makes every int64_t value,
// INT64_MIN included, an ordinary number here. A figure in a view's field
// is the same text, replaced by stars where it would not fit.
#include "screen/amount_format.h"

#include <array>
#include <bit>
#include <cstring>

#include "screen/console.h"

namespace {

// All ones for a negative value, else 0: arithmetic, not a branch, since
// the signs of a list's figures follow no pattern.
uint64_t sign_mask(int64_t value) { return 0 - (static_cast<uint64_t>(value) >> 63); }

uint64_t magnitude_of(int64_t value) {
  // Negating in unsigned arithmetic (flip, then add one) is defined for
  // every value and gives 2^63 for INT64_MIN.
  const uint64_t negative = sign_mask(value);
  return (static_cast<uint64_t>(value) ^ negative) - negative;
}

// ",000", ",001", ... ",999": a lower group as it is written, so that a
// figure takes one division per three digits and one copy per group.
constexpr std::size_t GROUP_BYTES = 4;
constexpr std::array<char, 1000 * GROUP_BYTES> GROUPS = [] {
  std::array<char, 1000 * GROUP_BYTES> groups{};
  for (std::size_t i = 0; i < 1000; ++i) {
    groups[GROUP_BYTES * i] = ',';
    groups[GROUP_BYTES * i + 1] = static_cast<char>('0' + i / 100);
    groups[GROUP_BYTES * i + 2] = static_cast<char>('0' + i / 10 % 10);
    groups[GROUP_BYTES * i + 3] = static_cast<char>('0' + i % 10);
  }
  return groups;
}();

const char* group_text(uint64_t group) { return &GROUPS[GROUP_BYTES * static_cast<std::size_t>(group)]; }

// A value's text: the sign, the leading group, at most two lower groups.
struct FigureText {
  uint64_t magnitude;
  bool minus;
  int digits;        // of the magnitude, 1..20
  int lower_groups;  // 0..2
  std::size_t length;
};

FigureText figure_text(int64_t value, bool with_sign) {
  FigureText text{magnitude_of(value), with_sign && value < 0, 1, 0, 0};
  for (uint64_t rest = text.magnitude; rest >= 10; rest /= 10) ++text.digits;
  text.lower_groups = (text.digits > 3 ? 1 : 0) + (text.digits > 6 ? 1 : 0);
  text.length = static_cast<std::size_t>((text.minus ? 1 : 0) + text.digits + text.lower_groups);
  return text;
}

// Any text, from its last digit backwards: the lower groups, the leading
// group three digits at a time, the sign, the padding.
void write_any_figure(const FigureText& text, std::size_t width, char* out) {
  uint64_t magnitude = text.magnitude;
  char* first = out + width;
  for (int group = 0; group < text.lower_groups; ++group) {
    first -= GROUP_BYTES;
    std::memcpy(first, group_text(magnitude % 1000), GROUP_BYTES);
    magnitude /= 1000;
  }
  for (; magnitude >= 1000; magnitude /= 1000) {
    first -= 3;
    std::memcpy(first, group_text(magnitude % 1000) + 1, 3);
  }
  const std::size_t leading = magnitude >= 100 ? 3 : magnitude >= 10 ? 2 : 1;
  first -= leading;
  std::memcpy(first, group_text(magnitude) + GROUP_BYTES - leading, leading);
  if (text.minus) *--first = '-';
  while (first > out) *--first = ' ';
}

// The figures of every view: a magnitude below 10^9 in a field of 11 or
// more columns. A list's figures have every length and either sign, so
// that a branch on them would be guessed wrong again and again; this path
// has no branch on either. Its last twelve columns are put together in two words and
// stored as two words: "sddd,ddd,ddd" with every leading zero, then, by
// the layout of its number of digits, the columns before the digits
// blanked and the one just before them made the sign. Little-endian: byte
// i of a word is column i.
constexpr uint32_t SHORT_LIMIT = 1000000000;

// 10^0 .. 10^9.
constexpr std::array<uint32_t, 10> POWERS_OF_TEN = [] {
  std::array<uint32_t, 10> powers{};
  uint32_t power = 1;
  for (uint32_t& p : powers) {
    p = power;
    if (power < SHORT_LIMIT) power *= 10;
  }
  return powers;
}();

// The digits of a magnitude below 10^9: its bit length gives their number
// or one less (1233 / 4096 is just below log10(2)), its power of ten
// settles which. OR 1 keeps 0 at one digit and changes no other count, a
// power of ten being even.
int short_digits(uint32_t magnitude) {
  const uint32_t n = magnitude | 1;
  const auto at_least = static_cast<std::size_t>((32 - std::countl_zero(n)) * 1233 >> 12);
  return static_cast<int>(at_least) + (n >= POWERS_OF_TEN[at_least] ? 1 : 0);
}

// The twelve columns of a figure of 1..9 digits: the bits it keeps of the
// digits and commas, the blanks before them, and the bits that make the
// sign column's blank a '-' (in which a blank and a '-' differ).
struct ShortLayout {
  uint64_t head_keep;  // columns 0..7
  uint64_t head_blanks;
  uint64_t head_sign;
  uint32_t tail_keep;  // columns 8..11
  uint32_t tail_blanks;
  uint32_t tail_sign;
  int length;  // columns of digits and commas
};

constexpr std::array<ShortLayout, 10> SHORT_LAYOUTS = [] {
  std::array<ShortLayout, 10> layouts{};
  for (int digits = 1; digits <= 9; ++digits) {
    ShortLayout& layout = layouts[static_cast<std::size_t>(digits)];
    layout.length = digits + (digits > 3 ? 1 : 0) + (digits > 6 ? 1 : 0);
    const int blank = 12 - layout.length;  // columns before the digits, 1..11
    for (int column = 0; column < 12; ++column) {
      const uint64_t byte_bits = column < 8 ? uint64_t{0xFF} << (8 * column) : uint64_t{0xFF} << (8 * (column - 8));
      const uint64_t blank_bits = column < 8 ? uint64_t{' '} << (8 * column) : uint64_t{' '} << (8 * (column - 8));
      const uint64_t sign_bits =
          column < 8 ? uint64_t{' ' ^ '-'} << (8 * column) : uint64_t{' ' ^ '-'} << (8 * (column - 8));
      if (column < 8) {
        if (column < blank) layout.head_blanks |= blank_bits;
        else layout.head_keep |= byte_bits;
        if (column == blank - 1) layout.head_sign = sign_bits;
      } else {
        if (column < blank) layout.tail_blanks |= static_cast<uint32_t>(blank_bits);
        else layout.tail_keep |= static_cast<uint32_t>(byte_bits);
        if (column == blank - 1) layout.tail_sign = static_cast<uint32_t>(sign_bits);
      }
    }
  }
  return layouts;
}();

// False when the figure does not fit its field (the general path then
// writes the stars).
bool place_short_figure(uint32_t magnitude, bool minus, FigureField field, char* out) {
  const ShortLayout& layout = SHORT_LAYOUTS[static_cast<std::size_t>(short_digits(magnitude))];
  const int room = field.opens_with_gap ? field.width - 1 : field.width;
  if ((minus ? 1 : 0) + layout.length > room) return false;
  uint32_t leading;
  uint32_t middle;
  uint32_t low;
  std::memcpy(&leading, group_text(magnitude / 1000000), sizeof leading);
  std::memcpy(&middle, group_text(magnitude / 1000 % 1000), sizeof middle);
  std::memcpy(&low, group_text(magnitude % 1000), sizeof low);
  const uint64_t sign = 0 - uint64_t{minus};
  // Column 0 is always a blank: the leading group's comma never stays.
  const uint64_t head =
      (((leading | uint64_t{middle} << 32) & layout.head_keep) | layout.head_blanks) ^ (layout.head_sign & sign);
  const uint32_t tail =
      ((low & layout.tail_keep) | layout.tail_blanks) ^ (layout.tail_sign & static_cast<uint32_t>(sign));

  const auto width = static_cast<std::size_t>(field.width);
  if (width == 11) {
    // Column 0 is blank here: the text is at most eleven columns long.
    const uint64_t columns_1_to_8 = head >> 8 | uint64_t{tail} << 56;
    std::memcpy(out, &columns_1_to_8, sizeof columns_1_to_8);
    const uint32_t columns_9_to_11 = tail >> 8;
    std::memcpy(out + 8, &columns_9_to_11, 3);
    return true;
  }
  for (std::size_t i = 0; i + 12 < width; ++i) out[i] = ' ';
  std::memcpy(out + width - 12, &head, sizeof head);
  std::memcpy(out + width - 4, &tail, sizeof tail);
  return true;
}

// Every other figure, and the stars. Out of line, so that the short path
// needs no stack frame of its own.
__attribute__((noinline)) void place_any_figure(int64_t value, FigureSign sign, FigureField field, char* out) {
  const FigureText text = figure_text(value, sign == FigureSign::SIGNED);
  const int room = field.opens_with_gap ? field.width - 1 : field.width;
  if (text.length > static_cast<std::size_t>(room)) {
    for (int i = 0; i < field.width; ++i) out[i] = '*';
    return;
  }
  write_any_figure(text, static_cast<std::size_t>(field.width), out);
}

}  // namespace

// The widest text, "-9223372036854,775,808" for INT64_MIN, has 22 characters.
static_assert(AMOUNT_TEXT_BYTES >= 23);
// A field's stars and NUL fit the text buffer.
static_assert(ADJOINING_FIELD.width < static_cast<int>(AMOUNT_TEXT_BYTES));
static_assert(SPACED_FIELD.width < static_cast<int>(AMOUNT_TEXT_BYTES));

void place_figure(int64_t value, FigureSign sign, FigureField field, char* out) {
  // The text is padded to the field's width: it fits when it is no longer,
  // and keeps its first column blank where the field opens with the gap.
  if constexpr (std::endian::native == std::endian::little) {
    const uint64_t magnitude = magnitude_of(value);
    if (magnitude < SHORT_LIMIT && field.width >= 11) {
      const bool minus = (sign == FigureSign::SIGNED) & (sign_mask(value) != 0);
      if (place_short_figure(static_cast<uint32_t>(magnitude), minus, field, out)) return;
    }
  }
  place_any_figure(value, sign, field, out);
}

void format_figure(int64_t value, FigureSign sign, FigureField field, char (&text)[AMOUNT_TEXT_BYTES]) {
  place_figure(value, sign, field, text);
  text[field.width] = '\0';
}

void print_figure(int64_t value, FigureSign sign, FigureField field) {
  char text[AMOUNT_TEXT_BYTES];
  format_figure(value, sign, field, text);
  console_write(text, static_cast<std::size_t>(field.width));
}

// Amounts with thousands separators in fixed right-aligned fields. The lower
// groups are three digits each and come from the magnitude; the leading
// group carries the sign and every remaining high digit, so there are never
// more than three groups and a long value widens its field instead of losing
// digits. The magnitude is taken unsigned, which makes every int64_t value,
// INT64_MIN included, an ordinary number here. A figure in a view's field
// is the same text, replaced by stars where it would not fit.
#include "screen/amount_format.h"

#include <cstring>

#include "screen/console.h"

namespace {

// The formatters' field widths.
constexpr int CONSOLE_WIDTH = 11;
constexpr int BUFFER_WIDTH = 12;

uint64_t magnitude_of(int64_t value) {
  // Negating in unsigned arithmetic is defined for every value and gives
  // 2^63 for INT64_MIN.
  uint64_t bits = static_cast<uint64_t>(value);
  return value < 0 ? ~bits + 1 : bits;
}

// Appends the decimal digits of n, zero-padded to at least min_digits.
std::size_t put_digits(char* out, uint64_t n, int min_digits) {
  char reversed[20];
  int count = 0;
  do {
    reversed[count++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n != 0);
  while (count < min_digits) reversed[count++] = '0';
  for (int i = 0; i < count; ++i) out[i] = reversed[count - 1 - i];
  return static_cast<std::size_t>(count);
}

// The text of value right-aligned in `width` columns, or longer; returns
// its length. Each lower group takes four columns (",ddd") of the width.
std::size_t render(int64_t value, bool with_sign, int width, char (&out)[AMOUNT_TEXT_BYTES]) {
  uint64_t magnitude = magnitude_of(value);
  int lower_groups = magnitude < 1000 ? 0 : magnitude < 1000000 ? 1 : 2;
  int leading_width = width - 4 * lower_groups;
  if (leading_width < 0) leading_width = 0;
  uint64_t divisor = lower_groups == 0 ? 1 : lower_groups == 1 ? 1000 : 1000000;

  // The leading group: the sign and every high digit, right-aligned in its
  // field and widening it when longer.
  char leading[21];
  std::size_t leading_length = 0;
  if (with_sign && value < 0) leading[leading_length++] = '-';
  leading_length += put_digits(leading + leading_length, magnitude / divisor, 1);

  std::size_t length = 0;
  for (std::size_t pad = leading_length; pad < static_cast<std::size_t>(leading_width); ++pad) {
    out[length++] = ' ';
  }
  std::memcpy(out + length, leading, leading_length);
  length += leading_length;
  // The lower groups, three digits each, from the magnitude alone.
  uint64_t low = magnitude % divisor;
  if (lower_groups == 2) {
    out[length++] = ',';
    length += put_digits(out + length, low / 1000, 3);
    low %= 1000;
  }
  if (lower_groups >= 1) {
    out[length++] = ',';
    length += put_digits(out + length, low, 3);
  }
  out[length] = '\0';
  return length;
}

}  // namespace

// The widest text, "-9223372036854,775,808" for INT64_MIN, has 22 characters.
static_assert(AMOUNT_TEXT_BYTES >= 23);
// A field's stars and NUL fit the text buffer.
static_assert(ADJOINING_FIELD.width < static_cast<int>(AMOUNT_TEXT_BYTES));
static_assert(SPACED_FIELD.width < static_cast<int>(AMOUNT_TEXT_BYTES));

void print_amount(int64_t value) {
  char text[AMOUNT_TEXT_BYTES];
  console_write(text, render(value, true, CONSOLE_WIDTH, text));
}

void print_amount_magnitude(int64_t value) {
  char text[AMOUNT_TEXT_BYTES];
  console_write(text, render(value, false, CONSOLE_WIDTH, text));
}

void format_amount(int64_t value, char (&buffer)[AMOUNT_TEXT_BYTES]) {
  render(value, true, BUFFER_WIDTH, buffer);
}

void format_figure(int64_t value, FigureSign sign, FigureField field, char (&text)[AMOUNT_TEXT_BYTES]) {
  // The text is padded to the field's width: it fits when it is no longer,
  // and keeps its first column blank where the field opens with the gap.
  const std::size_t width = static_cast<std::size_t>(field.width);
  const std::size_t length = render(value, sign == FigureSign::SIGNED, field.width, text);
  if (length > width || (field.opens_with_gap && text[0] != ' ')) {
    std::memset(text, '*', width);
    text[width] = '\0';
  }
}

void print_figure(int64_t value, FigureSign sign, FigureField field) {
  char text[AMOUNT_TEXT_BYTES];
  format_figure(value, sign, field, text);
  console_write(text, static_cast<std::size_t>(field.width));
}

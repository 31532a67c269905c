// Amounts with thousands separators in fixed right-aligned fields. The lower
// groups are three digits each and come from the magnitude; the leading
// group carries the sign and every remaining high digit, so there are never
// more than three groups and a long value widens its field instead of losing
// digits. The magnitude is taken unsigned, which makes every int64_t value,
// INT64_MIN included, an ordinary number here. A figure in a view's field
// is the same text, replaced by stars where it would not fit.
#include "screen/amount_format.h"

#include <array>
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

// "00", "01", ... "99": the two digits of every number below 100, so that
// a figure is written two digits per division.
constexpr std::array<char, 200> DIGIT_PAIRS = [] {
  std::array<char, 200> pairs{};
  for (int i = 0; i < 100; ++i) {
    pairs[static_cast<std::size_t>(2 * i)] = static_cast<char>('0' + i / 10);
    pairs[static_cast<std::size_t>(2 * i + 1)] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

// The digits of n ending just before `end`, at least one; returns where
// they begin.
char* put_digits_before(char* end, uint64_t n) {
  while (n >= 100) {
    end -= 2;
    std::memcpy(end, &DIGIT_PAIRS[static_cast<std::size_t>(n % 100 * 2)], 2);
    n /= 100;
  }
  if (n >= 10) {
    end -= 2;
    std::memcpy(end, &DIGIT_PAIRS[static_cast<std::size_t>(n * 2)], 2);
  } else {
    *--end = static_cast<char>('0' + n);
  }
  return end;
}

// ",ddd" for a group below 1000, ending just before `end`.
char* put_group_before(char* end, uint64_t group) {
  end -= 4;
  end[0] = ',';
  end[1] = static_cast<char>('0' + group / 100);
  std::memcpy(end + 2, &DIGIT_PAIRS[static_cast<std::size_t>(group % 100 * 2)], 2);
  return end;
}

// The text of value right-aligned in `width` columns, or longer; returns
// its length. It is built from its last digit backwards: at most two lower
// groups, then the leading group and the sign.
std::size_t render(int64_t value, bool with_sign, int width, char (&out)[AMOUNT_TEXT_BYTES]) {
  uint64_t magnitude = magnitude_of(value);
  char text[AMOUNT_TEXT_BYTES];
  char* const end = text + sizeof text;
  char* first = end;
  for (int groups = 0; groups < 2 && magnitude >= 1000; ++groups) {
    first = put_group_before(first, magnitude % 1000);
    magnitude /= 1000;
  }
  first = put_digits_before(first, magnitude);
  if (with_sign && value < 0) *--first = '-';

  const auto length = static_cast<std::size_t>(end - first);
  const std::size_t padding = length < static_cast<std::size_t>(width) ? static_cast<std::size_t>(width) - length : 0;
  std::memset(out, ' ', padding);
  std::memcpy(out + padding, first, length);
  out[padding + length] = '\0';
  return padding + length;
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

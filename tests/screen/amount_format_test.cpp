// The figure formatter: field widths, thousands groups, the sign on the
// leading group only, and values too long for their field.
#include "screen/amount_format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "host/test/test_host.h"
#include "tests/support/test_screen.h"

namespace {

class AmountFormat : public ::testing::Test {
 protected:
  void SetUp() override { test_host_reset(); }
};

// What every formatter must print, built the plain way from the decimal
// digits of the magnitude: at most two lower groups of three, the sign and
// every other digit in front, the whole right-aligned in `width` columns.
std::string model_text(int64_t value, bool with_sign, int width) {
  const uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  const std::string digits = std::to_string(magnitude);
  const std::size_t lower_groups = magnitude < 1000 ? 0 : magnitude < 1000000 ? 1 : 2;
  const std::size_t leading_digits = digits.size() - 3 * lower_groups;
  std::string text = with_sign && value < 0 ? "-" : "";
  text += digits.substr(0, leading_digits);
  for (std::size_t g = 0; g < lower_groups; ++g) text += "," + digits.substr(leading_digits + 3 * g, 3);
  if (text.size() < static_cast<std::size_t>(width)) text.insert(0, static_cast<std::size_t>(width) - text.size(), ' ');
  return text;
}

std::string model_figure(int64_t value, FigureSign sign, FigureField field) {
  const std::string text = model_text(value, sign == FigureSign::SIGNED, field.width);
  const bool fits = text.size() <= static_cast<std::size_t>(field.width) && (!field.opens_with_gap || text[0] == ' ');
  return fits ? text : std::string(static_cast<std::size_t>(field.width), '*');
}

// Every digit count from 1 to 19, either side of each power of ten and of
// the group and star boundaries, the ends of both integer ranges, and a
// large sample of values of every length.
std::vector<int64_t> values_to_check() {
  std::vector<int64_t> values = {INT64_MIN,
                                 INT64_MIN + 1,
                                 INT64_MAX,
                                 INT64_MAX - 1,
                                 INT32_MIN,
                                 INT32_MAX,
                                 int64_t{INT32_MIN} - 1,
                                 int64_t{INT32_MAX} + 1};
  int64_t power = 1;
  for (int digits = 1; digits <= 19; ++digits) {
    for (int64_t near : {power - 1, power, power + 1, 2 * power - 1, 5 * power}) {
      values.push_back(near);
      values.push_back(-near);
    }
    if (digits < 19) power *= 10;
  }
  const int64_t boundaries[] = {99999999, 100000000, 999999999, 1000000000, 9999999999};
  for (int64_t boundary : boundaries) {
    values.push_back(boundary);
    values.push_back(-boundary);
  }
  std::mt19937_64 random(20240601);
  for (int i = 0; i < 100000; ++i) {
    // A random length first, so that short values are as common as long ones.
    uint64_t bits = random() >> (random() % 64);
    if ((random() & 1) != 0) bits = 0 - bits;
    values.push_back(static_cast<int64_t>(bits));
  }
  return values;
}

TEST_F(AmountFormat, EveryFormatterAgreesWithThePlainModel) {
  const FigureField fields[] = {ADJOINING_FIELD, SPACED_FIELD, {11, true},  {12, false}, {13, true},
                                {1, false},      {1, true},    {10, false}, {23, false}};
  for (int64_t value : values_to_check()) {
    for (const FigureField& field : fields) {
      for (FigureSign sign : {FigureSign::SIGNED, FigureSign::MAGNITUDE}) {
        char text[AMOUNT_TEXT_BYTES];
        format_figure(value, sign, field, text);
        ASSERT_EQ(std::string(text), model_figure(value, sign, field)) << value << " in " << field.width;
        // Placed in a row: the field's bytes and not one more.
        std::string row(40, '#');
        place_figure(value, sign, field, row.data() + 4);
        ASSERT_EQ(row, "####" + model_figure(value, sign, field) +
                           std::string(36 - static_cast<std::size_t>(field.width), '#'))
            << value << " in " << field.width;
      }
    }
  }
}

// A figure in a view's field: right-aligned, a blank column on its left
// (inside an adjoining field, before a spaced one), never longer than the
// field; otherwise the field's width of stars.
TEST_F(AmountFormat, FiguresAreHeldToTheirFields) {
  struct FigureCase {
    int64_t value;
    const char* adjoining_signed;
    const char* adjoining_magnitude;
    const char* spaced_signed;
    const char* spaced_magnitude;
  } cases[] = {
      {0, "           0", "           0", "          0", "          0"},
      {-1234, "      -1,234", "       1,234", "     -1,234", "      1,234"},
      {-99999999, " -99,999,999", "  99,999,999", "-99,999,999", " 99,999,999"},
      {-100000000, "************", " 100,000,000", "***********", "100,000,000"},
      {999999999, " 999,999,999", " 999,999,999", "999,999,999", "999,999,999"},
      {-999999999, "************", " 999,999,999", "***********", "999,999,999"},
      {1000000000, "************", "************", "***********", "***********"},
      {4999999995000, "************", "************", "***********", "***********"},
      {INT64_MIN, "************", "************", "***********", "***********"},
      {INT64_MAX, "************", "************", "***********", "***********"},
  };
  for (const FigureCase& c : cases) {
    char text[AMOUNT_TEXT_BYTES];
    format_figure(c.value, FigureSign::SIGNED, ADJOINING_FIELD, text);
    EXPECT_EQ(std::string(text), c.adjoining_signed) << c.value;
    format_figure(c.value, FigureSign::MAGNITUDE, ADJOINING_FIELD, text);
    EXPECT_EQ(std::string(text), c.adjoining_magnitude) << c.value;
    format_figure(c.value, FigureSign::SIGNED, SPACED_FIELD, text);
    EXPECT_EQ(std::string(text), c.spaced_signed) << c.value;
    format_figure(c.value, FigureSign::MAGNITUDE, SPACED_FIELD, text);
    EXPECT_EQ(std::string(text), c.spaced_magnitude) << c.value;
  }
}

TEST_F(AmountFormat, APrintedFigureNeverPushesTheNextOne) {
  test_clear_output();
  print_figure(-1234567890, FigureSign::SIGNED, SPACED_FIELD);
  print_figure(-7, FigureSign::MAGNITUDE, SPACED_FIELD);
  EXPECT_EQ(test_stdout(), "***********          7");
}

TEST_F(AmountFormat, PrintedFiguresLandAtTheConsoleCursor) {
  print_figure(-1234, FigureSign::SIGNED, SPACED_FIELD);
  print_figure(-1234567, FigureSign::MAGNITUDE, SPACED_FIELD);
  EXPECT_EQ(test_screen_row(1), std::string("     -1,234  1,234,567") + std::string(58, ' '));
}

}  // namespace

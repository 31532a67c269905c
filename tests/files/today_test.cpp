// Today's month: the months LEDGRIX_TODAY accepts and refuses, and which
// date wins.
#include "files/today.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/support/environment.h"

namespace {

// Years are held as an offset from 1900, so "2000-01" gives year 100 and month 1. The accepted
// years run from 1900 (0) to 9999 (8099), and the text must match to its last character: a space
// before or after it is enough to refuse it.
TEST(MonthText, AcceptsTheTwoFormsAndNothingElse) {
  struct Case {
    const char* text;
    // Empty for a text that must be refused.
    std::optional<HostDate> month;
  } cases[] = {
      {"1999-12", HostDate{99, 12}}, {"199912", HostDate{99, 12}}, {"1998-04", HostDate{98, 4}},
      {"2000-01", HostDate{100, 1}}, {"1900-01", HostDate{0, 1}},  {"9999-12", HostDate{8099, 12}},
      {"12-1999", std::nullopt},     {"1999-13", std::nullopt},    {"1999-00", std::nullopt},
      {"199900", std::nullopt},      {"abc", std::nullopt},        {"1999", std::nullopt},
      {"1999-1", std::nullopt},      {"1999-123", std::nullopt},   {"1999-12x", std::nullopt},
      {"1999-12 ", std::nullopt},    {" 1999-12", std::nullopt},   {"1999/12", std::nullopt},
      {"1999--1", std::nullopt},     {"+99912", std::nullopt},     {"1899-12", std::nullopt},
      {"0000-01", std::nullopt},     {"", std::nullopt},
  };
  for (const Case& c : cases) {
    // No accepted case expects -1, so a field the parser left unwritten would show up in the
    // comparisons below.
    HostDate month{-1, -1};
    const bool accepted = parse_month_text(c.text, month);
    EXPECT_EQ(accepted, c.month.has_value()) << '"' << c.text << '"';
    // EXPECT_EQ does not stop the test, so a text accepted by mistake still gets here with no
    // month to dereference.
    if (accepted && c.month) {
      EXPECT_EQ(month.year_since_1900, c.month->year_since_1900) << c.text;
      EXPECT_EQ(month.month, c.month->month) << c.text;
    }
  }
}

TEST(TodayVariable, UnsetOrEmptyLeavesTheClockAndAMonthWins) {
  HostDate month{};
  {
    ScopedVariable unset(TODAY_VARIABLE, nullptr);
    EXPECT_EQ(read_today_variable(month), TodayVariable::UNSET);
    const HostDate clock = clock_month();
    const HostDate today = today_month();
    EXPECT_EQ(today.year_since_1900, clock.year_since_1900);
    EXPECT_EQ(today.month, clock.month);
  }
  {
    // The parser refuses "", yet an empty variable counts as UNSET and not as INVALID.
    ScopedVariable empty(TODAY_VARIABLE, "");
    EXPECT_EQ(read_today_variable(month), TodayVariable::UNSET);
  }
  {
    ScopedVariable set(TODAY_VARIABLE, "199912");
    EXPECT_EQ(read_today_variable(month), TodayVariable::MONTH);
    EXPECT_EQ(today_month().year_since_1900, 99);
    EXPECT_EQ(today_month().month, 12);
  }
  {
    // Month 13 is reported as INVALID, but today_month() still falls back to the clock, so only
    // read_today_variable() tells a bad value from an unset one.
    ScopedVariable invalid(TODAY_VARIABLE, "1999-13");
    EXPECT_EQ(read_today_variable(month), TodayVariable::INVALID);
    const HostDate clock = clock_month();
    EXPECT_EQ(today_month().year_since_1900, clock.year_since_1900);
  }
}

}  // namespace

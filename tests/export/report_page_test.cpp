// The report's pieces without a browser: the escaping and the number texts,
// the chart axes, the comparison with the year before, and what the page
// writes for the cases a browser test would not single out (a year before
// of 0, differences beyond 64 bits, the unusual months, the savings years).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "export/html_text.h"
#include "export/report_figures.h"
#include "export/report_page.h"
#include "export/svg_chart.h"

namespace {

TEST(ReportText, EscapingAndDisplayableText) {
  struct Case {
    std::string in;
    std::string escaped;
  } cases[] = {
      {"<script>alert('x')</script>", "&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;"},
      {"a & b \"c\"", "a &amp; b &quot;c&quot;"},
      {"&amp;", "&amp;amp;"},
      {"食費", "食費"},
  };
  for (const Case& c : cases) {
    std::string html;
    append_escaped(html, c.in);
    EXPECT_EQ(html, c.escaped) << c.in;
  }

  struct Path {
    std::string in;
    std::string shown;
  } paths[] = {
      {"/home/me/家計簿/", "/home/me/家計簿/"},
      {"/a\x01"
       "b\x7f"
       "c\n",
       "/a b c "},                                               // C0 and DEL
      {"/\xC2\x85x", "/ x"},                                     // C1
      {"/\x82\xa0", "/\xEF\xBF\xBD\xEF\xBF\xBD"},                // Shift-JIS bytes are no UTF-8
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                  // an overlong "/"
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // a surrogate
      {"\xF0\x9F\x92\xB0", "\xF0\x9F\x92\xB0"},                  // four bytes, kept
      {"\xE6\x97", "\xEF\xBF\xBD\xEF\xBF\xBD"},                  // cut short
      // Characters that turn the text's direction are shown by name.
      {"/home/\xE2\x80\xAEtxt.exe", "/home/U+202Etxt.exe"},
      {"\xE2\x80\xAA\xE2\x80\xAB\xE2\x80\xAC\xE2\x80\xAD", "U+202AU+202BU+202CU+202D"},
      {"\xE2\x81\xA6\xE2\x81\xA7\xE2\x81\xA8\xE2\x81\xA9", "U+2066U+2067U+2068U+2069"},
      {"a\xE2\x80\x8E"
       "b\xE2\x80\x8F"
       "c\xD8\x9C",
       "aU+200EbU+200FcU+061C"},
      {"\xE2\x80\xAF\xE2\x81\xA5\xE2\x80\x8D", "\xE2\x80\xAF\xE2\x81\xA5\xE2\x80\x8D"},  // their neighbours stay
  };
  for (const Path& p : paths) EXPECT_EQ(displayable_utf8(p.in), p.shown) << p.in;
}

TEST(ReportText, AmountsAreGroupedByThousandsOverTheWhole64BitRange) {
  EXPECT_EQ(amount_text(0), "0");
  EXPECT_EQ(amount_text(999), "999");
  EXPECT_EQ(amount_text(1000), "1,000");
  EXPECT_EQ(amount_text(-1234567), "-1,234,567");
  EXPECT_EQ(amount_text(INT64_MAX), "9,223,372,036,854,775,807");
  EXPECT_EQ(amount_text(INT64_MIN), "-9,223,372,036,854,775,808");
  std::string plain;
  append_plain_number(plain, INT64_MIN);
  EXPECT_EQ(plain, "-9223372036854775808");

  EXPECT_EQ(grouped_digits(-25, 4), "-250,000");
  EXPECT_EQ(grouped_digits(0, 7), "0");
  EXPECT_EQ(grouped_digits(2, 20), "200,000,000,000,000,000,000");
}

TEST(ReportChart, AxesTakeInZeroAndEveryValueWithExactLabels) {
  struct Case {
    double low;
    double high;
    int intervals;
    int64_t first;
    int64_t last;
    const char* top_label;
  } cases[] = {
      {0, 2291191, 6, 0, 5, "2,500,000"},  // a step of 500,000
      {0, 300338, 6, 0, 4, "400,000"},     // 50,056 a step rounds up to 100,000
      {-14609000, 1330000, 6, -3, 1, "5,000,000"},
      {500, 900, 4, 0, 2, "1,000"},  // 0 is always on the axis
      {0, 0, 6, 0, 1, "1"},          // nothing to show: still an axis
      {0, 3, 6, 0, 3, "3"},          // no step below 1 yen
      {0, 1.8e20, 6, 0, 4, "200,000,000,000,000,000,000"},
  };
  for (const Case& c : cases) {
    const AxisScale scale = axis_scale(c.low, c.high, c.intervals);
    EXPECT_EQ(scale.first, c.first) << c.high;
    EXPECT_EQ(scale.last, c.last) << c.high;
    EXPECT_EQ(scale.label(scale.last), c.top_label) << c.high;
    EXPECT_LE(static_cast<double>(scale.first) * scale.step(), c.low);
    EXPECT_GE(static_cast<double>(scale.last) * scale.step(), c.high);
  }
  EXPECT_EQ(axis_scale(-14609000, 1330000, 6).label(-3), "-15,000,000");
}

// --- figures made by hand -------------------------------------------------

struct HandFigures {
  ReportFigures figures;
  CategoryInfo info{};
  CategoryNames names{};

  HandFigures() {
    figures.start_month = 4;
    figures.latest_month = 12612;  // December 2026
    figures.today = HostDate{126, 12};
    info[0].count = 5;
    for (int j = 1; j <= 5; ++j) info[j].count = 1;
    info[5].sign = 1;
    info[5].in_summary = 1;
    set_name(5, 0, "<i>x</i>");
  }
  void set_name(int j, int s, const char* ascii) { std::strncpy(names[j][s].data(), ascii, NAME_BYTES - 1); }

  // A year from April of `fiscal_year`, the months read from `first` to
  // `last` slot, every month's selected rows as given.
  YearFigures& add_year(int16_t fiscal_year, int first, int last, int64_t income, int64_t spent) {
    auto year = std::make_unique<ReportYear>();
    year->fiscal_year = fiscal_year;
    for (int slot = 1; slot <= 12; ++slot) {
      const int k = 4 + slot - 2;
      year->figures.labels[slot] = (1900 + fiscal_year + k / 12) * 100 + k % 12 + 1;
      if (slot < first || slot > last) continue;
      year->figures.months[slot] = true;
      ++year->months_read;
      year->figures.totals[0][slot] = income;
      year->figures.totals[1][slot] = -spent;
      year->figures.matrix[0][0][slot] = income - spent;
      year->figures.totals[0][YEAR_TOTAL_SLOT] += income;
      year->figures.totals[1][YEAR_TOTAL_SLOT] -= spent;
      year->figures.matrix[0][0][YEAR_TOTAL_SLOT] += income - spent;
    }
    figures.years.push_back(std::move(year));
    return figures.years.back()->figures;
  }

  std::string page() {
    ReportContext context;
    context.info = &info;
    context.names = &names;
    context.data_directory = "/data/<dir>/";
    context.made_on = "2026-12";
    context.version = "ledgrix-export 0.1.0";
    return report_page(figures, context);
  }
};

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(ReportFigures, TheYearBeforeIsComparedOverTheMonthsBothRead) {
  HandFigures hand;
  hand.add_year(126, 1, 9, 100, 40);  // April to December 2026
  hand.add_year(125, 1, 12, 90, 50);
  hand.figures.years[1]->figures.months[4] = false;  // July 2025 missing
  const YearComparison comparison = compare_with_year_before(hand.figures);
  ASSERT_TRUE(comparison.has_year_before);
  EXPECT_EQ(comparison.common_months, 8);
  EXPECT_EQ(comparison.current[0], 800);
  EXPECT_EQ(comparison.before[0], 720);
  EXPECT_EQ(comparison.current[1], -320);
  EXPECT_EQ(comparison.before[1], -400);
  EXPECT_EQ(comparison.current[2], 480);
  EXPECT_EQ(comparison.before[2], 320);

  const std::string page = hand.page();
  EXPECT_TRUE(contains(page, "前年度の同じ月より <span class=\"up\" data-value=\"80\">+80円</span> (+11.1%)")) << page;
  EXPECT_TRUE(contains(page, "<span class=\"down\" data-value=\"-80\">-80円</span> (-20.0%)"));  // spent less
  EXPECT_TRUE(contains(page, "両方の年度にデータのある8か月どうしで比べます"));

  // The year before the newest is missing: the one before that is no year
  // before.
  HandFigures gap;
  gap.add_year(126, 1, 9, 100, 40);
  gap.add_year(124, 1, 12, 90, 50);
  EXPECT_FALSE(compare_with_year_before(gap.figures).has_year_before);
  EXPECT_TRUE(contains(gap.page(), "前年度のデータはありません"));
}

TEST(ReportFigures, AYearBeforeOfZeroAndDifferencesBeyondTheRange) {
  HandFigures zero;
  zero.add_year(126, 1, 12, 100, 0);
  zero.add_year(125, 1, 12, 0, 0);
  const std::string page = zero.page();
  EXPECT_TRUE(contains(page, "data-value=\"1200\">+1,200円</span> (前年度は0円)")) << "no percent of 0";

  HandFigures huge;
  huge.add_year(126, 12, 12, INT64_MAX, 0);
  huge.add_year(125, 12, 12, INT64_MIN + 1, 0);
  EXPECT_TRUE(contains(huge.page(), "data-value=\"9223372036854775807\">+9,223,372,036,854,775,807円</span>"))
      << "the difference stops at the limit";
}

TEST(ReportPage, NamesAreTextAndUnusualMonthsAreMarked) {
  HandFigures hand;
  YearFigures& year = hand.add_year(126, 1, 3, 100, 40);
  // Category 5 spends 100 each month, 900 in the third: that month lies
  // below the threshold, the others do not.
  for (int slot = 1; slot <= 3; ++slot) year.matrix[5][0][slot] = slot == 3 ? -900 : -100;
  year.thresholds[5] = -700;
  const std::string page = hand.page();
  EXPECT_TRUE(contains(page, "<!DOCTYPE html>\n<html lang=\"ja\">"));
  EXPECT_TRUE(contains(page, "<meta charset=\"utf-8\">"));
  EXPECT_TRUE(contains(page, "default-src 'none'"));
  EXPECT_FALSE(contains(page, "<script"));
  EXPECT_FALSE(contains(page, "<i>x</i>"));
  EXPECT_TRUE(contains(page, "&lt;i&gt;x&lt;/i&gt;"));
  EXPECT_TRUE(contains(page, "/data/&lt;dir&gt;/"));
  EXPECT_TRUE(contains(page, "<td class=\"unusual\" data-value=\"-900\"><span class=\"mark\""));
  EXPECT_TRUE(contains(page, "<td data-value=\"-100\">-100</td>"));
  // A month not read has no figure and so no mark, whatever the rule says.
  EXPECT_TRUE(contains(page, "<td class=\"no-data\">—</td>"));
}

TEST(ReportPage, SavingsBalancesAtEachYearsEnd) {
  HandFigures hand;
  hand.add_year(126, 1, 9, 100, 40);
  hand.info[1].count = 2;
  hand.info[4].count = 1;
  hand.figures.savings_rows = 2;
  SavingsScan& scan = hand.figures.savings;
  scan.found = true;
  scan.balance[1] = 700;
  scan.balance[2] = -50;
  scan.year_change[0][1] = 200;  // 2026
  scan.year_change[0][2] = -50;
  scan.year_found[0] = true;
  scan.year_change[2][1] = 500;  // 2024; 2025 held none
  scan.year_found[2] = true;
  const std::string page = hand.page();
  const std::size_t table = page.find("<table id=\"savings-table\"");
  ASSERT_NE(table, std::string::npos);
  const std::string savings = page.substr(table, page.find("</table>", table) - table);
  EXPECT_TRUE(contains(savings, "data-year=\"2026\""));
  EXPECT_TRUE(contains(savings, "data-year=\"2024\""));
  EXPECT_FALSE(contains(savings, "data-year=\"2023\"")) << "no column before the first year with savings";
  EXPECT_TRUE(contains(savings,
                       "<td data-value=\"700\">700</td><td data-value=\"500\">500</td>"
                       "<td data-value=\"500\">500</td>"));
  EXPECT_TRUE(
      contains(savings, "<td data-value=\"-50\">-50</td><td data-value=\"0\">0</td><td data-value=\"0\">0</td>"));
  // Number 2 has no deposit of its own: in the table, not in the chart,
  // neither the wide one nor the phone's.
  for (const char* id : {"id=\"chart-savings\"", "id=\"chart-savings-narrow\""}) {
    const std::size_t start = page.find(id);
    ASSERT_NE(start, std::string::npos) << id;
    const std::string chart = page.substr(start, page.find("</svg>", start) - start);
    EXPECT_EQ(chart.find("<g class=\"series\">"), chart.rfind("<g class=\"series\">")) << id << ": one line";
    EXPECT_NE(chart.find("<g class=\"series\">"), std::string::npos) << id;
  }
}

}  // namespace

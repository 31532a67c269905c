// Writing the report page.
#include "export/report_page.h"

#include <cmath>
#include <cstdio>

#include "export/export_text.h"
#include "export/html_text.h"
#include "export/svg_chart.h"
#include "ledger/accounting_year.h"
#include "ledger/summary_rows.h"

namespace {

// Turns figures that are already read into one self-contained HTML string. report_page writes the
// head and style sheet, then the sections in page order, then the footer, all appending to one
// Page. Names become UTF-8 once, in PageNames, and are escaped when Page::text writes them; markup
// and finished SVG go through Page::raw. The headline, the monthly chart and the summary read
// years[0] untested, so the sections run only when the list has a year, while the footer runs
// either way. Years are held as offsets from this constant: 126 is shown as 2026.
constexpr int FIRST_YEAR = 1900;

// The page allows itself nothing from outside: no script, no connection,
// no image but its own inline SVG; only its own style sheet.
constexpr char SECURITY_POLICY[] = "default-src 'none'; style-src 'unsafe-inline'; img-src data:";

// The class names here have to match those written by the functions below. Both the wide and the
// narrow drawing of a chart are in the page, and the 600px rule decides which one is displayed.
// The arrows of "up" and "down" are generated content, so the text of the element itself holds
// just the number.
constexpr char STYLE[] = R"css(
:root { color-scheme: light; }
body {
  margin: 0 auto; padding: 16px 24px 32px; max-width: 1160px; color: #222; background: #fff;
  font-family: "Hiragino Sans", "Hiragino Kaku Gothic ProN", "Noto Sans CJK JP", "Noto Sans JP",
    "Yu Gothic", YuGothic, Meiryo, "IPAexGothic", "IPAGothic", sans-serif;
  font-size: 14px; line-height: 1.5;
}
h1 { font-size: 26px; margin: 8px 0 0; }
h2 { font-size: 19px; margin: 32px 0 8px; padding-bottom: 4px; border-bottom: 2px solid #0072B2; }
h3 { font-size: 14px; margin: 0; color: #444; font-weight: normal; }
.lead { margin: 4px 0 0; color: #444; }
.note { color: #555; font-size: 13px; margin: 4px 0; }
.cards { display: flex; gap: 16px; flex-wrap: wrap; margin: 8px 0; }
.card { flex: 1 1 300px; border: 1px solid #bbb; border-radius: 6px; padding: 12px 16px; }
.card .figure { font-size: 28px; font-weight: bold; margin: 2px 0; font-variant-numeric: tabular-nums; }
.card .change { margin: 0; color: #333; }
.up::before { content: "\2191\00a0"; }
.down::before { content: "\2193\00a0"; }
figure { margin: 8px 0 16px; }
figcaption { color: #555; font-size: 13px; margin-top: 4px; }
svg.chart { display: block; max-width: 100%; height: auto; }
svg.chart-narrow { display: none; }
.small-charts { display: grid; grid-template-columns: repeat(auto-fill, minmax(250px, 1fr)); gap: 10px; }
.small-charts svg.chart { width: 100%; }
.legend { list-style: none; margin: 6px 0 0; padding: 0; display: flex; flex-wrap: wrap; gap: 4px 16px; }
.legend li { display: flex; align-items: center; gap: 6px; }
.table-scroll { overflow-x: auto; }
table { border-collapse: collapse; margin: 8px 0; font-variant-numeric: tabular-nums; }
caption { text-align: left; font-size: 13px; color: #444; padding-bottom: 4px; caption-side: top; }
th, td { padding: 2px 6px; border-bottom: 1px solid #e2e2e2; white-space: nowrap; }
thead th { border-bottom: 2px solid #888; font-weight: bold; text-align: right; background: #f4f4f4; }
thead th:first-child, thead th.text { text-align: left; }
tbody th { text-align: left; font-weight: normal; }
td { text-align: right; }
td.code { text-align: left; color: #555; font-family: ui-monospace, "DejaVu Sans Mono", monospace; }
td.text { text-align: left; }
tbody.group tr:first-child th, tbody.group tr:first-child td { border-top: 1px solid #999; }
tr.category th { font-weight: bold; }
tr.subcategory th { padding-left: 1.5em; }
tbody.selected th { font-weight: bold; }
td.unusual { background: #fbe3cf; font-weight: bold; }
.mark { color: #a33f00; margin-right: 2px; }
td.no-data { color: #999; }
footer { margin-top: 40px; border-top: 1px solid #bbb; padding-top: 8px; color: #444; font-size: 13px; }
footer dl { display: grid; grid-template-columns: max-content 1fr; gap: 2px 16px; margin: 0 0 8px; }
footer dt { font-weight: bold; }
footer dd { margin: 0; word-break: break-all; }
footer td.text { white-space: normal; }
@media (max-width: 600px) {
  body { padding: 12px 10px 24px; }
  h1 { font-size: 22px; }
  svg.chart-wide { display: none; }
  svg.chart-narrow { display: block; width: 100%; }
  .small-charts { grid-template-columns: 1fr; }
}
@page { margin: 12mm; }
@media print {
  * { -webkit-print-color-adjust: exact; print-color-adjust: exact; }
  body { max-width: none; padding: 0; font-size: 9pt; }
  h2 { break-after: avoid; margin-top: 16px; }
  figure, .cards, .card, svg.chart, caption { break-inside: avoid; }
  .card { flex-basis: 200px; }
  figure.small { break-inside: auto; }
  svg.chart-wide { max-height: 70mm; }
  .small-charts { grid-template-columns: repeat(auto-fill, minmax(200px, 1fr)); gap: 6px; }
  .table-scroll { overflow: visible; }
  thead { display: table-header-group; }
  tr { break-inside: avoid; }
  caption, thead, tbody.selected { break-after: avoid; }
  table > tbody:first-of-type > tr:nth-child(-n+4),
  table.summary > tbody.selected + tbody > tr:first-child { break-after: avoid; }
  th, td { padding: 1px 4px; }
}
)css";

// --- texts ------------------------------------------------------------------

std::string year_text(int fiscal_year) { return std::to_string(FIRST_YEAR + fiscal_year) + "年度"; }

// "2026-04" from a month label 202604.
std::string month_text(int32_t label) {
  // Two ints of up to eleven characters, the hyphen and the NUL take 24 bytes, so even a label out
  // of range is not cut.
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d", static_cast<int>(label / 100), static_cast<int>(label % 100));
  return text;
}

// Without a leading zero, unlike month_text: 202604 gives "4月".
std::string month_of_year_text(int32_t label) { return std::to_string(label % 100) + "月"; }

// "2026年4月〜2027年3月" for the labels of a year.
std::string span_text(const MonthLabels& labels) {
  const auto one = [](int32_t label) {
    return std::to_string(label / 100) + "年" + std::to_string(label % 100) + "月";
  };
  return one(labels[FIRST_MONTH_SLOT]) + "〜" + one(labels[LAST_MONTH_SLOT]);
}

// A code is category * 100 + sub-category, padded to four digits: sub-category 5 of category 2 is
// 205 and prints as "0205".
std::string code_text(int code) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d", code);
  return text;
}

// INT64_MIN has no positive counterpart and negating it would overflow, so it becomes the nearest
// value, INT64_MAX.
int64_t negated(int64_t value) { return value == INT64_MIN ? INT64_MAX : -value; }

// Subtraction that stops at the limits. It can overflow only when the result leaves the range on
// a's side, so a negative a means the lower limit and any other a the upper one.
int64_t difference(int64_t a, int64_t b) {
  int64_t result = 0;
  if (__builtin_sub_overflow(a, b, &result)) return a < 0 ? INT64_MIN : INT64_MAX;
  return result;
}

// What the page calls each name: the category file's text in UTF-8.
struct PageNames {
  // Indexed like the category reader's names: [j][0] is the name of category j itself, [j][s] that
  // of its sub-category s.
  std::string text[CATEGORY_SLOTS][CATEGORY_SLOTS];
};

// Converts all the names up front, since the charts, legends and tables use the same ones
// repeatedly.
void build_page_names(const CategoryNames& names, PageNames& out) {
  for (int j = 0; j < CATEGORY_SLOTS; ++j) {
    for (int s = 0; s < CATEGORY_SLOTS; ++s) out.text[j][s] = name_text(names[j][s]);
  }
}

// The counts bound loops that index fixed-size arrays, so they are forced into 0..most first. With
// most = 20, a count of -1 gives 0 (no rows) and 25 gives 20.
int clamp_count(int count, int most) { return count < 0 ? 0 : count > most ? most : count; }

// "0200 食費": the code keeps a category without a name told apart.
std::string category_label(const PageNames& names, int j) {
  const std::string& name = names.text[j][0];
  return name.empty() ? code_text(j * 100) : code_text(j * 100) + " " + name;
}

// --- building blocks --------------------------------------------------------

class Page {
 public:
  // Open to the callers because append_plain_number and append_amount write straight into it.
  std::string html;

  // For text that is data, in element content or in a double-quoted attribute value; both need the
  // escaping.
  void text(std::string_view utf8) { append_escaped(html, utf8); }
  // Nothing is escaped here, so pass only markup, literals or number texts made by the program. A
  // ledger name passed this way could break the page's structure.
  void raw(std::string_view markup) { html += markup; }

  // A table cell with the figure shown grouped and held exactly.
  void figure_cell(int64_t value, const char* css_class = nullptr, bool unusual = false) {
    html += "<td";
    if (css_class != nullptr) {
      html += " class=\"";
      html += css_class;
      html += '"';
    }
    // The attribute holds the digits without separators, so that a program can read the amount
    // back: the cell that shows -1,234,567 carries -1234567.
    html += " data-value=\"";
    append_plain_number(html, value);
    html += "\">";
    // The mark repeats in the text what the cell's colour says, for a reader or a print without
    // colours.
    if (unusual) html += "<span class=\"mark\" title=\"この費目のいつもの月より多い\">▲</span>";
    append_amount(html, value);
    html += "</td>";
  }
  // A month without a file is not a month of zero, so the cell shows a dash and carries no
  // data-value that could be read as 0.
  void empty_cell() { html += "<td class=\"no-data\">—</td>"; }
};

// The swatch is finished markup and goes in raw; the name comes from the ledger and is escaped.
void legend_item(Page& page, const std::string& swatch, const std::string& name) {
  page.raw("<li>");
  page.raw(swatch);
  page.raw("<span>");
  page.text(name);
  page.raw("</span></li>");
}

// --- 1. the headline ----------------------------------------------------

void headline_card(Page& page, const char* title, const char* id, int64_t value, const YearComparison& comparison,
                   int64_t current, int64_t before) {
  // The large figure and the change line cover different spans: value is the total of the whole
  // year, while current and before hold only the months read in both years. With 4 months read
  // this year and 12 the year before, the change compares 4 months with the same 4, so it can't be
  // derived from the two years' totals.
  page.raw("<div class=\"card\" id=\"");
  page.raw(id);
  page.raw("\"><h3>");
  page.text(title);
  page.raw("</h3><p class=\"figure\" data-value=\"");
  append_plain_number(page.html, value);
  page.raw("\">");
  append_amount(page.html, value);
  page.raw("円</p><p class=\"change\">");
  // The first two cases leave current and before at 0, so they get a sentence of their own instead
  // of a change of 0円.
  if (!comparison.has_year_before) {
    page.raw("前年度のデータはありません");
  } else if (comparison.common_months == 0) {
    page.raw("前年度に同じ月のデータがなく、比べられません");
  } else {
    const int64_t change = difference(current, before);
    // Twelve common months mean that both years are complete, and only then does the text speak of
    // the whole year before.
    page.raw(comparison.common_months == 12 ? "前年度より " : "前年度の同じ月より ");
    page.raw("<span class=\"");
    // The class selects the arrow in the style sheet; "same" has no arrow rule, so an unchanged
    // amount shows none.
    page.raw(change > 0 ? "up" : change < 0 ? "down" : "same");
    page.raw("\" data-value=\"");
    append_plain_number(page.html, change);
    page.raw("\">");
    // append_amount writes a minus sign but no plus, so a rise gets its sign here.
    if (change > 0) page.raw("+");
    append_amount(page.html, change);
    page.raw("円</span>");
    // A percentage of zero is undefined, so that case is put in words rather than divided.
    if (before != 0) {
      // Dividing by the magnitude keeps the sign of the percentage equal to that of the change. A
      // balance going from -200 to -100 changes by +100, which is +50.0%; dividing by -200 itself
      // would print -50.0%. The conversion comes before the multiplication by 100, so large
      // amounts don't overflow an integer.
      const long double percent = static_cast<long double>(change) / std::fabs(static_cast<long double>(before)) * 100;
      char text[64];
      std::snprintf(text, sizeof text, " (%+.1Lf%%)", percent);
      page.raw(text);
    } else {
      page.raw(" (前年度は0円)");
    }
  }
  page.raw("</p></div>");
}

void headline(Page& page, const ReportFigures& figures) {
  // Needs at least one year in the list; report_page tests that before it calls the sections.
  const ReportYear& newest = *figures.years[0];
  const YearFigures& year = newest.figures;
  const YearComparison comparison = compare_with_year_before(figures);
  page.raw("<section id=\"headline\" aria-labelledby=\"headline-title\"><h2 id=\"headline-title\">");
  page.text(year_text(newest.fiscal_year));
  page.raw("のあらまし</h2><p class=\"note\">");
  page.text(span_text(year.labels));
  page.raw("、");
  page.text(std::to_string(newest.months_read));
  page.raw("か月分。集計プロファイルで選んだ費目の合計です。支出は使った額で示します。");
  // The extra sentence is for 1 to 11 common months. With 0 the cards say that nothing can be
  // compared, and with 12 there is no restriction to explain.
  if (comparison.has_year_before && comparison.common_months != 0 && comparison.common_months != 12) {
    page.raw("前年度とは、両方の年度にデータのある");
    page.text(std::to_string(comparison.common_months));
    page.raw("か月どうしで比べます。");
  }
  page.raw("</p><div class=\"cards\">");
  headline_card(page, "選択収入", "headline-income", year.totals[0][YEAR_TOTAL_SLOT], comparison, comparison.current[0],
                comparison.before[0]);
  // Spending as a positive amount: "more" reads as more spent.
  headline_card(page, "選択支出", "headline-expenses", negated(year.totals[1][YEAR_TOTAL_SLOT]), comparison,
                negated(comparison.current[1]), negated(comparison.before[1]));
  // The balance keeps its sign and comes from the same matrix row that the comparison's third sum
  // adds up.
  headline_card(page, "選択収支", "headline-balance", year.matrix[0][0][YEAR_TOTAL_SLOT], comparison,
                comparison.current[2], comparison.before[2]);
  page.raw("</div></section>");
}

// --- 2. the monthly spending ----------------------------------------------

// The expense categories that the profile counts: the spending of the
// selected-expense row before the stiff codes move any of it.
bool is_counted_expense(const CategoryInfo& info, int j) { return info[j].sign == 1 && info[j].in_summary != 0; }

void monthly_chart(Page& page, const ReportFigures& figures, const CategoryInfo& info, const PageNames& names) {
  const ReportYear& newest = *figures.years[0];
  const YearFigures& year = newest.figures;
  // The chart is built completely before any markup is written, because an empty list of series
  // changes what the section contains.
  Chart chart;
  chart.id = "chart-monthly";
  chart.title = year_text(newest.fiscal_year) + "の月別支出 (費目別の積み上げ)";
  for (int slot = FIRST_MONTH_SLOT; slot <= LAST_MONTH_SLOT; ++slot) {
    ChartPoint point;
    point.label = month_of_year_text(year.labels[slot]);
    point.short_label = std::to_string(year.labels[slot] % 100);
    // The calendar year stands under the first month and under January. A year starting in April
    // 2026 has "2026年" below 4 and "2027年" below 1; one starting in January has it once, since
    // both conditions meet in the same slot.
    if (slot == FIRST_MONTH_SLOT || year.labels[slot] % 100 == 1)
      point.sublabel = std::to_string(year.labels[slot] / 100) + "年";
    // A month without a file keeps its place on the axis and is only flagged, so points and values
    // stay aligned by slot.
    point.has_data = year.months[slot];
    chart.points.push_back(point);
  }
  const int categories = clamp_count(info[0].count, MAX_CATEGORIES);
  for (int j = 1; j <= categories; ++j) {
    // A category left out here is missing from both the bars and the legend, since the legend is
    // written from the same series.
    if (!is_counted_expense(info, j)) continue;
    ChartSeries series;
    series.name = category_label(names, j);
    // The style follows the category number, not the position among the drawn series. If category
    // 2 isn't counted, category 3 still has style 2, the one it has in the yearly charts.
    series.style = j - 1;
    // Pushes one value for each slot, months without a file included, so that value i belongs to
    // point i. Stored spending is negative and is turned into the amount spent.
    for (int slot = FIRST_MONTH_SLOT; slot <= LAST_MONTH_SLOT; ++slot)
      series.values.push_back(negated(year.matrix[j][0][slot]));
    chart.series.push_back(series);
  }

  page.raw("<section id=\"monthly\" aria-labelledby=\"monthly-title\"><h2 id=\"monthly-title\">");
  page.text(year_text(newest.fiscal_year));
  page.raw("の月別支出</h2>");
  // The section is already open at this point, so this branch closes it itself before returning.
  if (chart.series.empty()) {
    page.raw("<p class=\"note\">集計プロファイルで数える支出の費目がありません。</p></section>");
    return;
  }
  page.raw("<figure>");
  // Both layouts are drawn from the same data; the style sheet displays one of them according to
  // the width of the window.
  page.raw(stacked_bar_chart(chart, ChartLayout::WIDE));
  page.raw(stacked_bar_chart(chart, ChartLayout::NARROW));
  page.raw("<ul class=\"legend\" aria-label=\"凡例\">");
  for (const ChartSeries& series : chart.series) legend_item(page, bar_swatch(series.style), series.name);
  page.raw(
      "</ul><figcaption>集計プロファイルで数える支出の費目を、月ごとに積み上げています (使った額。"
      "払い戻しが上回った月の費目は0として描きます)。数字は下の集計表にあります。</figcaption></figure></section>");
}

// --- 3. the years -----------------------------------------------------------

void yearly_section(Page& page, const ReportFigures& figures, const CategoryInfo& info, const PageNames& names) {
  // Used for the chart and for the table, so both show the same categories.
  const int categories = clamp_count(info[0].count, MAX_CATEGORIES);
  Chart chart;
  chart.id = "chart-yearly";
  chart.title = "費目ごとの年度合計の移り変わり";
  // Oldest first, left to right.
  for (auto it = figures.years.rbegin(); it != figures.years.rend(); ++it) {
    ChartPoint point;
    point.label = std::to_string(FIRST_YEAR + (*it)->fiscal_year);
    // Marks a year whose bar would look low merely because months are missing; the caption
    // explains the paler bar.
    point.partial = (*it)->months_read < 12;
    chart.points.push_back(point);
  }
  // Takes in the income categories and those outside the profile as well, unlike the monthly
  // chart, which keeps to counted expenses.
  for (int j = 1; j <= categories; ++j) {
    ChartSeries series;
    series.name = category_label(names, j);
    series.style = j - 1;
    // Has to run in the same reverse order as the loop that made the points, or the totals would
    // stand under the wrong years.
    for (auto it = figures.years.rbegin(); it != figures.years.rend(); ++it) {
      const int64_t total = (*it)->figures.matrix[j][0][YEAR_TOTAL_SLOT];
      // Spending as the amount spent, income as received.
      series.values.push_back(info[j].sign == 1 ? negated(total) : total);
    }
    chart.series.push_back(series);
  }

  page.raw("<section id=\"yearly\" aria-labelledby=\"yearly-title\"><h2 id=\"yearly-title\">費目ごとの年度合計</h2>");
  page.raw("<figure class=\"small\">");
  page.raw(small_bar_charts(chart));
  page.raw("<figcaption>");
  page.text(std::to_string(figures.years.size()));
  page.raw(
      "年度分、左が古い年度です。支出の費目は使った額、収入の費目は受け取った額で、それぞれの目盛りで描きます。"
      "薄い棒は12か月そろっていない年度です。</figcaption></figure>");

  page.raw(
      "<div class=\"table-scroll\"><table id=\"yearly-table\"><caption>費目ごとの年度合計 "
      "(円、集計表と同じ符号)</caption>"
      "<thead><tr><th scope=\"col\">コード</th><th scope=\"col\" class=\"text\">費目</th>");
  // The table runs newest first, the opposite of the chart. The body rows below walk the list in
  // this same order, which keeps each total under its heading.
  for (const auto& year : figures.years) {
    page.raw("<th scope=\"col\" data-year=\"");
    page.text(std::to_string(FIRST_YEAR + year->fiscal_year));
    page.raw("\">");
    page.text(year_text(year->fiscal_year));
    if (year->months_read < 12) {
      page.raw("<br>(");
      page.text(std::to_string(year->months_read));
      page.raw("か月)");
    }
    page.raw("</th>");
  }
  page.raw("</tr></thead><tbody>");
  for (int j = 1; j <= categories; ++j) {
    page.raw("<tr data-code=\"");
    page.text(code_text(j * 100));
    page.raw("\"><td class=\"code\">");
    page.text(code_text(j * 100));
    page.raw("</td><th scope=\"row\">");
    // The name may be empty; the code in the cell before it still identifies the row.
    page.text(names.text[j][0]);
    page.raw("</th>");
    // The amounts keep the ledger's sign, as the caption says: spending that the chart draws as
    // 5,000 upwards stands here as -5,000.
    for (const auto& year : figures.years) page.figure_cell(year->figures.matrix[j][0][YEAR_TOTAL_SLOT]);
    page.raw("</tr>");
  }
  page.raw("</tbody></table></div></section>");
}

// --- 4. the savings ---------------------------------------------------------

void savings_section(Page& page, const ReportFigures& figures, const CategoryInfo& info, const PageNames& names) {
  const SavingsScan& scan = figures.savings;
  const int rows = figures.savings_rows;
  // A number with a deposit of its own: the others (salary, say) hold only
  // income, which the list counts as withdrawn, and are left to the table.
  const int deposit_rows = clamp_count(info[SAVINGS_DEPOSIT_CATEGORY].count, MAX_SUBCATEGORIES);
  page.raw("<section id=\"savings\" aria-labelledby=\"savings-title\"><h2 id=\"savings-title\">預貯金の残高</h2>");
  // Without a savings entry there is no balance to trace back, so the section ends with a note and
  // has neither chart nor table.
  if (!scan.found) {
    page.raw("<p class=\"note\">今月から遡った記帳に、預金 (費目4) と収入 (費目1) の記帳がありません。</p></section>");
    return;
  }
  // Back from today's year to the oldest year that held a savings entry.
  int oldest_back = 0;
  for (int back = 0; back < SAVINGS_SCAN_YEARS; ++back) {
    // The last match wins, so gaps are kept: with entries in years 0 and 3 back, the result is 3
    // and the years 1 and 2 back are shown too, with the balances carried through them.
    if (scan.year_found[back]) oldest_back = back;
  }
  // The balance at the end of the year `back` years ago: the balance now
  // less what the later years added.
  std::vector<SavingsBalances> at_end(static_cast<std::size_t>(oldest_back) + 1);
  // Index 0 is the current year, whose balance is the scan's own and counts up to this month.
  at_end[0] = scan.balance;
  // Each step needs the one before it, so the order is fixed. With 500 now and +200 added this
  // year, last year ended at 300; if last year added 50, the year before it ended at 250. The
  // subtraction stops at the int64_t limits.
  for (int back = 1; back <= oldest_back; ++back) {
    for (int k = 0; k < CATEGORY_SLOTS; ++k) {
      at_end[static_cast<std::size_t>(back)][k] = difference(at_end[static_cast<std::size_t>(back) - 1][k],
                                                             scan.year_change[static_cast<std::size_t>(back) - 1][k]);
    }
  }
  // These are calendar years counted back from today, not the accounting years of the other
  // sections.
  const int today_year = FIRST_YEAR + figures.today.year_since_1900;
  // The number comes first, so rows without names stay distinct. With deposit "A" and income "B",
  // row 3 reads "3 A / B"; with the income name alone it reads "3 B", and with neither just "3".
  const auto row_label = [&](int k) {
    const std::string& deposit = names.text[SAVINGS_DEPOSIT_CATEGORY][k];
    const std::string& income = names.text[SAVINGS_INCOME_CATEGORY][k];
    std::string label = std::to_string(k);
    if (!deposit.empty()) label += " " + deposit;
    if (!income.empty()) label += (deposit.empty() ? " " : " / ") + income;
    return label;
  };

  Chart chart;
  chart.id = "chart-savings";
  chart.title = "預貯金の残高の移り変わり (各年末)";
  for (int back = oldest_back; back >= 0; --back) {
    ChartPoint point;
    point.label = std::to_string(today_year - back) + "年";
    // Only the current year isn't a year-end balance, so its point says so.
    if (back == 0) point.sublabel = "今月まで";
    chart.points.push_back(point);
  }
  // Both limits apply: the rows of the table and the numbers that have a deposit sub-category.
  // Numbering starts at 1 because index 0 belongs to the category itself.
  for (int k = 1; k <= rows && k <= deposit_rows; ++k) {
    bool any = false;
    // One balance other than 0 at some year's end is enough to draw the line; a row at 0
    // throughout appears in the table only.
    for (const SavingsBalances& balances : at_end) any = any || balances[k] != 0;
    if (!any) continue;
    ChartSeries series;
    series.name = row_label(k);
    // Tied to the row number, so a line keeps its style when other rows are left out.
    series.style = k - 1;
    // Oldest first, matching the order in which the points were added.
    for (int back = oldest_back; back >= 0; --back) series.values.push_back(at_end[static_cast<std::size_t>(back)][k]);
    chart.series.push_back(series);
  }

  page.raw(
      "<p class=\"note\">預金 (費目4) に入れた額から収入 (費目1) の同じ番号の項目で引き出した額を引いた残高を、"
      "今月から遡って最大10年分の記帳で、各年の年末 (今年は今月まで) "
      "について示します。今年の欄は預貯金一覧と同じです。</p>");
  // Every remaining row can be 0 at each year's end even though entries were found, in which case
  // a note replaces the figure. The table still follows.
  if (chart.series.empty()) {
    page.raw("<p class=\"note\">残高はどの年末もすべて0円です。</p>");
  } else {
    page.raw("<figure>");
    page.raw(line_chart(chart, ChartLayout::WIDE));
    page.raw(line_chart(chart, ChartLayout::NARROW));
    page.raw("<ul class=\"legend\" aria-label=\"凡例\">");
    for (const ChartSeries& series : chart.series) legend_item(page, line_swatch(series.style), series.name);
    page.raw(
        "</ul><figcaption>番号ごとの残高 "
        "(円)。預金の側に項目のない番号と、0円のままの番号は表だけに示します。</figcaption></figure>");
  }

  page.raw(
      "<div class=\"table-scroll\"><table id=\"savings-table\"><caption>預貯金の残高 (円): 4.預金 − "
      "1.収入、各年末</caption>"
      "<thead><tr><th scope=\"col\">No</th><th scope=\"col\" class=\"text\">1.収入</th>"
      "<th scope=\"col\" class=\"text\">4.預金</th>");
  // Newest first, so the column nearest the names is the current year. The cells of the body below
  // count back in the same way.
  for (int back = 0; back <= oldest_back; ++back) {
    page.raw("<th scope=\"col\" data-year=\"");
    page.text(std::to_string(today_year - back));
    page.raw("\">");
    page.text(std::to_string(today_year - back));
    page.raw(back == 0 ? "年<br>(今月まで)</th>" : "年末</th>");
  }
  page.raw("</tr></thead><tbody>");
  // Goes through all the rows, including those the chart passes over for having no deposit name or
  // no balance.
  for (int k = 1; k <= rows; ++k) {
    page.raw("<tr data-row=\"");
    page.text(std::to_string(k));
    page.raw("\"><td class=\"code\">");
    page.text(std::to_string(k));
    page.raw("</td><td class=\"text\">");
    page.text(names.text[SAVINGS_INCOME_CATEGORY][k]);
    page.raw("</td><th scope=\"row\">");
    page.text(names.text[SAVINGS_DEPOSIT_CATEGORY][k]);
    page.raw("</th>");
    for (int back = 0; back <= oldest_back; ++back) page.figure_cell(at_end[static_cast<std::size_t>(back)][k]);
    page.raw("</tr>");
  }
  page.raw("</tbody></table></div></section>");
}

// --- 5. the summary table -------------------------------------------------

void summary_row(Page& page, const char* css_class, const std::string& code, const std::string& name,
                 const AmountRow& row, const YearFigures& year, int unusual_category, const CategoryInfo& info) {
  page.raw("<tr class=\"");
  page.raw(css_class);
  page.raw("\" data-code=\"");
  page.text(code);
  page.raw("\"><td class=\"code\">");
  page.text(code);
  page.raw("</td><th scope=\"row\">");
  page.text(name);
  page.raw("</th>");
  // Remembers whether the row shows a month at all, which decides between a total and a dash at
  // its end.
  bool any_month = false;
  for (int slot = FIRST_MONTH_SLOT; slot <= LAST_MONTH_SLOT; ++slot) {
    // The test is whether the month was read, not whether the amount is 0: a month with a file but
    // no entry in this category shows 0, a month without a file a dash.
    if (!year.months[slot]) {
      page.empty_cell();
      continue;
    }
    any_month = true;
    // Category 0 switches the marks off, as the callers do for the three selected rows and for
    // sub-categories; the test comes first, so is_unusual_month isn't called with it.
    const bool unusual =
        unusual_category != 0 && is_unusual_month(unusual_category, slot, info, year.matrix, year.thresholds);
    page.figure_cell(row[slot], unusual ? "unusual" : nullptr, unusual);
  }
  if (any_month) {
    page.figure_cell(row[YEAR_TOTAL_SLOT], "total");
  } else {
    page.empty_cell();
  }
  page.raw("</tr>");
}

void summary_section(Page& page, const ReportFigures& figures, const CategoryInfo& info, const PageNames& names) {
  const ReportYear& newest = *figures.years[0];
  const YearFigures& year = newest.figures;
  page.raw("<section id=\"summary\" aria-labelledby=\"summary-title\"><h2 id=\"summary-title\">");
  page.text(year_text(newest.fiscal_year));
  page.raw("の集計表</h2><div class=\"table-scroll\"><table id=\"summary-table\" class=\"summary\"><caption>");
  page.text(span_text(year.labels));
  page.raw(
      " (円)。<span class=\"mark\">▲</span>は、その費目のその年度の月平均より標準偏差ひとつ分以上多く使った月です"
      " (5番以降の支出の費目)。— はデータのない月です。</caption><thead><tr><th scope=\"col\">コード</th>"
      "<th scope=\"col\" class=\"text\">項目</th>");
  for (int slot = FIRST_MONTH_SLOT; slot <= LAST_MONTH_SLOT; ++slot) {
    page.raw("<th scope=\"col\">");
    page.text(month_text(year.labels[slot]));
    page.raw("</th>");
  }
  page.raw("<th scope=\"col\">年間合計</th></tr></thead><tbody class=\"selected\">");
  // These three rows come from the sources the headline uses, but with the ledger's signs, so
  // selected expenses that a card shows as 5,000 appear here as -5,000. Their codes are marks
  // rather than numbers, and they take no part in the unusual-month check.
  summary_row(page, "selected", "****", "選択収支", year.matrix[0][0], year, 0, info);
  summary_row(page, "selected", "++++", "選択収入", year.totals[0], year, 0, info);
  summary_row(page, "selected", "----", "選択支出", year.totals[1], year, 0, info);
  page.raw("</tbody>");

  RowCodes row_codes{};
  build_row_codes(info, row_codes);
  bool group_open = false;
  // Element 0 holds the number of codes and the codes follow from 1, so the loop includes its
  // upper bound.
  for (int i = 1; i <= row_codes[0]; ++i) {
    const int code = row_codes[i];
    if (code == 0) continue;  // the screen's blank separators: a group each here
    // Splits the code into its two indexes: 205 is category 2, sub-category 5, and 200 is category
    // 2 itself.
    const int j = code / 100;
    const int s = code % 100;
    // A category's own row starts a new group, and the sub-categories after it join that group.
    // The group before it has to be closed first, except at the first category, where none is
    // open.
    if (s == 0) {
      if (group_open) page.raw("</tbody>");
      page.raw("<tbody class=\"group\">");
      group_open = true;
      summary_row(page, "category", code_text(code), names.text[j][0], year.matrix[j][0], year, j, info);
    } else {
      // Passing 0 leaves sub-category rows unmarked; unusual months show on the category's row
      // alone.
      summary_row(page, "subcategory", code_text(code), names.text[j][s], year.matrix[j][s], year, 0, info);
    }
  }
  // The last group has no following category to close it, so it is closed here, if one was opened.
  if (group_open) page.raw("</tbody>");
  page.raw("</table></div></section>");
}

// --- the footer -------------------------------------------------------------

void footer(Page& page, const ReportFigures& figures, const ReportContext& context) {
  // Brings the newest month to the form of the month labels: 12604 gives (1900 + 126) * 100 + 4 =
  // 202604. It can then be printed by month_text and compared with the labels below.
  const int latest_label = (FIRST_YEAR + figures.latest_month / 100) * 100 + figures.latest_month % 100;
  page.raw("<footer><dl><dt>データのディレクトリ</dt><dd id=\"data-directory\">");
  page.text(context.data_directory);
  page.raw("</dd><dt>最新の記帳月</dt><dd>");
  page.text(month_text(latest_label));
  page.raw("</dd><dt>作成日</dt><dd id=\"made-on\">");
  page.text(context.made_on);
  page.raw("</dd><dt>プログラム</dt><dd id=\"version\">");
  page.text(context.version);
  page.raw(
      "</dd></dl><table id=\"months-table\"><caption>読んだ月とない月 (最新の記帳月より後の月は数えません)</caption>"
      "<thead><tr><th scope=\"col\">年度</th><th scope=\"col\">読んだ月</th>"
      "<th scope=\"col\" class=\"text\">ない月</th></tr></thead><tbody>");
  // The years with data, newest first; a year without any month file
  // between two of them is named below the table, and the empty years
  // before the oldest are left out.
  for (const auto& year_pointer : figures.years) {
    const ReportYear& year = *year_pointer;
    page.raw("<tr><th scope=\"row\">");
    page.text(year_text(year.fiscal_year));
    page.raw("</th><td data-value=\"");
    append_plain_number(page.html, year.months_read);
    page.raw("\">");
    append_plain_number(page.html, year.months_read);
    page.raw("</td><td class=\"text\">");
    std::string missing;
    for (int slot = FIRST_MONTH_SLOT; slot <= LAST_MONTH_SLOT; ++slot) {
      const int32_t label = year.figures.labels[slot];
      // Skips the months read and those after the newest month, which are not missing but still to
      // come. Comparing labels as numbers follows the calendar, since the year stands above the
      // month: 202612 is less than 202701.
      if (year.figures.months[slot] || label > latest_label) continue;
      if (!missing.empty()) missing += ", ";
      missing += month_text(label);
    }
    page.text(missing.empty() ? "なし" : missing);
    page.raw("</td></tr>");
  }
  page.raw("</tbody></table>");
  std::string gaps;
  // The footer is written even when there are no years, and back() needs an element.
  if (!figures.years.empty()) {
    const int oldest = figures.years.back()->fiscal_year;
    for (int16_t empty_year : figures.years_without_files) {
      // Names only gaps within the data. With files from 2020 on and none for 2023, 2023 is
      // listed, while an empty 2015 is passed over.
      if (empty_year < oldest) continue;
      if (!gaps.empty()) gaps += "、";
      gaps += year_text(empty_year);
    }
  }
  if (!gaps.empty()) {
    page.raw("<p class=\"note\" id=\"years-without-files\">月のファイルがひとつもない年度: ");
    page.text(gaps);
    page.raw("</p>");
  }
  page.raw("</footer>");
}

}  // namespace

// The context's info and names are dereferenced without a test, so both pointers must be set, even
// for a report without years.
std::string report_page(const ReportFigures& figures, const ReportContext& context) {
  const CategoryInfo& info = *context.info;
  // A square table of strings is large for the stack, so it lives on the heap until the page is
  // finished.
  auto names = std::make_unique<PageNames>();
  build_page_names(*context.names, *names);

  Page page;
  // Saves repeated copying while the text grows; it is a starting size, not a limit.
  page.html.reserve(256 * 1024);
  page.raw(
      "<!DOCTYPE html>\n<html lang=\"ja\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<meta http-equiv=\"Content-Security-Policy\" content=\"");
  // Can go in raw because the policy contains only single quotes and the attribute around it uses
  // double ones.
  page.raw(SECURITY_POLICY);
  page.raw("\">\n<meta name=\"generator\" content=\"");
  page.text(context.version);
  // An empty icon, so that a browser asks no server for one.
  page.raw("\">\n<link rel=\"icon\" href=\"data:,\">\n<title>家計簿のまとめ");
  if (!figures.years.empty()) {
    page.raw(" ");
    page.text(year_text(figures.years[0]->fiscal_year));
  }
  page.raw("</title>\n<style>");
  // Has to stay unescaped: a browser doesn't decode character references inside a style element,
  // so a selector such as "table > tbody" would stop working.
  page.raw(STYLE);
  page.raw("</style>\n</head>\n<body>\n");
  page.raw("<header><h1>家計簿のまとめ</h1><p class=\"lead\">");
  // This test is what lets the sections below read years[0]. Without a year the page has its
  // header and footer but no main element.
  if (figures.years.empty()) {
    page.raw("データのある年度がありません。</p></header>");
  } else {
    const std::size_t count = figures.years.size();
    page.text(year_text(figures.years[count - 1]->fiscal_year));
    // With one year, the oldest and the newest are the same, so it is named once instead of as a
    // range.
    if (count > 1) {
      page.raw("から");
      page.text(year_text(figures.years[0]->fiscal_year));
      page.raw("までの");
    } else {
      page.raw("の");
    }
    page.text(std::to_string(count));
    page.raw("年度分 (年度は");
    page.text(std::to_string(figures.start_month));
    page.raw("月から)。</p></header>\n<main>\n");
    headline(page, figures);
    monthly_chart(page, figures, info, *names);
    yearly_section(page, figures, info, *names);
    savings_section(page, figures, info, *names);
    summary_section(page, figures, info, *names);
    page.raw("\n</main>\n");
  }
  footer(page, figures, context);
  page.raw("\n</body>\n</html>\n");
  // html is a member of a local object, not a local itself, so a plain return would copy the whole
  // page; the move hands its buffer to the caller.
  return std::move(page.html);
}

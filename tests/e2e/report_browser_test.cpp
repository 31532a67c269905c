// ledgrix-export report through the real executable, opened in headless
// Chromium: the page loads without a console message and without any
// network request, refers to nothing outside itself and holds no element a
// ledger's text could have injected; its tables, read back from the DOM the
// browser dumps, equal the summary CSV of the same ledger cell by cell; a
// screenshot 1280 pixels wide shows every chart. A hostile ledger (markup
// and control bytes in its names, a year without files, sums beyond 32
// bits) and a ledger of one month still give such a page.
//
// With LEDGRIX_REPORT_SCREENSHOT=FILE the demo ledger's screenshot is also
// written to FILE (tools/make-report-screenshot makes the README's).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/support/chromium.h"
#include "tests/support/csv_reader.h"
#include "tests/support/environment.h"
#include "tests/support/fixtures.h"
#include "tests/support/html_dom.h"
#include "tests/support/png_image.h"
#include "tests/support/process.h"
#include "tests/support/sjis_literal.h"
#include "tests/support/startup_fixtures.h"

namespace {

constexpr int PAGE_WIDTH = 1280;
constexpr int TALL_WINDOW = 2000;

// --- what a page must not hold ------------------------------------------

// The elements the report is made of; anything else was injected.
const std::set<std::string> REPORT_ELEMENTS = {
    "html",   "head", "meta", "title",  "style",      "link",  "body",    "header", "main",     "section",
    "footer", "h1",   "h2",   "h3",     "p",          "div",   "span",    "br",     "ul",       "li",
    "dl",     "dt",   "dd",   "figure", "figcaption", "table", "caption", "thead",  "tbody",    "tr",
    "th",     "td",   "svg",  "g",      "rect",       "line",  "circle",  "path",   "polyline", "text"};

std::string lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// A text (an attribute's value, a style sheet) that names a resource: a
// URL scheme that fetches, or url() with anything but a fragment.
bool names_a_resource(const std::string& text) {
  const std::string value = lower(text);
  for (const char* scheme : {"http:", "https:", "file:", "ftp:", "ws:", "wss:", "//"}) {
    if (value.find(scheme) != std::string::npos) return true;
  }
  for (std::size_t at = value.find("url("); at != std::string::npos; at = value.find("url(", at + 1)) {
    std::size_t inner = at + 4;
    while (inner < value.size() && (value[inner] == ' ' || value[inner] == '"' || value[inner] == '\'')) ++inner;
    if (inner >= value.size() || value[inner] != '#') return true;
  }
  return value.find("@import") != std::string::npos;
}

// Everything about a dumped DOM that would make the page unsafe or not
// self-contained, one line each; empty for a good page.
std::vector<std::string> unsafe_parts(const HtmlNode& node) {
  std::vector<std::string> problems;
  if (node.is_text) return problems;
  if (!node.tag.empty() && REPORT_ELEMENTS.count(node.tag) == 0) problems.push_back("element <" + node.tag + ">");
  for (const auto& [name, value] : node.attributes) {
    if (name.rfind("on", 0) == 0) problems.push_back("handler " + name + " on <" + node.tag + ">");
    if (name == "href" || name == "src" || name == "xlink:href" || name == "srcset" || name == "action") {
      if (!(value.rfind("#", 0) == 0 || value.rfind("data:", 0) == 0)) {
        problems.push_back(name + "=\"" + value + "\" on <" + node.tag + ">");
      }
    }
    if (names_a_resource(value)) problems.push_back("a resource in " + name + "=\"" + value + "\"");
  }
  if (node.tag == "style" && names_a_resource(node.text_content())) problems.push_back("a resource in <style>");
  for (const HtmlNode& child : node.children) {
    for (std::string& problem : unsafe_parts(child)) problems.push_back(std::move(problem));
  }
  return problems;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += "  " + line + "\n";
  return text;
}

// --- reading the page's tables ------------------------------------------

std::vector<const HtmlNode*> elements_named(const HtmlNode& node, const std::string& tag) {
  std::vector<const HtmlNode*> found;
  find_elements(
      node, [&](const HtmlNode& n) { return n.tag == tag; }, found);
  return found;
}

std::vector<const HtmlNode*> child_elements(const HtmlNode& node) {
  std::vector<const HtmlNode*> children;
  for (const HtmlNode& child : node.children) {
    if (!child.is_text) children.push_back(&child);
  }
  return children;
}

// A figure cell as the CSV would hold it: the data-value, or "" for none.
std::string cell_value(const HtmlNode& cell) {
  const std::string* value = cell.attribute("data-value");
  return value != nullptr ? *value : "";
}

// The rows of a table's body that carry `key` (data-code, data-row), by it.
std::map<std::string, const HtmlNode*> rows_by(const HtmlNode& table, const char* key) {
  std::map<std::string, const HtmlNode*> rows;
  for (const HtmlNode* row : elements_named(table, "tr")) {
    if (const std::string* value = row->attribute(key)) rows[*value] = row;
  }
  return rows;
}

// The summary table equals the summary CSV: the month headers, and each
// record in order: its code, its own name (the sub-category's, or the
// category's on a category row) and the twelve months and the total.
void expect_summary_table_is_csv(const HtmlNode& document, const std::string& csv_text) {
  std::vector<CsvRecord> csv;
  std::string error;
  ASSERT_TRUE(read_strict_csv(csv_text, csv, error)) << error;
  ASSERT_GE(csv.size(), 4u);
  const HtmlNode* table = element_by_id(document, "summary-table");
  ASSERT_NE(table, nullptr);

  const std::vector<const HtmlNode*> head_rows = elements_named(*elements_named(*table, "thead").at(0), "tr");
  ASSERT_EQ(head_rows.size(), 1u);
  const std::vector<const HtmlNode*> headers = child_elements(*head_rows[0]);
  ASSERT_EQ(headers.size(), 15u);
  for (int month = 1; month <= 12; ++month) {
    EXPECT_EQ(headers[static_cast<std::size_t>(month) + 1]->text_content(),
              csv[0][static_cast<std::size_t>(month) + 2]);
  }

  std::vector<const HtmlNode*> rows;
  for (const HtmlNode* row : elements_named(*table, "tr")) {
    if (row->attribute("data-code") != nullptr) rows.push_back(row);
  }
  ASSERT_EQ(rows.size(), csv.size() - 1) << "one row per CSV record";
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const CsvRecord& record = csv[r + 1];
    const std::vector<const HtmlNode*> cells = child_elements(*rows[r]);
    ASSERT_EQ(cells.size(), 15u) << record[0];
    EXPECT_EQ(*rows[r]->attribute("data-code"), record[0]);
    EXPECT_EQ(cells[0]->text_content(), record[0]);
    EXPECT_EQ(cells[1]->tag, "th");
    // A sub-category row (NNSS) names its sub-category; the others their own.
    const bool subcategory_row = record[0].size() == 4 && record[0][0] != '*' && record[0][0] != '+' &&
                                 record[0][0] != '-' && record[0].substr(2) != "00";
    EXPECT_EQ(cells[1]->text_content(), subcategory_row ? record[2] : record[1]) << record[0];
    for (std::size_t c = 2; c < 15; ++c) {
      EXPECT_EQ(cell_value(*cells[c]), record[c + 1]) << record[0] << " column " << csv[0][c + 1];
    }
  }
}

// One CSV record by its code.
std::map<std::string, CsvRecord> records_by_code(const std::string& csv_text) {
  std::vector<CsvRecord> csv;
  std::string error;
  EXPECT_TRUE(read_strict_csv(csv_text, csv, error)) << error;
  std::map<std::string, CsvRecord> records;
  for (std::size_t i = 1; i < csv.size(); ++i) records[csv[i][0]] = csv[i];
  return records;
}

// --- the screenshot -------------------------------------------------------

struct Rect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

// A copy of the page with `style` put first in its style sheet and
// `script` run at the end of its body (the page's policy, which forbids
// scripts, left out). The layout does not change unless the style or the
// script changes it.
std::string page_copy(const std::string& page_path, const TempDir& scratch, const std::string& name,
                      const std::string& style, const std::string& script) {
  std::string html = read_text_file(page_path);
  if (!script.empty()) {
    const std::size_t policy = html.find("<meta http-equiv=\"Content-Security-Policy\"");
    EXPECT_NE(policy, std::string::npos);
    if (policy != std::string::npos) html.erase(policy, html.find('>', policy) + 1 - policy);
    const std::size_t body_end = html.rfind("</body>");
    EXPECT_NE(body_end, std::string::npos);
    if (body_end != std::string::npos) html.insert(body_end, "<script>" + script + "</script>");
  }
  const std::size_t sheet = html.find("<style>");
  EXPECT_NE(sheet, std::string::npos);
  if (sheet != std::string::npos) html.insert(sheet + 7, style);
  scratch.write(name, html);
  return scratch.file(name);
}

// Where each chart lies on the page, measured by the browser itself in a
// copy of the page with a script added, which only writes attributes after
// the page is laid out.
std::map<std::string, Rect> chart_positions(const std::string& chromium, const std::string& page_path,
                                            const TempDir& scratch, int height) {
  const std::string measured =
      page_copy(page_path, scratch, "measured.html", "",
                "for (const e of document.querySelectorAll('.chart[id]')) {"
                " const r = e.getBoundingClientRect();"
                " e.setAttribute('data-rect', [r.left + scrollX, r.top + scrollY, r.width, r.height]"
                ".map(Math.round).join(' ')); }");
  const PageLoad load = load_page(chromium, measured, PAGE_WIDTH, height);
  EXPECT_TRUE(load.ran) << load.failure;
  HtmlNode document;
  std::string error;
  EXPECT_TRUE(read_dumped_dom(load.dom, document, error)) << error;
  std::map<std::string, Rect> positions;
  std::vector<const HtmlNode*> charts;
  find_elements(
      document, [](const HtmlNode& n) { return n.attribute("data-rect") != nullptr; }, charts);
  for (const HtmlNode* chart : charts) {
    Rect rect;
    std::sscanf(chart->attribute("data-rect")->c_str(), "%d %d %d %d", &rect.left, &rect.top, &rect.width,
                &rect.height);
    positions[*chart->attribute("id")] = rect;
  }
  return positions;
}

bool is_near_white(const uint8_t* pixel) { return pixel[0] > 240 && pixel[1] > 240 && pixel[2] > 240; }

// The share of pixels in the rectangle that are not (near) white.
double ink_share(const RgbImage& image, const Rect& rect) {
  long ink = 0;
  long all = 0;
  for (int y = std::max(rect.top, 0); y < std::min(rect.top + rect.height, image.height); ++y) {
    for (int x = std::max(rect.left, 0); x < std::min(rect.left + rect.width, image.width); ++x) {
      ++all;
      if (!is_near_white(image.at(x, y))) ++ink;
    }
  }
  return all == 0 ? 0 : static_cast<double>(ink) / static_cast<double>(all);
}

// How many of the palette's colours (black left out: text is black too)
// stand in the rectangle on at least `least` pixels, as they are or as the
// lighter bars of incomplete years show them (40% over white).
int palette_colours_in(const RgbImage& image, const Rect& rect, int least) {
  static const uint8_t PALETTE[][3] = {{0xE6, 0x9F, 0x00}, {0x56, 0xB4, 0xE9}, {0x00, 0x9E, 0x73}, {0xF0, 0xE4, 0x42},
                                       {0x00, 0x72, 0xB2}, {0xD5, 0x5E, 0x00}, {0xCC, 0x79, 0xA7}};
  int counts[7] = {};
  for (int y = std::max(rect.top, 0); y < std::min(rect.top + rect.height, image.height); ++y) {
    for (int x = std::max(rect.left, 0); x < std::min(rect.left + rect.width, image.width); ++x) {
      const uint8_t* pixel = image.at(x, y);
      for (int c = 0; c < 7; ++c) {
        bool near = false;
        for (double share : {1.0, 0.4}) {
          int off = 0;
          for (int i = 0; i < 3; ++i) {
            const double shown = PALETTE[c][i] * share + 255 * (1 - share);
            off = std::max(off, static_cast<int>(std::abs(pixel[i] - shown)));
          }
          near = near || off <= 8;
        }
        if (near) ++counts[c];
      }
    }
  }
  return static_cast<int>(std::count_if(std::begin(counts), std::end(counts), [&](int n) { return n >= least; }));
}

// --- the fixture ----------------------------------------------------------

class ReportInBrowser : public ::testing::Test {
 protected:
  void SetUp() override {
    chromium_ = find_chromium();
    if (chromium_.empty()) {
      if (install_deps_provides_chromium()) {
        FAIL() << "chromium is not installed (tools/install-deps installs it; " << CHROMIUM_VARIABLE
               << " may name another)";
      }
      SKIP_FOR_MISSING_TOOL("chromium", "no chromium on this machine: install it, or set " << CHROMIUM_VARIABLE);
    }
    locale_ = utf8_locale_name();
    ASSERT_FALSE(locale_.empty()) << "no UTF-8 locale on this machine";
  }

  ProcessResult run_export(const std::vector<std::string>& args, const std::string& directory, const char* today) {
    return run_export_tool(args, directory, today, locale_);
  }

  // The report of the ledger in `directory` into out_, its path.
  std::string make_report(const std::string& directory, const char* today, const std::vector<std::string>& options) {
    std::vector<std::string> args = {"report", "-o", out_.file("report.html")};
    args.insert(args.end(), options.begin(), options.end());
    const ProcessResult made = run_export(args, directory, today);
    EXPECT_EQ(made.status, 0) << made.err;
    EXPECT_EQ(made.out, "");
    return out_.file("report.html");
  }

  std::string summary_csv(const std::string& directory, const char* today, std::vector<std::string> options) {
    options.insert(options.begin(), "summary");
    const ProcessResult csv = run_export(options, directory, today);
    EXPECT_EQ(csv.status, 0) << csv.err;
    return csv.out;
  }

  // Loads the page and checks what every report must be: it loads, says
  // nothing on the console, asks the network for nothing, and holds only
  // its own elements and nothing from outside.
  void load_clean_page(const std::string& page, HtmlNode& document) {
    const PageLoad load = load_page(chromium_, page, PAGE_WIDTH, TALL_WINDOW);
    ASSERT_TRUE(load.ran) << load.failure;
    EXPECT_EQ(load.console, std::vector<std::string>{}) << "console messages";
    EXPECT_EQ(load.requests, std::vector<std::string>{}) << "network requests";
    std::string error;
    ASSERT_TRUE(read_dumped_dom(load.dom, document, error)) << error;
    const std::vector<std::string> problems = unsafe_parts(document);
    EXPECT_TRUE(problems.empty()) << joined(problems);
    const std::vector<const HtmlNode*> html = elements_named(document, "html");
    ASSERT_EQ(html.size(), 1u);
    ASSERT_NE(html[0]->attribute("lang"), nullptr);
    EXPECT_EQ(*html[0]->attribute("lang"), "ja");
  }

  // The screenshot down to the last chart, checked: not blank, each chart
  // inked and in the palette's colours. Returns it.
  RgbImage checked_screenshot(const std::string& page, const std::vector<std::string>& charts,
                              const std::map<std::string, int>& least_colours) {
    const std::map<std::string, Rect> positions = chart_positions(chromium_, page, out_, TALL_WINDOW);
    int bottom = 600;
    for (const std::string& id : charts) {
      const auto found = positions.find(id);
      if (found == positions.end()) {
        ADD_FAILURE() << "no chart " << id;
        continue;
      }
      EXPECT_GT(found->second.width, 300) << id;
      EXPECT_GT(found->second.height, 100) << id;
      bottom = std::max(bottom, found->second.top + found->second.height);
    }
    const int height = bottom + 40;
    const std::string png = out_.file("screenshot.png");
    std::string failure;
    RgbImage image;
    if (!screenshot_page(chromium_, page, PAGE_WIDTH, height, png, failure)) {
      ADD_FAILURE() << failure;
      return image;
    }
    std::string error;
    if (!read_png(png, image, error)) {
      ADD_FAILURE() << error;
      return image;
    }
    EXPECT_EQ(image.width, PAGE_WIDTH);
    EXPECT_EQ(image.height, height);
    EXPECT_GT(ink_share(image, Rect{0, 0, image.width, image.height}), 0.03) << "a blank screenshot";
    for (const std::string& id : charts) {
      const auto found = positions.find(id);
      if (found == positions.end()) continue;
      EXPECT_GT(ink_share(image, found->second), 0.02) << id << " is blank";
      const auto least = least_colours.find(id);
      EXPECT_GE(palette_colours_in(image, found->second, 20), least != least_colours.end() ? least->second : 1)
          << id << " shows too few of its colours";
    }
    positions_ = positions;
    return image;
  }

  std::string chromium_;
  std::string locale_;
  TempDir out_;  // the pages and screenshots: never the data directory
  std::map<std::string, Rect> positions_;
};

// --- the demo ledger --------------------------------------------------------

class DemoReport : public ReportInBrowser {
 protected:
  void SetUp() override {
    ReportInBrowser::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ProcessCall invocation;
    invocation.argv = {LEDGRIX_DEMO_GENERATOR, ledger_.path(), "--today", "202612"};
    const ProcessResult made = run_process(invocation);
    ASSERT_EQ(made.status, 0) << made.err;
  }

  // The savings balances at the end of each calendar year, from the demo's
  // files read here: every month of the ledger lies within the ten years
  // back from December 2026, and no gap is long enough to stop the scan.
  std::map<int, std::map<int, int64_t>> savings_at_year_end() const {
    std::map<int, std::map<int, int64_t>> change;  // [year][number]
    for (int year = 2017; year <= 2026; ++year) {
      for (int month = 1; month <= 12; ++month) {
        const std::string bytes = read_text_file(ledger_.file(month_file_name(year - 1900, month)));
        for (std::size_t at = 0; at + 40 <= bytes.size(); at += 40) {
          const int category = std::stoi(bytes.substr(at + 4, 2));
          const int number = std::stoi(bytes.substr(at + 6, 2));
          if ((category == 1 || category == 4) && number >= 1 && number <= 6) {
            change[year][number] -= std::stol(bytes.substr(at + 8, 9));
          }
        }
      }
    }
    std::map<int, std::map<int, int64_t>> at_end;
    std::map<int, int64_t> running;
    for (int year = 2017; year <= 2026; ++year) {
      for (const auto& [number, amount] : change[year]) running[number] += amount;
      at_end[year] = running;
    }
    return at_end;
  }

  TempDir ledger_;
};

TEST_F(DemoReport, LoadsCleanAndItsTablesAreTheSummaryCsv) {
  const std::string page = make_report(ledger_.path(), "2026-12", {"--start-month", "4"});
  HtmlNode document;
  load_clean_page(page, document);
  if (HasFatalFailure()) return;

  // The newest year's table, cell by cell.
  const std::string newest = summary_csv(ledger_.path(), "2026-12", {"--start-month", "4"});
  expect_summary_table_is_csv(document, newest);

  // The headline: the selected rows' year totals (spending as spent).
  const std::map<std::string, CsvRecord> totals = records_by_code(newest);
  const auto headline = [&](const char* id) {
    const HtmlNode* card = element_by_id(document, id);
    EXPECT_NE(card, nullptr) << id;
    std::vector<const HtmlNode*> figures;
    if (card != nullptr) {
      find_elements(
          *card, [](const HtmlNode& n) { return n.attribute("data-value") != nullptr; }, figures);
    }
    return figures.empty() ? std::string("?") : *figures[0]->attribute("data-value");
  };
  EXPECT_EQ(headline("headline-income"), totals.at("++++").back());
  EXPECT_EQ(headline("headline-expenses"), totals.at("----").back().substr(1));
  EXPECT_EQ(headline("headline-balance"), totals.at("****").back());

  // Every year's category totals against that year's summary CSV.
  const HtmlNode* yearly = element_by_id(document, "yearly-table");
  ASSERT_NE(yearly, nullptr);
  std::vector<std::string> years;
  for (const HtmlNode* header : elements_named(*yearly, "th")) {
    if (const std::string* year = header->attribute("data-year")) years.push_back(*year);
  }
  EXPECT_EQ(years, (std::vector<std::string>{"2026", "2025", "2024", "2023", "2022"}));
  const std::map<std::string, const HtmlNode*> yearly_rows = rows_by(*yearly, "data-code");
  EXPECT_EQ(yearly_rows.size(), 10u);
  for (std::size_t y = 0; y < years.size(); ++y) {
    const std::map<std::string, CsvRecord> records =
        records_by_code(summary_csv(ledger_.path(), "2026-12", {"--start-month", "4", "--year", years[y]}));
    for (const auto& [code, row] : yearly_rows) {
      const std::vector<const HtmlNode*> cells = child_elements(*row);
      ASSERT_EQ(cells.size(), 2 + years.size());
      EXPECT_EQ(cell_value(*cells[2 + y]), records.at(code).back()) << code << " in " << years[y];
    }
  }

  // The savings at each year's end, the newest column the savings list's.
  const HtmlNode* savings = element_by_id(document, "savings-table");
  ASSERT_NE(savings, nullptr);
  std::vector<int> savings_years;
  for (const HtmlNode* header : elements_named(*savings, "th")) {
    if (const std::string* year = header->attribute("data-year")) savings_years.push_back(std::stoi(*year));
  }
  EXPECT_EQ(savings_years, (std::vector<int>{2026, 2025, 2024, 2023}));
  const auto expected = savings_at_year_end();
  const std::map<std::string, const HtmlNode*> savings_rows = rows_by(*savings, "data-row");
  ASSERT_EQ(savings_rows.size(), 6u);
  for (const auto& [number, row] : savings_rows) {
    const std::vector<const HtmlNode*> cells = child_elements(*row);
    ASSERT_EQ(cells.size(), 3 + savings_years.size());
    for (std::size_t y = 0; y < savings_years.size(); ++y) {
      EXPECT_EQ(cell_value(*cells[3 + y]), std::to_string(expected.at(savings_years[y]).at(std::stoi(number))))
          << "number " << number << " at the end of " << savings_years[y];
    }
  }

  // The footer: the missing month, the date as LEDGRIX_TODAY gives it.
  const HtmlNode* made_on = element_by_id(document, "made-on");
  ASSERT_NE(made_on, nullptr);
  EXPECT_EQ(made_on->text_content(), "2026-12");
  EXPECT_NE(element_by_id(document, "months-table")->text_content().find("2025-07"), std::string::npos);
  EXPECT_NE(element_by_id(document, "version")->text_content().find("ledgrix-export "), std::string::npos);
}

TEST_F(DemoReport, AScreenshotShowsEveryChart) {
  const std::string page = make_report(ledger_.path(), "2026-12", {"--start-month", "4"});
  // Nine spending categories stacked; ten small charts; three savings lines.
  const RgbImage image = checked_screenshot(page, {"chart-monthly", "chart-yearly", "chart-savings"},
                                            {{"chart-monthly", 6}, {"chart-yearly", 6}, {"chart-savings", 3}});
  if (HasFailure() || image.height == 0) return;

  const char* keep = std::getenv("LEDGRIX_REPORT_SCREENSHOT");
  if (keep != nullptr && keep[0] != '\0') {
    // The README shows the page down to the small charts of the years.
    const Rect& yearly = positions_.at("chart-yearly");
    const int rows = std::min(image.height, yearly.top + yearly.height + 48);
    ASSERT_TRUE(write_png_rows(keep, image, 0, rows)) << keep;
  }
}

// --- on a phone ----------------------------------------------------------------

constexpr int PHONE_WIDTH = 390;

// What the browser measures in the page shown in a frame of a phone's
// width (a headless window is never narrower than 500 pixels), written into
// the outer page's body's attributes: the frame's width and the page's, the
// smallest SVG text
// (its font size as shown, the chart's scale applied, and the height of
// its box) and the smallest HTML text, and how the charts shown sit: their
// number, the narrowest as a share of the content's width, and how many
// pairs share a row.
constexpr char MEASURE_TEXTS[] = R"js(addEventListener('load', () => {
  const win = document.getElementById('phone').contentWindow;
  const document_ = win.document;
  const getComputedStyle = e => win.getComputedStyle(e);
  const shown = e => e.getClientRects().length > 0;
  let font = 1e9, box = 1e9, html = 1e9, smallest = '', smallestHtml = '';
  for (const t of document_.querySelectorAll('svg text')) {
    if (!shown(t) || !t.textContent.trim()) continue;
    const svg = t.ownerSVGElement;
    const scale = svg.getBoundingClientRect().width / svg.viewBox.baseVal.width;
    const size = parseFloat(getComputedStyle(t).fontSize) * scale;
    if (size < font) { font = size; smallest = t.textContent; }
    box = Math.min(box, t.getBoundingClientRect().height);
  }
  const walker = document_.createTreeWalker(document_.body, NodeFilter.SHOW_TEXT);
  for (let n = walker.nextNode(); n; n = walker.nextNode()) {
    const e = n.parentElement;
    if (!n.textContent.trim() || e.closest('svg') || !shown(e)) continue;
    const size = parseFloat(getComputedStyle(e).fontSize);
    if (size < html) { html = size; smallestHtml = n.textContent.trim().slice(0, 40); }
  }
  const content = document_.querySelector('main').getBoundingClientRect().width;
  const charts = [...document_.querySelectorAll('svg.chart')].filter(shown).map(e => e.getBoundingClientRect());
  let narrowest = 1e9, shared = 0;
  charts.forEach((r, i) => {
    narrowest = Math.min(narrowest, r.width / content);
    charts.forEach((q, j) => { if (j > i && q.top < r.bottom - 1 && r.top < q.bottom - 1) ++shared; });
  });
  document.body.setAttribute('data-measure', [win.innerWidth, document_.documentElement.scrollWidth, font, box, html,
    charts.length, narrowest, shared].map(v => v.toFixed(2)).join(' '));
  document.body.setAttribute('data-smallest', smallest + ' | ' + smallestHtml);
});)js";

// The page as the srcdoc of a frame `width` pixels wide (the frame's page
// keeps its own policy; the outer page, of the same origin, reads it), and
// `script` in the outer page.
std::string page_in_frame(const std::string& page_path, const TempDir& scratch, int width, int height,
                          const std::string& script) {
  std::string quoted;
  for (char c : read_text_file(page_path)) {
    if (c == '&') quoted += "&amp;";
    else if (c == '"') quoted += "&quot;";
    else quoted += c;
  }
  scratch.write("frame.html",
                "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><link rel=\"icon\" href=\"data:,\">"
                "</head><body style=\"margin: 0\"><iframe id=\"phone\" style=\"border: 0; width: " +
                    std::to_string(width) + "px; height: " + std::to_string(height) + "px\" srcdoc=\"" + quoted +
                    "\"></iframe><script>" + script + "</script></body></html>");
  return scratch.file("frame.html");
}

TEST_F(DemoReport, OnAPhoneEveryTextIsLegibleAndEachChartHasARowOfItsOwn) {
  const std::string page = make_report(ledger_.path(), "2026-12", {"--start-month", "4"});
  const std::string measured = page_in_frame(page, out_, PHONE_WIDTH, 844, MEASURE_TEXTS);
  const PageLoad load = load_page(chromium_, measured, 600, 900);
  ASSERT_TRUE(load.ran) << load.failure;
  HtmlNode document;
  std::string error;
  ASSERT_TRUE(read_dumped_dom(load.dom, document, error)) << error;
  const std::vector<const HtmlNode*> body = elements_named(document, "body");
  ASSERT_EQ(body.size(), 1u);
  const std::string* measure = body[0]->attribute("data-measure");
  ASSERT_NE(measure, nullptr) << "the measuring script did not run";
  double window = 0, page_width = 0, svg_font = 0, svg_box = 0, html_font = 0, charts = 0, narrowest = 0, shared = 0;
  ASSERT_EQ(std::sscanf(measure->c_str(), "%lf %lf %lf %lf %lf %lf %lf %lf", &window, &page_width, &svg_font, &svg_box,
                        &html_font, &charts, &narrowest, &shared),
            8)
      << *measure;
  const std::string smallest = *body[0]->attribute("data-smallest");
  ASSERT_EQ(window, PHONE_WIDTH) << "the window is not a phone's width";
  EXPECT_LE(page_width, window) << "the page scrolls sideways (only the tables may, inside their boxes)";
  EXPECT_GE(svg_font, 11) << "a chart's text shown at " << svg_font << " px: " << smallest;
  EXPECT_GE(svg_box, 11) << "a chart's text " << svg_box << " px high: " << smallest;
  EXPECT_GE(html_font, 11) << smallest;
  // The month chart, ten small charts of the years and the savings chart.
  EXPECT_EQ(charts, 12);
  EXPECT_GE(narrowest, 0.97) << "every chart as wide as the content";
  EXPECT_EQ(shared, 0) << "two charts side by side";
}

// --- on paper -------------------------------------------------------------

// A tool of poppler's on PATH; a missing one fails where install-deps
// installs it and skips elsewhere.
#define REQUIRE_POPPLER()                                                                     \
  do {                                                                                        \
    for (const char* tool : {"pdfinfo", "pdftotext", "pdftoppm"}) {                           \
      if (!find_on_path(tool).empty()) continue;                                              \
      if (install_deps_provides_chromium())                                                   \
        FAIL() << tool << " is missing (tools/install-deps installs poppler-utils)";          \
      SKIP_FOR_MISSING_TOOL("poppler-utils", tool << " is missing: install poppler's tools"); \
    }                                                                                         \
  } while (false)

std::string run_tool(const std::vector<std::string>& argv) {
  ProcessCall call;
  call.argv = argv;
  call.argv[0] = find_on_path(argv[0]);
  const ProcessResult result = run_process(call);
  EXPECT_EQ(result.status, 0) << argv[0] << ": " << result.err;
  return result.out;
}

int pdf_pages(const std::string& pdf) {
  const std::string info = run_tool({"pdfinfo", pdf});
  const std::size_t at = info.find("\nPages:");
  return at == std::string::npos ? 0 : std::atoi(info.c_str() + at + 7);
}

// The share of a page's printable height (inside the 12 mm margins) down
// to its lowest inked pixel, from the page drawn in grey at 24 dots an inch.
double used_height(const std::string& pdf, int page, const TempDir& scratch) {
  const std::string prefix = scratch.file("page");
  run_tool({"pdftoppm", "-gray", "-r", "24", "-f", std::to_string(page), "-l", std::to_string(page), "-singlefile", pdf,
            prefix});
  const std::string pgm = read_text_file(prefix + ".pgm");
  int width = 0, height = 0, top = 0;
  if (std::sscanf(pgm.c_str(), "P5 %d %d 255%n", &width, &height, &top) != 2 || top == 0) {
    ADD_FAILURE() << "no grey image of page " << page;
    return 0;
  }
  const std::size_t pixels = static_cast<std::size_t>(top) + 1;
  if (pgm.size() < pixels + static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) return 0;
  int lowest = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (static_cast<unsigned char>(pgm[pixels + static_cast<std::size_t>(y * width + x)]) < 235) lowest = y;
    }
  }
  const double margin = 12 / 25.4 * 24;
  return (lowest - margin) / (height - 2 * margin);
}

// Marks that find each table row, each table's header and each chart's top
// and bottom in the printed text: white text of 4 px, placed absolutely, so
// that the layout stays as it was.
constexpr char PROBE_STYLE[] =
    ".probe { position: absolute; left: 0; font-size: 4px; line-height: 1; color: #fff; white-space: nowrap; }";
constexpr char PROBE_SCRIPT[] = R"js((() => {
  const probe = (host, text, where) => {
    const s = document.createElement('span');
    s.className = 'probe';
    s.style.cssText = where;
    s.textContent = 'QQ' + text + 'QQ';
    host.appendChild(s);
  };
  for (const table of document.querySelectorAll('table[id]')) {
    const head = table.querySelector('thead th');
    head.style.position = 'relative';
    probe(head, 'head:' + table.id, 'top: 0');
    table.querySelectorAll('tbody tr').forEach((row, n) => {
      row.firstElementChild.style.position = 'relative';
      probe(row.firstElementChild, 'row:' + table.id + ':' + n, 'top: 0');
    });
  }
  for (const svg of document.querySelectorAll('svg.chart[id]')) {
    if (svg.id.endsWith('-narrow')) continue;
    const box = document.createElement('div');
    box.style.position = 'relative';
    svg.replaceWith(box);
    box.appendChild(svg);
    probe(box, 'top:' + svg.id, 'top: 0');
    probe(box, 'bottom:' + svg.id, 'bottom: 0');
  }
})();)js";

// Each probe's text, by the number of the page it is printed on (from 1).
std::map<std::string, std::vector<int>> probes_by_page(const std::string& pdf) {
  const std::string text = run_tool({"pdftotext", "-enc", "UTF-8", pdf, "-"});
  std::map<std::string, std::vector<int>> pages;
  int page = 1;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] == '\f') {
      ++page;
    } else if (text.compare(at, 2, "QQ") == 0) {
      const std::size_t end = text.find("QQ", at + 2);
      if (end == std::string::npos) break;
      pages[text.substr(at + 2, end - at - 2)].push_back(page);
      at = end + 1;
    }
  }
  return pages;
}

class PrintedDemoReport : public DemoReport, public ::testing::WithParamInterface<const char*> {};

TEST_P(PrintedDemoReport, FillsItsPagesAndBreaksNoChartOrShortTable) {
  REQUIRE_POPPLER();
  const std::string orientation = GetParam();
  const std::string page = make_report(ledger_.path(), "2026-12", {"--start-month", "4"});
  const std::string paper = "@page { size: A4 " + orientation + "; }\n";

  // The page as it is, on the paper the print dialog would choose.
  const std::string pdf = out_.file("report.pdf");
  std::string failure;
  ASSERT_TRUE(print_page_to_pdf(chromium_, page_copy(page, out_, "paper.html", paper, ""), pdf, failure)) << failure;
  const std::size_t bytes = read_text_file(pdf).size();
  EXPECT_LE(bytes, 2'000'000u) << "the PDF weighs " << bytes << " bytes";
  const int pages = pdf_pages(pdf);
  ASSERT_GE(pages, 2);
  // Five sections and the footer; a page for each at the most.
  EXPECT_LE(pages, 6);
  for (int n = 1; n < pages; ++n) {
    EXPECT_GE(used_height(pdf, n, out_), 1.0 / 3) << "page " << n << " of " << pages << " is nearly empty";
  }

  // The same page with the probes.
  HtmlNode document;
  std::string error;
  ASSERT_TRUE(read_dumped_dom(read_text_file(page), document, error)) << error;
  const std::string probed = out_.file("probed.pdf");
  ASSERT_TRUE(print_page_to_pdf(chromium_, page_copy(page, out_, "probed.html", paper + PROBE_STYLE, PROBE_SCRIPT),
                                probed, failure))
      << failure;
  EXPECT_EQ(pdf_pages(probed), pages) << "the probes changed the layout";
  std::map<std::string, std::vector<int>> probes = probes_by_page(probed);

  for (const char* id : {"yearly-table", "savings-table", "summary-table", "months-table"}) {
    const HtmlNode* table = element_by_id(document, id);
    ASSERT_NE(table, nullptr) << id;
    std::size_t rows = 0;
    for (const HtmlNode* body : elements_named(*table, "tbody")) rows += elements_named(*body, "tr").size();
    ASSERT_GT(rows, 0u) << id;
    // Each row printed once; the rows of each page, in order.
    std::map<int, int> rows_on_page;
    int previous_page = 0;
    for (std::size_t r = 0; r < rows; ++r) {
      const std::vector<int>& on = probes[std::string("row:") + id + ":" + std::to_string(r)];
      ASSERT_EQ(on.size(), 1u) << id << " row " << r;
      EXPECT_GE(on[0], previous_page) << id << " row " << r;
      previous_page = on[0];
      ++rows_on_page[on[0]];
    }
    const std::vector<int>& heads = probes[std::string("head:") + id];
    for (const auto& [on, count] : rows_on_page) {
      if (on != rows_on_page.rbegin()->first) {
        EXPECT_GE(count, 5) << id << " breaks after " << count << " rows on page " << on;
      }
      EXPECT_NE(std::find(heads.begin(), heads.end(), on), heads.end()) << id << ": no header on page " << on;
    }
  }

  int charts = 0;
  for (const auto& [probe, on] : probes) {
    if (probe.rfind("top:", 0) != 0) continue;
    ++charts;
    const std::string id = probe.substr(4);
    ASSERT_EQ(on.size(), 1u) << id;
    ASSERT_EQ(probes["bottom:" + id].size(), 1u) << id;
    EXPECT_EQ(probes["bottom:" + id][0], on[0]) << id << " is cut by a page break";
  }
  EXPECT_EQ(charts, 12) << "the month chart, ten small charts and the savings chart";
}

INSTANTIATE_TEST_SUITE_P(A4, PrintedDemoReport, ::testing::Values("portrait", "landscape"));

// --- hostile ledgers --------------------------------------------------------

// Names that are markup, references, quotes and control bytes (every name
// at most the category file's 10 bytes).
const CategoryLines HOSTILE_CATEGORIES = {
    {"+<script>", "</style>,&amp;x,\"q'\","},
    {"-</td><td>", "<b>b</b>,a\x01\x1b[2J"},
    {"-<img src=", "x onerror,<!--,]]>-->"},
    {"-&#60;&lt", "\x7f\x7f,\"\",<svg>"},
    {"-食費&<", "主食\"<,副食'>"},
};

class HostileReport : public ReportInBrowser {
 protected:
  void write_ledger(bool one_month_only) {
    ledger_.write("LEDGRIX.DAT", category_file(HOSTILE_CATEGORIES));
    ledger_.write("HIMOKSUM.PRF", "0,0,0,0,0,");
    // Thirty entries of the largest amounts the nine characters of the
    // field hold: sums beyond 32 bits, in both directions.
    std::string big;
    for (int n = 0; n < 30; ++n) big += ledger_record(12, 1, 1, 1, 999999999, sjis("<script>"));
    for (int n = 0; n < 30; ++n) big += ledger_record(12, 2, 2, 2, -99999999, "\x01\x02\x1b");
    big += ledger_record(12, 3, 5, 1, -1200) + ledger_record(12, 4, 5, 2, -300) + ledger_record(12, 5, 4, 1, -7);
    ledger_.write(month_file_name(126, 12), big);
    if (one_month_only) return;
    // 2025 has no file at all; 2024 a few months.
    for (int month = 3; month <= 9; month += 3) {
      ledger_.write(month_file_name(124, month), ledger_record(month, 1, 1, 3, 5000) +
                                                     ledger_record(month, 2, 3, 1, -month * 1000) +
                                                     ledger_record(month, 3, 5, 1, -900));
    }
  }

  void check(bool one_month_only) {
    write_ledger(one_month_only);
    const std::string page = make_report(ledger_.path(), "2026-12", {});
    HtmlNode document;
    load_clean_page(page, document);
    if (HasFatalFailure()) return;
    // Every name stands as text where the CSV has it.
    expect_summary_table_is_csv(document, summary_csv(ledger_.path(), "2026-12", {}));

    // The legends name the categories as text too.
    std::vector<const HtmlNode*> legend_items;
    find_elements(
        document, [](const HtmlNode& n) { return n.tag == "li"; }, legend_items);
    std::set<std::string> legend;
    for (const HtmlNode* item : legend_items) legend.insert(item->text_content());
    EXPECT_EQ(legend.count("0200 </td><td>"), 1u);
    EXPECT_EQ(legend.count("0500 食費&<"), 1u);

    const HtmlNode* months = element_by_id(document, "months-table");
    ASSERT_NE(months, nullptr);
    const std::string footer = months->text_content();
    if (one_month_only) {
      EXPECT_EQ(element_by_id(document, "years-without-files"), nullptr);
      EXPECT_NE(element_by_id(document, "headline-income")->text_content().find("前年度のデータはありません"),
                std::string::npos);
    } else {
      // Only the years with data are counted; the empty year between
      // them is named below the table.
      EXPECT_EQ(footer.find("2025年度"), std::string::npos) << footer;
      EXPECT_EQ(footer.find("すべて"), std::string::npos) << footer;
      EXPECT_NE(footer.find("2024年度"), std::string::npos) << footer;
      const HtmlNode* gaps = element_by_id(document, "years-without-files");
      ASSERT_NE(gaps, nullptr);
      EXPECT_NE(gaps->text_content().find("2025年度"), std::string::npos);
      EXPECT_EQ(gaps->text_content().find("2023年度"), std::string::npos) << "before the oldest year with data";
    }
    checked_screenshot(page, {"chart-monthly", "chart-yearly", "chart-savings"}, {});
  }

  TempDir ledger_;
};

TEST_F(HostileReport, MarkupControlBytesAnEmptyYearAndLargeSumsStayText) { check(false); }

TEST_F(HostileReport, OneMonthOnly) { check(true); }

// --- the checks themselves ----------------------------------------------------

// A page that refers to the network, to a file and to a style sheet
// elsewhere, and one that logs to its console: the checks above must see
// each, or they prove nothing about the report.
TEST_F(ReportInBrowser, TheChecksSeeRequestsReferencesAndConsoleMessages) {
  out_.write("reaching.html",
             "<!DOCTYPE html><html lang=\"ja\"><head><meta charset=\"utf-8\"><link rel=\"icon\" href=\"data:,\">"
             "<link rel=\"stylesheet\" href=\"http://127.0.0.1:9/style.css\"></head>"
             "<body><p>x</p><img src=\"http://127.0.0.1:9/probe.png\" alt=\"\"><img src=\"other.png\" alt=\"\">"
             "</body></html>");
  const PageLoad reaching = load_page(chromium_, out_.file("reaching.html"), PAGE_WIDTH, 600);
  ASSERT_TRUE(reaching.ran) << reaching.failure;
  const std::set<std::string> requested(reaching.requests.begin(), reaching.requests.end());
  EXPECT_EQ(requested.count("http://127.0.0.1:9/probe.png"), 1u) << joined(reaching.requests);
  EXPECT_EQ(requested.count("http://127.0.0.1:9/style.css"), 1u) << joined(reaching.requests);
  HtmlNode document;
  std::string error;
  ASSERT_TRUE(read_dumped_dom(reaching.dom, document, error)) << error;
  const std::string problems = joined(unsafe_parts(document));
  EXPECT_NE(problems.find("http://127.0.0.1:9/probe.png"), std::string::npos) << problems;
  EXPECT_NE(problems.find("src=\"other.png\""), std::string::npos) << problems;
  EXPECT_NE(problems.find("element <img>"), std::string::npos) << problems;

  out_.write("talking.html",
             "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><link rel=\"icon\" href=\"data:,\"></head>"
             "<body><p>x</p><script>console.error('from the page')</script></body></html>");
  const PageLoad talking = load_page(chromium_, out_.file("talking.html"), PAGE_WIDTH, 600);
  ASSERT_TRUE(talking.ran) << talking.failure;
  ASSERT_EQ(talking.console.size(), 1u) << joined(talking.console);
  EXPECT_NE(talking.console[0].find("from the page"), std::string::npos);
  EXPECT_EQ(talking.requests, std::vector<std::string>{});
}

}  // namespace

// The report's charts as inline SVG, drawn from the figures: a stacked bar
// chart, a set of small bar charts (one per series) and a line chart, each
// with axes whose labels carry thousands separators. No script and no
// external resource: everything a chart needs is in the page.
//
// Colours come from the Okabe-Ito palette, which readers with any common
// colour-vision deficiency tell apart; since several of its colours have
// about the same lightness, each series also has a fill pattern (bars) or a
// dash and a marker shape (lines) of its own, so that the charts still read
// in greyscale print. The patterns are drawn as paths over each bar. Every
// name is escaped here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One point of the x axis: a month or a year.
struct ChartPoint {
  std::string label;        // "4月", "2026"
  std::string short_label;  // what a narrow chart shows instead ("4"), or "" for the label
  std::string sublabel;     // a second line under the label, or ""
  bool has_data = true;     // false: "なし" stands where the bars would
  bool partial = false;     // a year of fewer than twelve months: its bar drawn lighter
};

// One series: its name (UTF-8, not yet escaped), one value per point, and
// its style (colour, pattern, dash, marker) by number.
struct ChartSeries {
  std::string name;
  std::vector<int64_t> values;
  int style = 0;
};

struct Chart {
  std::string id;     // unique in the page; the ids inside the chart start with it
  std::string title;  // what a screen reader announces
  std::vector<ChartPoint> points;
  std::vector<ChartSeries> series;
};

// A chart drawn for a wide page (a desktop, paper) or for a phone: the
// narrow one is NARROW_CHART_WIDTH user units wide with texts of 12, so
// that shown at that width or wider no text is under about 11 CSS pixels.
// Its id is the chart's with "-narrow" added.
enum class ChartLayout { WIDE, NARROW };
inline constexpr double NARROW_CHART_WIDTH = 320;

// A legend's small sample of a style: a filled square for bars, a stretch
// of line with its marker for lines.
std::string bar_swatch(int style);
std::string line_swatch(int style);

// Bars of the series stacked at each point; negative values count as 0
// (the tables hold the figures as they are).
std::string stacked_bar_chart(const Chart& chart, ChartLayout layout);

// One small bar chart per series, each on its own scale from 0, its name
// above it, each its own <svg> (id: the chart's, "-", its number from 1) in
// one <div> with the chart's id, which the page sets in a grid. Negative
// values count as 0.
std::string small_bar_charts(const Chart& chart);

// A line per series through its values at the points, with a marker at
// each; the scale takes in 0 and every value, negative ones too.
std::string line_chart(const Chart& chart, ChartLayout layout);

// An axis from a multiple of the step below (or at) the lowest value to
// one above (or at) the highest, 0 always included. The step is 1, 2 or 5
// times a power of ten, so that every label is exact.
struct AxisScale {
  int64_t first = 0;       // lowest tick, in steps
  int64_t last = 1;        // highest tick, in steps
  int64_t step_digit = 1;  // 1, 2 or 5
  int step_zeros = 0;      // the power of ten
  double step() const;
  // The tick i steps from 0 as text, "1,500,000".
  std::string label(int64_t i) const;
};
AxisScale axis_scale(double low, double high, int most_intervals);

// Drawing the report's charts.
#include "export/svg_chart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "export/html_text.h"

namespace {

// --- styles ---------------------------------------------------------------

constexpr int PALETTE_SIZE = 8;

// Okabe-Ito, in the order the bars take them.
constexpr const char* BAR_COLOURS[PALETTE_SIZE] = {
    "#E69F00",  // orange
    "#56B4E9",  // sky blue
    "#009E73",  // bluish green
    "#F0E442",  // yellow
    "#0072B2",  // blue
    "#D55E00",  // vermillion
    "#CC79A7",  // reddish purple
    "#000000",  // black
};
// Whether a colour is light enough for dark pattern strokes (else white).
constexpr bool BAR_COLOUR_IS_LIGHT[PALETTE_SIZE] = {true, true, false, true, false, false, true, false};

enum class Fill { SOLID, LINES_UP, LINES_DOWN, HORIZONTAL, DOTS, CROSS };
constexpr int ROUNDS = 3;  // 20 categories: each colour serves at most three
// The fill of each colour in each round of eight styles. In the first,
// colours of about the same grey (vermillion, bluish green and blue;
// reddish purple, orange and sky blue) get different patterns; later
// rounds give each colour a pattern it has not had, and one that its
// neighbours in grey do not have in that round.
constexpr Fill FILLS[PALETTE_SIZE][ROUNDS] = {
    {Fill::SOLID, Fill::HORIZONTAL, Fill::CROSS},       // orange
    {Fill::LINES_UP, Fill::DOTS, Fill::HORIZONTAL},     // sky blue
    {Fill::DOTS, Fill::LINES_DOWN, Fill::SOLID},        // bluish green
    {Fill::SOLID, Fill::LINES_DOWN, Fill::DOTS},        // yellow
    {Fill::SOLID, Fill::DOTS, Fill::LINES_UP},          // blue
    {Fill::LINES_DOWN, Fill::SOLID, Fill::HORIZONTAL},  // vermillion
    {Fill::CROSS, Fill::LINES_UP, Fill::SOLID},         // reddish purple
    {Fill::SOLID, Fill::LINES_UP, Fill::DOTS},          // black
};

// Lines are thin: the palette again, yellow (faint on white) last.
constexpr const char* LINE_COLOURS[PALETTE_SIZE] = {"#0072B2", "#D55E00", "#009E73", "#CC79A7",
                                                    "#E69F00", "#56B4E9", "#000000", "#F0E442"};
// The empty string stands for an unbroken line; callers test for it and leave the dash attribute
// out.
constexpr const char* LINE_DASHES[] = {"", "8 4", "2 3", "10 3 2 3"};
// The modulus for LINE_DASHES, so it must equal the number of entries there; a larger value would
// read past the array.
constexpr int DASH_KINDS = 4;
enum class Marker { CIRCLE, SQUARE, TRIANGLE, DIAMOND };
// marker_of casts a remainder of this number to Marker, so it must match the count of enumerators,
// which have to run from 0 without gaps.
constexpr int MARKER_KINDS = 4;

// In C++ the remainder of a negative number is negative, hence the second step: style -3 gives -3,
// then 5, and the index stays within 0 to 7. Style 10 gives 2.
int palette_index(int style) { return (style % PALETTE_SIZE + PALETTE_SIZE) % PALETTE_SIZE; }
// Counts how often the palette has been used up: styles 0 to 7 are round 0, 8 to 15 round 1.
// Negative styles are held at 0, since -9 / 8 would give -1 and index FILLS out of range.
int style_round(int style) { return style < 0 ? 0 : style / PALETTE_SIZE; }

// Style 10 has colour 2 and round 1, so bluish green with LINES_DOWN. From style 24 on the rounds
// start again, and style 24 looks just like style 0.
Fill fill_of(int style) { return FILLS[palette_index(style)][style_round(style) % ROUNDS]; }

const char* line_colour(int style) { return LINE_COLOURS[palette_index(style)]; }
// Dashes repeat every four styles and colours every eight, so a colour always comes with the same
// dash; the marker is what separates style 0 from style 8.
const char* line_dash(int style) { return LINE_DASHES[(style % DASH_KINDS + DASH_KINDS) % DASH_KINDS]; }
// Style 0 gives index 0 and round 0, a circle; style 8 gives index 0 and round 1, a square.
Marker marker_of(int style) {
  // Turned by the round as well, so that two styles of one colour differ.
  return static_cast<Marker>((palette_index(style) + style_round(style)) % MARKER_KINDS);
}

// --- drawing helpers ----------------------------------------------------

constexpr double FONT_SIZE = 12;
constexpr const char* AXIS_COLOUR = "#444444";
constexpr const char* GRID_COLOUR = "#dddddd";
constexpr const char* TEXT_COLOUR = "#222222";
// Begins with a space because append_text puts its extra argument straight after the last
// attribute.
constexpr const char* MUTED_TEXT = " fill=\"#767676\"";  // grey text, 4.5:1 on white

void append_number(std::string& svg, double value) {
  char text[32];
  // One decimal is finer than a pixel; "-0.0" reads as "0.0".
  std::snprintf(text, sizeof text, "%.1f", std::abs(value) < 0.05 ? 0.0 : value);
  svg += text;
}

// attribute="value" for a coordinate.
void append_attribute(std::string& svg, const char* name, double value) {
  svg += ' ';
  svg += name;
  svg += "=\"";
  append_number(svg, value);
  svg += '"';
}

// Only the text itself is escaped. The anchor and extra go in as markup, so extra must be complete
// attributes with a leading space. y is the baseline of the text, not its top.
void append_text(std::string& svg, double x, double y, const char* anchor, const std::string& utf8,
                 const char* extra = "") {
  svg += "<text";
  append_attribute(svg, "x", x);
  append_attribute(svg, "y", y);
  svg += " text-anchor=\"";
  svg += anchor;
  svg += '"';
  svg += extra;
  svg += '>';
  append_escaped(svg, utf8);
  svg += "</text>";
}

void append_line(std::string& svg, double x1, double y1, double x2, double y2, const char* colour, double width) {
  svg += "<line";
  append_attribute(svg, "x1", x1);
  append_attribute(svg, "y1", y1);
  append_attribute(svg, "x2", x2);
  append_attribute(svg, "y2", y2);
  svg += " stroke=\"";
  svg += colour;
  svg += '"';
  append_attribute(svg, "stroke-width", width);
  svg += "/>";
}

// The pattern of a style drawn as lines (or dots) over the rectangle, in
// the page's own coordinates so that neighbouring bars line up: paths, not
// an SVG <pattern>, which a browser's PDF writer turns into a picture of
// its own for every bar it fills.
constexpr double HATCH_GAP = 7;  // between two lines, across them
constexpr double HATCH_WIDTH = 2;
constexpr double HATCH_INSET = HATCH_WIDTH / 2;  // a line's end stays inside the bar
constexpr double DOT_DIAMETER = 3.2;

// The segments of the lines x*dx + y = c (dx 1 or -1, c on the grid of the
// gap) inside [x0, x1] x [y0, y1], as path data.
void append_diagonals(std::string& d, double dx, double x0, double y0, double x1, double y1) {
  const double gap = HATCH_GAP * std::sqrt(2.0);
  // c = dx*x + y over the corners.
  const double low = std::min(dx * x0, dx * x1) + y0;
  const double high = std::max(dx * x0, dx * x1) + y1;
  for (double c = std::ceil(low / gap) * gap; c <= high; c += gap) {
    // y = c - dx*x, y within [y0, y1]: x within [(c - y1)/dx, (c - y0)/dx].
    const double a = (c - y1) / dx;
    const double b = (c - y0) / dx;
    const double start = std::max(x0, std::min(a, b));
    const double end = std::min(x1, std::max(a, b));
    if (end - start < 0.5) continue;
    char segment[96];
    std::snprintf(segment, sizeof segment, "M%.1f %.1fL%.1f %.1f", start, c - dx * start, end, c - dx * end);
    d += segment;
  }
}

void append_hatching(std::string& svg, int style, double x, double y, double width, double height) {
  const Fill fill = fill_of(style);
  if (fill == Fill::SOLID) return;
  const double x0 = x + HATCH_INSET;
  const double y0 = y + HATCH_INSET;
  const double x1 = x + width - HATCH_INSET;
  const double y1 = y + height - HATCH_INSET;
  if (x1 - x0 < 1 || y1 - y0 < 1) return;
  std::string d;
  char part[96];
  switch (fill) {
    case Fill::LINES_UP:
      append_diagonals(d, 1, x0, y0, x1, y1);
      break;
    case Fill::LINES_DOWN:
      append_diagonals(d, -1, x0, y0, x1, y1);
      break;
    case Fill::CROSS:
      append_diagonals(d, 1, x0, y0, x1, y1);
      append_diagonals(d, -1, x0, y0, x1, y1);
      break;
    case Fill::HORIZONTAL:
      for (double line = std::ceil((y0 - HATCH_GAP / 2) / HATCH_GAP) * HATCH_GAP + HATCH_GAP / 2; line <= y1;
           line += HATCH_GAP) {
        std::snprintf(part, sizeof part, "M%.1f %.1fH%.1f", x0, line, x1);
        d += part;
      }
      break;
    case Fill::DOTS:
      // A dot is a line of no length with round ends.
      for (double cy = std::ceil((y0 + 0.6 - HATCH_GAP / 2) / HATCH_GAP) * HATCH_GAP + HATCH_GAP / 2; cy <= y1 - 0.6;
           cy += HATCH_GAP) {
        for (double cx = std::ceil((x0 + 0.6 - HATCH_GAP / 2) / HATCH_GAP) * HATCH_GAP + HATCH_GAP / 2; cx <= x1 - 0.6;
             cx += HATCH_GAP) {
          std::snprintf(part, sizeof part, "M%.1f %.1fh0", cx, cy);
          d += part;
        }
      }
      break;
    case Fill::SOLID:
      break;
  }
  if (d.empty()) return;
  const char* ink = BAR_COLOUR_IS_LIGHT[palette_index(style)] ? "#000000" : "#ffffff";
  svg += "<path d=\"" + d + "\" fill=\"none\" stroke=\"";
  svg += ink;
  if (fill == Fill::DOTS) {
    svg += "\" stroke-opacity=\"0.6\" stroke-linecap=\"round\"";
    append_attribute(svg, "stroke-width", DOT_DIAMETER);
  } else {
    svg += "\" stroke-opacity=\"0.55\"";
    append_attribute(svg, "stroke-width", HATCH_WIDTH);
  }
  svg += "/>";
}

// A bar of the style with its name and figure as the tooltip.
void append_bar(std::string& svg, double x, double y, double width, double height, int style,
                const std::string& tooltip, const char* extra = "") {
  svg += "<g><title>";
  append_escaped(svg, tooltip);
  svg += "</title><rect";
  append_attribute(svg, "x", x);
  append_attribute(svg, "y", y);
  append_attribute(svg, "width", width);
  append_attribute(svg, "height", height);
  svg += " fill=\"";
  svg += BAR_COLOURS[palette_index(style)];
  svg += '"';
  svg += extra;
  svg += "/>";
  append_hatching(svg, style, x, y, width, height);
  svg += "</g>";
}

// The value is passed in rather than looked up in a series, so the caller decides what a missing
// figure reads as. The result is plain text; callers escape it when they write it.
std::string tooltip(const std::string& name, const ChartPoint& point, int64_t value) {
  std::string text = name + " " + point.label;
  if (!point.sublabel.empty()) text += " " + point.sublabel;
  return text + ": " + amount_text(value) + "円";
}

void append_marker(std::string& svg, Marker marker, double x, double y, const char* colour) {
  constexpr double R = 4.5;
  char shape[256];
  switch (marker) {
    case Marker::CIRCLE:
      std::snprintf(shape, sizeof shape, "<circle cx=\"%.1f\" cy=\"%.1f\" r=\"%.1f\"", x, y, R);
      break;
    case Marker::SQUARE:
      std::snprintf(shape, sizeof shape, "<rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\"", x - R, y - R,
                    2 * R, 2 * R);
      break;
    case Marker::TRIANGLE:
      std::snprintf(shape, sizeof shape, "<path d=\"M%.1f %.1fL%.1f %.1fL%.1f %.1fZ\"", x, y - R - 1, x + R + 1, y + R,
                    x - R - 1, y + R);
      break;
    case Marker::DIAMOND:
      std::snprintf(shape, sizeof shape, "<path d=\"M%.1f %.1fL%.1f %.1fL%.1f %.1fL%.1f %.1fZ\"", x, y - R - 1,
                    x + R + 1, y, x, y + R + 1, x - R - 1, y);
      break;
  }
  svg += shape;
  svg += " fill=\"";
  svg += colour;
  svg += "\" stroke=\"#ffffff\" stroke-width=\"1.2\"/>";
}

// An estimate of the width of a label in pixels: wide characters (CJK,
// kana, full-width forms) take about one em, the rest about 0.6.
double text_width(const std::string& utf8, double font_size) {
  double width = 0;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto byte = static_cast<unsigned char>(utf8[i]);
    if ((byte & 0xC0) == 0x80) continue;  // a continuation byte
    // A lead byte of 0xE1 or more begins a character from U+1000 up, which takes in kana, CJK and
    // full-width forms. At size 12, "12円" is 7.2 + 7.2 + 12 = 26.4 pixels.
    width += byte >= 0xE1 ? font_size : 0.6 * font_size;
  }
  return width;
}

// A vertical axis over [top, bottom] for the scale: grid lines, and the
// labels right-aligned against `left`.
struct Plot {
  // The charts first set this to 0 and fill it in once the scale is known, because the margin
  // depends on the widest label. It must be set before anything is drawn.
  double left;
  double top;
  double right;
  double bottom;
  AxisScale scale;

  double low() const { return static_cast<double>(scale.first) * scale.step(); }
  double high() const { return static_cast<double>(scale.last) * scale.step(); }
  // SVG's y grows downwards, so the low end maps to bottom and the high end to top. With a scale
  // of 0 to 100000 between top 24 and bottom 332, the value 50000 lies at 332 - 0.5 * 308 = 178.
  // The scale must span at least one step, or this divides by zero.
  double y(double value) const { return bottom - (value - low()) / (high() - low()) * (bottom - top); }
};

// Goes through the same labels that append_value_axis draws, so the font size must be the one
// later passed there for the margin to fit.
double widest_label(const AxisScale& scale, double font_size) {
  double widest = 0;
  for (int64_t i = scale.first; i <= scale.last; ++i) widest = std::max(widest, text_width(scale.label(i), font_size));
  return widest;
}

void append_value_axis(std::string& svg, const Plot& plot, double font_size) {
  // Counting whole steps instead of adding up a floating-point value means no line is lost to
  // rounding, and zero can be tested exactly.
  for (int64_t i = plot.scale.first; i <= plot.scale.last; ++i) {
    const double y = plot.y(static_cast<double>(i) * plot.scale.step());
    // The zero line is darker and thicker than the rest, as it is the base from which the bars
    // rise and, in the line chart, the border between positive and negative balances.
    append_line(svg, plot.left, y, plot.right, y, i == 0 ? AXIS_COLOUR : GRID_COLOUR, i == 0 ? 1.2 : 1);
    char size[48];
    std::snprintf(size, sizeof size, " font-size=\"%.0f\"", font_size);
    // The text's y is its baseline; moving it down by about a third of the font size centres the
    // digits on the grid line.
    append_text(svg, plot.left - 6, y + font_size * 0.35, "end", plot.scale.label(i), size);
  }
}

// The chart's <svg>, `id` unique in the page; `css_class` says which
// layout it is, for the style sheet.
void open_svg(std::string& svg, const std::string& id, const std::string& title, const char* css_class, double width,
              double height) {
  svg += "<svg class=\"";
  svg += css_class;
  svg += "\" id=\"" + id + "\" role=\"img\"";
  svg += " aria-labelledby=\"" + id + "-title\"";
  append_attribute(svg, "width", width);
  append_attribute(svg, "height", height);
  svg += " viewBox=\"0 0 ";
  append_number(svg, width);
  svg += ' ';
  append_number(svg, height);
  svg += "\" font-size=\"12\" fill=\"";
  svg += TEXT_COLOUR;
  svg += "\"><title id=\"" + id + "-title\">";
  append_escaped(svg, title);
  svg += "</title>";
}

// The sizes of a layout. The narrow one is drawn for a phone's width: the
// page shows it at that width or wider, so that no text comes out smaller
// than about 11 CSS pixels; the wide one is the desktop's and the paper's.
struct Layout {
  double width;
  double height;
  double font;  // every text of the chart
  const char* css_class;
  const char* id_suffix;
};
constexpr Layout WIDE_BARS = {1120, 380, FONT_SIZE, "chart chart-wide", ""};
constexpr Layout NARROW_BARS = {NARROW_CHART_WIDTH, 300, FONT_SIZE, "chart chart-narrow", "-narrow"};
constexpr Layout WIDE_LINES = {1120, 340, FONT_SIZE, "chart chart-wide", ""};
constexpr Layout NARROW_LINES = {NARROW_CHART_WIDTH, 280, FONT_SIZE, "chart chart-narrow", "-narrow"};

const Layout& bar_layout(ChartLayout layout) { return layout == ChartLayout::NARROW ? NARROW_BARS : WIDE_BARS; }
const Layout& line_layout(ChartLayout layout) { return layout == ChartLayout::NARROW ? NARROW_LINES : WIDE_LINES; }

// The label a point shows in the layout: the short one where it is narrow.
const std::string& point_label(const ChartPoint& point, ChartLayout layout) {
  return layout == ChartLayout::NARROW && !point.short_label.empty() ? point.short_label : point.label;
}

// Every how many points a label fits without touching the next: 1 when
// each does. The sublabels are few and placed on their own.
std::size_t label_step(const std::vector<ChartPoint>& points, ChartLayout layout, double slot, double font) {
  double widest = 0;
  for (const ChartPoint& point : points) widest = std::max(widest, text_width(point_label(point, layout), font));
  const double room = std::max(slot, 1.0);
  return static_cast<std::size_t>(std::max(1.0, std::ceil((widest + font / 2) / room)));
}

// Whether point p is labelled: every step-th, counted back from the last,
// so that the newest point always has its label.
bool labelled(std::size_t p, std::size_t points, std::size_t step) { return (points - 1 - p) % step == 0; }

// The x labels under the plot: the label, and the sublabel under it. A
// sublabel's point is labelled when it would fit without touching the
// previous sublabel shown.
void append_x_labels(std::string& svg, const std::vector<ChartPoint>& points, ChartLayout layout, const Plot& plot,
                     double slot, double font, double first_line, double second_line) {
  const std::size_t step = label_step(points, layout, slot, font);
  double last_sublabel_end = -1e9;
  char size[48];
  std::snprintf(size, sizeof size, " font-size=\"%.0f\"", font);
  const std::string muted = std::string(MUTED_TEXT) + size;
  for (std::size_t p = 0; p < points.size(); ++p) {
    const double centre = plot.left + slot * (static_cast<double>(p) + 0.5);
    if (labelled(p, points.size(), step)) {
      append_text(svg, centre, plot.bottom + first_line, "middle", point_label(points[p], layout), size);
    }
    const std::string& sublabel = points[p].sublabel;
    if (sublabel.empty()) continue;
    const double half = text_width(sublabel, font) / 2;
    if (centre - half < last_sublabel_end + font / 2) continue;
    append_text(svg, centre, plot.bottom + second_line, "middle", sublabel, muted.c_str());
    last_sublabel_end = centre + half;
  }
}

// The bar charts show no negative amounts: a category with a negative figure gets no bar.
int64_t positive(int64_t value) { return value > 0 ? value : 0; }

// A series may hold fewer values than the chart has points; the missing ones count as zero.
double value_at(const ChartSeries& series, std::size_t point) {
  return point < series.values.size() ? static_cast<double>(series.values[point]) : 0.0;
}

}  // namespace

// --- the axis scale -------------------------------------------------------

double AxisScale::step() const { return static_cast<double>(step_digit) * std::pow(10.0, step_zeros); }

// Built from the whole-number digit and the count of zeros, not from step(), so no rounding of a
// double shows in a label.
std::string AxisScale::label(int64_t i) const { return grouped_digits(i * step_digit, step_zeros); }

// Chooses a step of 1, 2 or 5 times a power of ten. For 0 to 430000 in 6 intervals, raw is about
// 71667, so zeros is 4 and the fraction about 7.2; that rounds up to 10, making the step 100000
// and the axis 0 to 500000.
AxisScale axis_scale(double low, double high, int most_intervals) {
  // Zero is drawn into the range even when all values lie on one side of it, because bars are
  // measured from plot.y(0).
  low = std::min(low, 0.0);
  high = std::max(high, 0.0);
  if (!std::isfinite(low) || !std::isfinite(high)) return AxisScale{};
  // With nothing but zeros to show the range would be empty; a height of 1 keeps the divisions
  // below and in Plot::y defined.
  if (high - low <= 0) high = 1;
  if (most_intervals < 1) most_intervals = 1;
  const double raw = (high - low) / most_intervals;
  AxisScale scale;
  // For a raw step of 1 or less the scale keeps the default step of AxisScale.
  if (raw > 1) {
    int zeros = static_cast<int>(std::floor(std::log10(raw)));
    const double fraction = raw / std::pow(10.0, zeros);
    int64_t digit = fraction <= 1 ? 1 : fraction <= 2 ? 2 : fraction <= 5 ? 5 : 10;
    // Keeps step_digit to 1, 2 or 5: ten times 10^4 becomes one times 10^5.
    if (digit == 10) {
      digit = 1;
      ++zeros;
    }
    scale.step_digit = digit;
    scale.step_zeros = zeros;
  }
  // A few steps at most, so the counts fit easily; the rounding of a huge
  // value to a step is allowed its last bit.
  const double step = scale.step();
  scale.first = static_cast<int64_t>(std::floor(low / step * (1 + 1e-12)));
  // Without the small reduction, a quotient such as 3.0000000000000004 would round up to 4 and add
  // an empty interval at the top.
  scale.last = static_cast<int64_t>(std::ceil(high / step * (1 - 1e-12)));
  if (scale.last <= scale.first) scale.last = scale.first + 1;
  return scale;
}

// --- swatches -------------------------------------------------------------

std::string bar_swatch(int style) {
  std::string svg = "<svg class=\"swatch\" width=\"16\" height=\"16\" aria-hidden=\"true\" focusable=\"false\">";
  svg += "<rect x=\"0.5\" y=\"0.5\" width=\"15\" height=\"15\" fill=\"";
  svg += BAR_COLOURS[palette_index(style)];
  svg += "\"/>";
  append_hatching(svg, style, 0, 0, 16, 16);
  svg +=
      "<rect x=\"0.5\" y=\"0.5\" width=\"15\" height=\"15\" fill=\"none\" stroke=\"#444444\" "
      "stroke-width=\"1\"/></svg>";
  return svg;
}

std::string line_swatch(int style) {
  // Colour, dash and marker come from the same functions as in line_chart; a change to them alters
  // legend and chart together. The marker sits at the middle of the line, at x 18.
  std::string svg = "<svg class=\"swatch\" width=\"36\" height=\"16\" aria-hidden=\"true\" focusable=\"false\">";
  svg += "<line x1=\"1\" y1=\"8\" x2=\"35\" y2=\"8\" stroke=\"";
  svg += line_colour(style);
  svg += "\" stroke-width=\"2.5\"";
  if (line_dash(style)[0] != '\0') svg += std::string(" stroke-dasharray=\"") + line_dash(style) + '"';
  svg += "/>";
  append_marker(svg, marker_of(style), 18, 8, line_colour(style));
  svg += "</svg>";
  return svg;
}

// --- the charts -----------------------------------------------------------

std::string stacked_bar_chart(const Chart& chart, ChartLayout layout) {
  const Layout& size = bar_layout(layout);
  const std::size_t points = std::max<std::size_t>(chart.points.size(), 1);

  double highest = 0;
  for (std::size_t p = 0; p < chart.points.size(); ++p) {
    double stack = 0;
    for (const ChartSeries& series : chart.series) stack += std::max(value_at(series, p), 0.0);
    highest = std::max(highest, stack);
  }
  const double line = size.font * 1.35;
  Plot plot{0, 24, size.width - 10, size.height - 16 - 2 * line,
            axis_scale(0, highest, layout == ChartLayout::NARROW ? 5 : 6)};
  plot.left = 12 + widest_label(plot.scale, size.font);

  std::string svg;
  open_svg(svg, chart.id + size.id_suffix, chart.title, size.css_class, size.width, size.height);
  char font[48];
  std::snprintf(font, sizeof font, " font-size=\"%.0f\"", size.font);
  append_text(svg, plot.left - 6, 12, "end", "円", font);
  append_value_axis(svg, plot, size.font);

  const double slot = (plot.right - plot.left) / static_cast<double>(points);
  const double bar = slot * 0.62;
  for (std::size_t p = 0; p < chart.points.size(); ++p) {
    const ChartPoint& point = chart.points[p];
    const double centre = plot.left + slot * (static_cast<double>(p) + 0.5);
    if (point.has_data) {
      double base = 0;
      for (const ChartSeries& series : chart.series) {
        const int64_t value = p < series.values.size() ? positive(series.values[p]) : 0;
        if (value == 0) continue;
        const double top = base + static_cast<double>(value);
        const double y = plot.y(top);
        append_bar(svg, centre - bar / 2, y, bar, plot.y(base) - y, series.style, tooltip(series.name, point, value),
                   " stroke=\"#ffffff\" stroke-width=\"0.8\"");
        base = top;
      }
    } else if (text_width("なし", size.font) + 2 <= slot) {
      append_text(svg, centre, plot.bottom - 8, "middle", "なし", (std::string(MUTED_TEXT) + font).c_str());
    } else {
      // Too narrow a slot for the word across: one character a line.
      append_text(svg, centre, plot.bottom - 8 - line, "middle", "な", (std::string(MUTED_TEXT) + font).c_str());
      append_text(svg, centre, plot.bottom - 8, "middle", "し", (std::string(MUTED_TEXT) + font).c_str());
    }
  }
  append_x_labels(svg, chart.points, layout, plot, slot, size.font, line + 4, 2 * line + 4);
  svg += "</svg>";
  return svg;
}

std::string small_bar_charts(const Chart& chart) {
  // Each panel an <svg> of its own, so that the page sets them four to a
  // row, one to a row on a phone, and a printed page breaks between them.
  constexpr double PANEL_WIDTH = 272;
  constexpr double PANEL_HEIGHT = 178;
  constexpr double PANEL_FONT = FONT_SIZE;
  const std::size_t points = std::max<std::size_t>(chart.points.size(), 1);
  char font[48];
  std::snprintf(font, sizeof font, " font-size=\"%.0f\"", PANEL_FONT);

  std::string html = "<div class=\"chart small-charts\" id=\"" + chart.id + "\" role=\"group\" aria-label=\"";
  append_escaped(html, chart.title);
  html += "\">";
  for (std::size_t n = 0; n < chart.series.size(); ++n) {
    const ChartSeries& series = chart.series[n];
    std::string svg;
    open_svg(svg, chart.id + "-" + std::to_string(n + 1), chart.title + ": " + series.name, "chart panel", PANEL_WIDTH,
             PANEL_HEIGHT);
    svg += "<rect x=\"0.5\" y=\"0.5\"";
    append_attribute(svg, "width", PANEL_WIDTH - 1);
    append_attribute(svg, "height", PANEL_HEIGHT - 1);
    svg += " fill=\"#ffffff\" stroke=\"#cccccc\"/>";
    append_text(svg, 8, 18, "start", series.name, " font-weight=\"bold\"");

    double highest = 0;
    for (std::size_t p = 0; p < chart.points.size(); ++p) highest = std::max(highest, value_at(series, p));
    Plot plot{0, 32, PANEL_WIDTH - 10, PANEL_HEIGHT - 26, axis_scale(0, highest, 3)};
    plot.left = 12 + widest_label(plot.scale, PANEL_FONT);
    append_value_axis(svg, plot, PANEL_FONT);

    const double slot = (plot.right - plot.left) / static_cast<double>(points);
    const double bar = std::min(slot * 0.7, 40.0);
    for (std::size_t p = 0; p < chart.points.size(); ++p) {
      const ChartPoint& point = chart.points[p];
      const double centre = plot.left + slot * (static_cast<double>(p) + 0.5);
      const int64_t value = p < series.values.size() ? positive(series.values[p]) : 0;
      if (value > 0) {
        const double y = plot.y(static_cast<double>(value));
        append_bar(svg, centre - bar / 2, y, bar, plot.y(0) - y, series.style, tooltip(series.name, point, value),
                   point.partial ? " fill-opacity=\"0.4\" stroke=\"#444444\" stroke-dasharray=\"3 2\"" : "");
      }
      // The first and the last year are named; the bars between fall in
      // order.
      if (p == 0 || p + 1 == chart.points.size()) {
        append_text(svg, centre, plot.bottom + 17, "middle", point.label, font);
      }
    }
    svg += "</svg>";
    html += svg;
  }
  html += "</div>";
  return html;
}

std::string line_chart(const Chart& chart, ChartLayout layout) {
  const Layout& size = line_layout(layout);
  const std::size_t points = std::max<std::size_t>(chart.points.size(), 1);

  double lowest = 0;
  double highest = 0;
  for (const ChartSeries& series : chart.series) {
    for (int64_t value : series.values) {
      lowest = std::min(lowest, static_cast<double>(value));
      highest = std::max(highest, static_cast<double>(value));
    }
  }
  const double line = size.font * 1.35;
  Plot plot{0, 24, size.width - (layout == ChartLayout::NARROW ? 12 : 24), size.height - 12 - 2 * line,
            axis_scale(lowest, highest, layout == ChartLayout::NARROW ? 5 : 6)};
  plot.left = 12 + widest_label(plot.scale, size.font);

  std::string svg;
  open_svg(svg, chart.id + size.id_suffix, chart.title, size.css_class, size.width, size.height);
  char font[48];
  std::snprintf(font, sizeof font, " font-size=\"%.0f\"", size.font);
  append_text(svg, plot.left - 6, 12, "end", "円", font);
  append_value_axis(svg, plot, size.font);

  const double slot = (plot.right - plot.left) / static_cast<double>(points);
  const auto x_of = [&](std::size_t p) { return plot.left + slot * (static_cast<double>(p) + 0.5); };
  append_x_labels(svg, chart.points, layout, plot, slot, size.font, line + 4, 2 * line + 4);
  for (const ChartSeries& series : chart.series) {
    const char* colour = line_colour(series.style);
    svg += "<g class=\"series\">";
    if (chart.points.size() > 1) {
      svg += "<polyline fill=\"none\" stroke=\"";
      svg += colour;
      svg += "\" stroke-width=\"2.5\"";
      if (line_dash(series.style)[0] != '\0')
        svg += std::string(" stroke-dasharray=\"") + line_dash(series.style) + '"';
      svg += " points=\"";
      for (std::size_t p = 0; p < chart.points.size(); ++p) {
        if (p != 0) svg += ' ';
        append_number(svg, x_of(p));
        svg += ',';
        append_number(svg, plot.y(value_at(series, p)));
      }
      svg += "\"/>";
    }
    for (std::size_t p = 0; p < chart.points.size(); ++p) {
      const int64_t value = p < series.values.size() ? series.values[p] : 0;
      svg += "<g><title>";
      append_escaped(svg, tooltip(series.name, chart.points[p], value));
      svg += "</title>";
      append_marker(svg, marker_of(series.style), x_of(p), plot.y(static_cast<double>(value)), colour);
      svg += "</g>";
    }
    svg += "</g>";
  }
  svg += "</svg>";
  return svg;
}

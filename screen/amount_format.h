// Amounts of money with thousands separators, right-aligned in fixed fields
// so that they line up in columns. Values are 64-bit sums.
//
// Every view places its figures with place_figure, format_figure or
// print_figure, which hold a figure to its field.
#pragma once

#include <cstddef>
#include <cstdint>

// Room for the widest 64-bit result and its NUL.
inline constexpr std::size_t AMOUNT_TEXT_BYTES = 24;

// --- figures in their fields --------------------------------------------------
//
// The one rule of every view: a figure stands right-aligned in its field,
// keeps at least one blank column between itself and whatever stands on
// the field's left, and is never cut, by its field or by the screen's edge.
// A figure whose text cannot do so shows as its field's width of "*", since
// a cut number, or one run into its neighbour, reads as another number.
// The text is always exactly the field's width, so that a figure drawn
// over a longer one leaves none of its digits behind.

struct FigureField {
  int width;  // columns, 1..AMOUNT_TEXT_BYTES - 1
  // True when the field begins right where the field on its left ends, so
  // that its own first column must stay blank; false when the layout keeps
  // a blank column before the field.
  bool opens_with_gap;
};

// The summary's and the detail rows' fields: twelve columns side by side.
inline constexpr FigureField ADJOINING_FIELD{12, true};
// The pop-up's and the savings list's fields: eleven columns, each printed
// after a blank column.
inline constexpr FigureField SPACED_FIELD{11, false};

enum class FigureSign { SIGNED, MAGNITUDE };

// The figure's text in the field, or the field's width of "*".
void format_figure(int64_t value, FigureSign sign, FigureField field, char (&text)[AMOUNT_TEXT_BYTES]);
// The same text without the NUL, straight into the field's width of bytes
// at out (a row of the detail viewer).
void place_figure(int64_t value, FigureSign sign, FigureField field, char* out);
// The same, to the console at its cursor.
void print_figure(int64_t value, FigureSign sign, FigureField field);

// Moving a window over a list by whole pages: the summary's rows and
// months, the pop-up's months and the detail viewer's entries all page
// alike. Positions count from 1; a window starts at 1 at the earliest and,
// at the latest, where its last line shows the list's last element.
#pragma once

// The latest start of a window of `window` lines over `length` elements:
// the one that shows the last element on the window's last line, or 1 for
// a list no longer than the window.
constexpr int last_window_start(int length, int window) { return length > window ? length - window + 1 : 1; }

// A page on: `page` later, held at last_start.
constexpr int page_forward(int start, int page, int last_start) {
  return start + page < last_start ? start + page : last_start;
}

// A page back: `page` earlier, held at 1.
constexpr int page_back(int start, int page) { return start > page ? start - page : 1; }

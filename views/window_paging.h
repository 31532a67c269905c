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

// One way the highlight moves: over the row list or over the months. The
// window shows `window` elements of `length` from `start` on, and the
// highlight stands `cursor` (0..window - 1) below the window's start.
struct Axis {
  int start;
  int cursor;
  int window;
  int length;
};

enum class Step { BLOCKED, HIGHLIGHT, WINDOW };

// CTRL jumps the window to its end, SHIFT pages it by its own size, the
// plain key moves the highlight and, at the window's edge, scrolls by one.
// A move past the list's end does nothing at all. Returns what moved, with
// `a` holding the new start and cursor.
inline Step step_back(Axis& a, bool shift, bool ctrl) {
  if (a.start == 1 && a.cursor == 0) return Step::BLOCKED;
  if (ctrl) {
    a.start = 1;
  } else if (shift) {
    a.start = page_back(a.start, a.window);
  } else if (a.cursor > 0) {
    --a.cursor;
    return Step::HIGHLIGHT;
  } else {
    --a.start;
  }
  return Step::WINDOW;
}

inline Step step_on(Axis& a, bool shift, bool ctrl) {
  const int last_start = last_window_start(a.length, a.window);
  // The highlight may move on while the element after it is on the list.
  const bool room_ahead = a.cursor < a.window - 1 && a.start + a.cursor < a.length;
  if (a.start >= last_start && !room_ahead) return Step::BLOCKED;
  if (ctrl) {
    a.start = last_start;
  } else if (shift) {
    a.start = page_forward(a.start, a.window, last_start);
  } else if (room_ahead) {
    ++a.cursor;
    return Step::HIGHLIGHT;
  } else {
    ++a.start;
  }
  return Step::WINDOW;
}

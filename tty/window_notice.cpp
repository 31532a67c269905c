// The small-window notice: words laid out greedily into lines one column
// short of the window's width, "80 x 25" kept on one line, a word wider than
// the line cut into pieces. When the window has fewer rows than the lines,
// a shorter wording is tried, and the shortest is cut to the rows.
#include "tty/window_notice.h"

#include <cstddef>
#include <cstdio>
#include <string_view>
#include <vector>

namespace {

constexpr char RESET_AND_CLEAR[] = "\x1b[0m\x1b[H\x1b[2J";

// The wordings, longest first; the first holds WINDOW_NOTICE_TEXT's words.
const std::vector<std::string_view> WORDINGS[] = {
    {"Please", "make", "the", "window", "at", "least", "80 x 25", "to", "show", "ledgrix-summary."},
    {"Window", "too", "small:", "80 x 25", "needed."},
    {"80 x 25", "needed."},
};

std::vector<std::string> wrap(const std::vector<std::string_view>& words, std::size_t width) {
  std::vector<std::string> lines;
  std::string line;
  for (std::string_view word : words) {
    if (!line.empty() && line.size() + 1 + word.size() <= width) {
      line += ' ';
      line += word;
      continue;
    }
    if (!line.empty()) lines.push_back(line);
    line.clear();
    while (word.size() > width) {
      lines.emplace_back(word.substr(0, width));
      word.remove_prefix(width);
    }
    line = word;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace

void window_notice(int columns, int rows, std::string& out) {
  out += RESET_AND_CLEAR;
  if (columns < 2 || rows < 1) return;
  const auto width = static_cast<std::size_t>(columns - 1);
  const auto height = static_cast<std::size_t>(rows);
  std::vector<std::string> lines;
  for (const auto& words : WORDINGS) {
    lines = wrap(words, width);
    if (lines.size() <= height) break;
  }
  if (lines.size() > height) lines.resize(height);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    char position[24];
    const int length = std::snprintf(position, sizeof position, "\x1b[%zu;1H", i + 1);
    out.append(position, static_cast<std::size_t>(length));
    out += lines[i];
  }
}

// What the renderer sends to the terminal and how long it takes: a whole
// summary screen drawn from scratch (with the glyphs converted already, and
// as the program's first frame, converting them), an all-blank screen, a
// highlight move, a scroll by one row and a one-cell change. The "bytes"
// counter is the size of the one write that carries the frame.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

#include "base/ledger_types.h"
#include "files/encoding.h"
#include "host/test/test_host.h"
#include "ledger/display_mode.h"
#include "screen/summary_layout.h"
#include "screen/text_screen.h"
#include "tests/support/sjis_literal.h"
#include "tests/support/test_screen.h"
#include "tty/render.h"

namespace {

// A summary like a family's: ten categories of three to five sub-categories
// with amounts of four to seven digits, the highlight on the first row;
// `top` is the first body row shown.
void draw_realistic_summary(int top = 1) {
  test_host_reset();
  static const char* const categories[][6] = {
      {"収入", "給与", "賞与", "預金引出", "雑収入", nullptr},
      {"食費", "主食", "副食", "外食", "菓子", "飲料"},
      {"住居費", "家賃", "修繕", "家具", nullptr, nullptr},
      {"預金", "普通預金", "定期預金", "積立", nullptr, nullptr},
      {"光熱費", "電気", "ガス", "水道", nullptr, nullptr},
      {"通信費", "電話", "ｲﾝﾀｰﾈｯﾄ", "郵便", nullptr, nullptr},
      {"交通費", "電車", "バス", "ガソリン", nullptr, nullptr},
      {"教養娯楽費", "書籍", "旅行", "趣味", nullptr, nullptr},
      {"保険医療費", "保険", "診察", "薬", nullptr, nullptr},
      {"雑費", "日用品", "衣類", "交際費", nullptr, nullptr},
  };
  static CategoryNames names{};
  static SummaryMatrix matrix{};
  static SelectedTotals totals{};
  static RowCodes row_codes{};
  MonthLabels labels{};
  for (int i = 1; i <= 12; ++i) labels[static_cast<std::size_t>(i)] = 202600 + i;
  uint32_t seed = 2026;
  int n = 0;
  for (int j = 1; j <= 10; ++j) {
    row_codes[static_cast<std::size_t>(++n)] = 0;
    row_codes[static_cast<std::size_t>(++n)] = static_cast<int16_t>(j * 100);
    for (int s = 0; s < 6 && categories[j - 1][s] != nullptr; ++s) {
      const std::string name = sjis(categories[j - 1][s]);
      name.copy(names[static_cast<std::size_t>(j)][static_cast<std::size_t>(s)].data(), NAME_BYTES - 1);
      if (s > 0) row_codes[static_cast<std::size_t>(++n)] = static_cast<int16_t>(j * 100 + s);
      for (int slot = 0; slot < MONTH_SLOTS; ++slot) {
        seed = seed * 1103515245u + 12345u;
        const int64_t amount = static_cast<int64_t>((seed >> 8) % 400000) - (j == 1 ? 0 : 400000);
        matrix[static_cast<std::size_t>(j)][static_cast<std::size_t>(s)][static_cast<std::size_t>(slot)] = amount;
      }
    }
  }
  row_codes[0] = static_cast<int16_t>(n);
  for (int slot = 0; slot < MONTH_SLOTS; ++slot) {
    totals[0][static_cast<std::size_t>(slot)] = 318000 + slot * 1000;
    totals[1][static_cast<std::size_t>(slot)] = -244503 - slot * 777;
  }
  draw_summary_frame();
  draw_mode_label(0);
  draw_summary_body(1, top, labels, row_codes, matrix, totals, names);
  move_highlight(0, 0, 0, 0, 1);
}

std::unique_ptr<RenderState> fresh_state() {
  auto state = std::make_unique<RenderState>();
  std::string out;
  render_frame(*state, text_screen(), out);  // fills the conversion cache
  return state;
}

// Times one frame after `change` has altered the grid (or left it), drawn
// in full when `from_scratch`, and reports the bytes of the last frame.
template <typename Change>
void measure_frames(benchmark::State& bench, bool from_scratch, Change change) {
  auto state = fresh_state();
  std::string out;
  for (auto _ : bench) {
    change();
    out.clear();
    if (from_scratch) render_invalidate(*state);
    render_frame(*state, text_screen(), out);
    benchmark::DoNotOptimize(out.data());
  }
  bench.counters["bytes"] = static_cast<double>(out.size());
}

void BM_FullSummaryFrame(benchmark::State& bench) {
  draw_realistic_summary();
  measure_frames(bench, true, [] {});
}
BENCHMARK(BM_FullSummaryFrame);

// The program's first frame, as the terminal host draws it: the terminal
// cleared on entering full-screen mode (not timed), then the frame, by a
// state that has converted no glyph yet, so the frame's glyphs are all
// looked up.
void BM_FirstSummaryFrame(benchmark::State& bench) {
  draw_realistic_summary();
  auto state = std::make_unique<RenderState>();
  std::string out;
  for (auto _ : bench) {
    bench.PauseTiming();
    *state = RenderState{};
    out.clear();
    render_clear(*state, out);
    out.clear();
    bench.ResumeTiming();
    render_frame(*state, text_screen(), out);
    benchmark::DoNotOptimize(out.data());
  }
  bench.counters["bytes"] = static_cast<double>(out.size());
}
BENCHMARK(BM_FirstSummaryFrame);

void BM_FullBlankFrame(benchmark::State& bench) {
  test_host_reset();
  measure_frames(bench, true, [] {});
}
BENCHMARK(BM_FullBlankFrame);

// The highlight leaves one 12-cell field for the next one down: what a
// cursor key costs in the summary.
void BM_HighlightMove(benchmark::State& bench) {
  draw_realistic_summary();
  int row = 1;
  measure_frames(bench, false, [&row] {
    const int next = row == 1 ? 2 : 1;
    move_highlight(1, 0, row, 0, next);
    row = next;
  });
}
BENCHMARK(BM_HighlightMove);

// The body scrolled by one row and back: what a cursor key past the edge
// of the window costs (the rows that moved are moved by the terminal).
void BM_ScrollOneRow(benchmark::State& bench) {
  draw_realistic_summary();
  int top = 1;
  measure_frames(bench, false, [&top] {
    top = top == 1 ? 2 : 1;
    draw_realistic_summary(top);
  });
}
BENCHMARK(BM_ScrollOneRow);

void BM_OneCellChange(benchmark::State& bench) {
  draw_realistic_summary();
  bool flip = false;
  measure_frames(bench, false, [&flip] {
    put_text(12, 40, flip ? "7" : "8", ATTR_WHITE);
    flip = !flip;
  });
}
BENCHMARK(BM_OneCellChange);

// Nothing changed: the diff alone, as every key wait does it.
void BM_UnchangedFrame(benchmark::State& bench) {
  draw_realistic_summary();
  measure_frames(bench, false, [] {});
}
BENCHMARK(BM_UnchangedFrame);

}  // namespace

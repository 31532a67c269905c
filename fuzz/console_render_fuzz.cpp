// Any bytes written to the console - text, control bytes, the escape
// sequences of its table and any others - and the grid then drawn for a
// terminal by the renderer, as the terminal host does:
// - every frame holds only printable UTF-8 and the renderer's own escape
//   sequences: nothing written to the console reaches the terminal raw;
// - the console's cursor stays on the grid;
// - drawing a grid the terminal already shows sends nothing.
//
// Input: the first byte picks where the rest is cut; the part before the cut
// is written and drawn as a full frame, the part after it written and drawn
// as a frame of changes.
#include <clocale>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "files/encoding.h"
#include "fuzz/fuzz_check.h"
#include "host/test/test_host.h"
#include "screen/console.h"
#include "screen/text_screen.h"
#include "tests/support/terminal_bytes.h"
#include "tty/render.h"

namespace {

constexpr char ENTER_FULLSCREEN[] = "\x1b[>5h\x1b[>1h";

// Large (the glyph cache), so not on the stack; the cache is kept from one
// input to the next, as in a long session.
RenderState render_state;
std::string frame;

void expect_clean(const std::string& bytes) {
  const std::string fault = terminal_bytes::first_foreign_byte(bytes, terminal_bytes::LineControls::FORBIDDEN);
  if (!fault.empty()) {
    std::fprintf(stderr, "the frame holds a foreign byte: %s\n", fault.c_str());
    std::abort();
  }
}

void expect_cursor_on_the_grid() {
  const ConsoleState& console = console_state();
  FUZZ_CHECK(console.row >= 1 && console.row <= SCREEN_ROWS);
  FUZZ_CHECK(console.column >= 1 && console.column <= SCREEN_COLUMNS);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The renderer converts to the locale's code set: a UTF-8 one, as the
  // terminals of today use.
  for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8", "en_US.utf8"}) {
    if (std::setlocale(LC_ALL, name) != nullptr) break;
  }
  encoding_init();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  test_host_clear();
  reset_text_screen();
  console_reset();
  console_write(ENTER_FULLSCREEN, sizeof ENTER_FULLSCREEN - 1);
  const std::size_t rest = size - 1;
  const std::size_t cut = rest == 0 ? 0 : data[0] % (rest + 1);
  const char* text = reinterpret_cast<const char*>(data + 1);

  console_write(text, cut);
  expect_cursor_on_the_grid();
  frame.clear();
  render_invalidate(render_state);
  render_frame(render_state, text_screen(), frame);
  expect_clean(frame);

  console_write(text + cut, rest - cut);
  expect_cursor_on_the_grid();
  frame.clear();
  render_frame(render_state, text_screen(), frame);
  expect_clean(frame);

  frame.clear();
  render_frame(render_state, text_screen(), frame);
  FUZZ_CHECK(frame.empty());

  test_clear_output();
  return 0;
}

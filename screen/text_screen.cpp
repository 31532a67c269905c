#include "screen/text_screen.h"

namespace { TextScreen screen_grid; }
TextScreen& text_screen() { return screen_grid; }
void reset_text_screen() {}
void put_attribute(int, int, int) {}
void fill_attributes(int, int, int, int) {}
void put_text(int, int, const char*, int) {}
void clear_rows(int, int) {}
bool is_lead_byte(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
void sjis_to_jis(uint8_t, uint8_t, uint8_t&, uint8_t&) {}
void jis_to_sjis(uint8_t, uint8_t, uint8_t&, uint8_t&) {}
void view_screen_row(const TextScreen&, int, CellGlyph out[SCREEN_COLUMNS]) {
  for (int c = 0; c < SCREEN_COLUMNS; ++c) out[c] = CellGlyph{GLYPH_BLANK, {0, 0}, 1};
}

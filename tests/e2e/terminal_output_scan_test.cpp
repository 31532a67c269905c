// The scan the end-to-end tests and the fuzz targets run over everything the
// program sends to a terminal: it must pass the renderer's own output and
// catch each way bytes from a data file could reach the terminal raw.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/terminal_bytes.h"

namespace {

using namespace std::string_literals;
using terminal_bytes::first_foreign_byte;
using terminal_bytes::LineControls;

TEST(TerminalOutputScan, PassesTheRenderersOwnSequencesAndText) {
  const std::string accepted[] = {
      "\x1b[0;37;40m\x1b[H\x1b[2J"s,
      "\x1b[?7l\x1b[?25l\x1b[>1u\x1b[>4;2m"s,
      "\x1b[0m\x1b[?25h\x1b[?7h\x1b[<u\x1b[>4m"s,
      "\x1b[?u"s,
      "\x1b[?2026h\x1b[3;16H\x1b[0;33;40m    -12,345\x1b[4C\x1b[0;36;40;7m 0100\x1b[?2026l"s,
      "\x1b"
      "8\x1b[27m    318,000 \x1b"
      "8\x1b"
      "D\x1b"
      "7          0 \x1b"
      "8\x1b"
      "M"s,
      "\x1b[24;1H\x1b[0J\x1b[23;1H"s,
      "こもれびやの家計簿 ﾋﾞｭﾜｰ ─α○〓"s,
  };
  for (const std::string& bytes : accepted) {
    EXPECT_EQ(first_foreign_byte(bytes, LineControls::FORBIDDEN), "") << bytes;
  }
  EXPECT_EQ(first_foreign_byte("\rDATA DIR : /tmp/x/\n\t", LineControls::ALLOWED), "");
}

TEST(TerminalOutputScan, CatchesEveryForeignByte) {
  const std::string rejected[] = {
      "\x1b]0;title\x07"s,  // a window title
      "\x1b"
      "c"s,  // a full reset
      "\x1b"
      "H\x1b"
      "E"s,              // a tab stop set, a next line
      "\x1b[?1049h"s,    // the alternate screen
      "\x1b[?1000h"s,    // mouse reporting
      "\x1b[6n"s,        // a request the terminal answers as input
      "\x1b[2 q"s,       // an intermediate byte
      "\x1bP+q\x1b\\"s,  // a device control string
      "\x1b(0"s,         // line drawing
      "\x9b"
      "2J"s,  // C1 CSI as a raw byte
      "\xc2\x9b"
      "2J"s,  // C1 CSI in UTF-8
      "\x07"s,
      "\x08"s,
      "\x7f"s,
      "\x00"s,
      "\x0e"s,
      "\xe3\x81"s,  // a cut character
      "\xc0\xaf"s,  // an overlong form
      "\x1b"s,      // an escape at the end
  };
  for (const std::string& bytes : rejected) {
    EXPECT_NE(first_foreign_byte("ok " + bytes + " ok", LineControls::ALLOWED), "") << testing::PrintToString(bytes);
  }
  EXPECT_NE(first_foreign_byte("a\r\nb", LineControls::FORBIDDEN), "");
}

}  // namespace

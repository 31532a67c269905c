// Ctrl+C during a read: every read of month files (the first year, a year
// step, the detail viewer, the savings scan) asks the host between its
// buffers, so that Ctrl+C typed meanwhile ends the program there with status
// 130 instead of after the whole read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/test/test_host.h"
#include "ledger/month_file.h"
#include "tests/support/environment.h"
#include "tests/support/fixtures.h"
#include "tests/support/startup_fixtures.h"
#include "tests/support/test_screen.h"

namespace {

// 1,000 entries (40,000 bytes, more than one read buffer) for each month of
// April 2025 to December 2026; today is December 2026 and the accounting
// year starts in April.
void write_ledger(const TempDir& dir) {
  dir.write("LEDGRIX.DAT", category_file({{"+収入", "給与"}, {"-食費", "外食"}, {"-預金", "普通"}}));
  dir.write("HIMOKSUM.PRF", "0,0,0,\r\n");
  std::string month;
  for (int i = 0; i < 1000; ++i) month += ledger_record(1, i % 28 + 1, 2, 1, -100);
  for (int year = 125; year <= 126; ++year) {
    for (int m = year == 125 ? 4 : 1; m <= 12; ++m) dir.write(month_file_name(year, m), month);
  }
}

TEST(InterruptedReads, CtrlCEndsEveryReadOfMonthFiles) {
  const struct {
    const char* read;
    const char* keys;  // the keys that start the read; Ctrl+C comes after the last of them
    int keys_before;
  } cases[] = {
      {"the first year", "", 0},
      {"a year step", "ROLLDOWN", 1},
      {"the detail viewer", "C-RETURN", 1},
      {"the savings scan", "TAB", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.read);
    test_host_reset();
    TempDir dir;
    write_ledger(dir);
    ScopedVariable no_ledgrix("LEDGRIX", nullptr);
    ScopedCurrentDirectory in_dir(dir.path());
    test_push_keys(c.keys);
    test_interrupt_read_after_keys(c.keys_before);
    int status = -1;
    // Without a look at the keyboard during the read, the script ends
    // before the interrupt is seen.
    ASSERT_NO_THROW(status = run_viewer({"ledgrix-summary", "4"}));
    EXPECT_EQ(status, 130);
    EXPECT_EQ(test_pending_keys(), 0u);
  }
}

}  // namespace

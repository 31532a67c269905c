// The search back from today for the newest month whose file holds data.
#include "startup/latest_month.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/test/test_host.h"
#include "tests/support/fixtures.h"
#include "tests/support/test_screen.h"

namespace {

// The name's extension is a two-digit month and the last digit of the year, so "LEDGRIX.038" is
// March of a year ending in 8.
struct MonthFile {
  const char* name;
  std::string bytes;
};

// Each call gets its own temporary directory, so a file from one case cannot be found by the next.
int16_t search(int today_year, int today_month, const std::vector<MonthFile>& files) {
  TempDir dir;
  for (const MonthFile& file : files) dir.write(file.name, file.bytes);
  // std::string::copy writes no terminating NUL; the zeroed buffer supplies it.
  PathBuffer data_dir{};
  dir.data_dir().copy(data_dir.data(), dir.data_dir().size());
  test_host_reset();
  // Must follow the reset, which sets the test clock back to its own date.
  test_set_today(today_year, today_month);
  return find_latest_month(data_dir);
}

TEST(LatestMonth, SearchesBackFromToday) {
  const std::string entry = ledger_record(1, 1, 2, 1, -100);
  struct Case {
    const char* what;
    // Years count from 1900: 98 is 1998, 126 is 2026.
    int today_year, today_month;
    std::vector<MonthFile> files;
    // Year times 100 plus month, so December 2026 is 126 * 100 + 12 = 12612; 0 means no month was
    // found.
    int16_t latest;
  } cases[] = {
      {"an empty file is passed over", 98, 4, {{"LEDGRIX.038", entry}, {"LEDGRIX.048", ""}}, 9803},
      {"into the year before", 100, 1, {{"LEDGRIX.129", entry}, {"LEDGRIX.119", entry}}, 9912},
      {"a file of ten years before counts for its month", 101, 3, {{"LEDGRIX.128", entry}}, 9812},
      {"today's own month", 126, 12, {{"LEDGRIX.126", entry}, {"LEDGRIX.116", entry}}, 12612},
      {"months after today are never tried", 126, 5, {{"LEDGRIX.066", entry}, {"LEDGRIX.046", entry}}, 12604},
      {"one byte is data", 98, 4, {{"LEDGRIX.048", "x"}}, 9804},
      {"names in any case", 98, 4, {{"ledgrix.038", entry}}, 9803},
      {"nothing at all", 126, 12, {}, 0},
      {"January 1990 is the last month tried", 90, 3, {{"LEDGRIX.010", entry}}, 9001},
      {"December 1989 is never tried", 90, 3, {{"LEDGRIX.129", entry}}, 0},
      {"a clock before 1990", 89, 12, {{"LEDGRIX.129", entry}, {"LEDGRIX.010", entry}}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(search(c.today_year, c.today_month, c.files), c.latest) << c.what;
}

TEST(LatestMonth, OnlyRegularFilesHoldData) {
  TempDir dir;
  dir.make_directory("LEDGRIX.048");
  // A plain blocking open of a FIFO waits for a writer, so a search that tried to read it could
  // hang here.
  ASSERT_EQ(mkfifo(dir.file("LEDGRIX.038").c_str(), 0600), 0);
  dir.write("LEDGRIX.028", "x");
  PathBuffer data_dir{};
  dir.data_dir().copy(data_dir.data(), dir.data_dir().size());
  test_host_reset();
  test_set_today(98, 4);
  // April is a directory and March a FIFO, so the search must pass both and stop at February's
  // single byte.
  EXPECT_EQ(find_latest_month(data_dir), 9802);
}

}  // namespace

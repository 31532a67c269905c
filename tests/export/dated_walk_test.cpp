// The entries of a walk in date order: month by month, each month by day,
// one day's entries (and those without a real day, dated the first) in
// their file order; and the same order from a month too large to hold,
// read again day by day.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "export/dated_walk.h"
#include "export/entry_walk.h"
#include "host/test/test_host.h"
#include "tests/support/fixtures.h"

namespace {

struct Seen {
  int month;
  int day;
  int64_t number;
  std::string file;
  bool operator==(const Seen&) const = default;
};

std::vector<Seen> walk_all(const std::string& prefix, MonthRange range, std::size_t buffered) {
  EntryWalk walk(prefix.c_str(), range);
  DatedWalk dated(walk, prefix.c_str(), buffered);
  std::vector<Seen> seen;
  WalkedEntry entry;
  while (dated.next(entry)) {
    seen.push_back(
        Seen{entry.month, dated_day_of(entry), entry.number, std::string(entry.file_name, entry.file_name_length)});
  }
  return seen;
}

TEST(DatedWalk, MonthsInOrderAndEachMonthByDayKeepingFileOrder) {
  // The months of 1998 lie inside the ten years that end here.
  test_set_today(98, 12);
  TempDir dir;
  // April 1998: days 5, 2, 31 (none in April: the first), 2, 1, 5.
  const int april_days[] = {5, 2, 31, 2, 1, 5};
  std::string april;
  for (int day : april_days) april += ledger_record(4, day, 2, 1, -100);
  dir.write(month_file_name(98, 4), april);
  dir.write(month_file_name(98, 5), "");  // an empty month
  std::string june;
  for (int day : {30, 1}) june += ledger_record(6, day, 2, 1, -100);
  dir.write(month_file_name(98, 6), june);

  const std::string prefix = dir.path() + "/LEDGRIX.";
  const MonthRange range{98 * 12 + 3, 98 * 12 + 5};
  const std::vector<Seen> expected = {
      {4, 1, 3, "LEDGRIX.048"}, {4, 1, 5, "LEDGRIX.048"}, {4, 2, 2, "LEDGRIX.048"}, {4, 2, 4, "LEDGRIX.048"},
      {4, 5, 1, "LEDGRIX.048"}, {4, 5, 6, "LEDGRIX.048"}, {6, 1, 2, "LEDGRIX.068"}, {6, 30, 1, "LEDGRIX.068"},
  };
  EXPECT_EQ(walk_all(prefix, range, DATED_WALK_BUFFERED_ENTRIES), expected);
  // A limit of one, two or five entries: April is read again day by day,
  // June (two entries) at a limit of one, and the order is the same.
  for (std::size_t limit : {1u, 2u, 5u}) EXPECT_EQ(walk_all(prefix, range, limit), expected) << limit;
  // A walk without any file gives nothing.
  EXPECT_TRUE(walk_all(prefix, MonthRange{90 * 12, 90 * 12 + 2}, 4).empty());
}

}  // namespace

// How close the readers come to the machine's limit. Each piece of work the
// viewer does on the stress ledger (make-demo-ledger --stress) is measured
// beside the limit for the same files: opening each and reading all its
// bytes with one read() into a buffer large enough for it, the least any
// reader of them can do. Run with --benchmark_enable_random_interleaving so that the
// measurements alternate and a busy moment of the machine falls on both.
//
//   LEDGRIX_BENCH_LEDGER  the stress ledger's directory (required)
//   LEDGRIX_BENCH_TODAY   its newest month, YYYYMM (default: this month)
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "base/ledger_types.h"
#include "host/test/test_host.h"
#include "ledger/accounting_year.h"
#include "ledger/month_file.h"
#include "screen/console.h"
#include "startup/category_file.h"
#include "startup/summary_profile.h"
#include "tests/support/fixtures.h"
#include "tests/support/sjis_literal.h"
#include "tests/support/test_screen.h"
#include "views/detail_viewer.h"
#include "views/entry_search.h"
#include "views/savings_list.h"

namespace {

// The savings list reads back over ten calendar years.
constexpr int SAVINGS_YEARS = 10;
// One sub-category of the detail viewer: 0201 (staple food in the demo).
constexpr int16_t ONE_SUBCATEGORY = 201;
constexpr int16_t ALL_ENTRIES = 1;

struct Month {
  int year;   // calendar year
  int month;  // 1..12
};

Month months_before(Month m, int back) {
  const int serial = m.year * 12 + (m.month - 1) - back;
  return Month{serial / 12, serial % 12 + 1};
}

// The stress ledger as the viewer sees it: its directory, category file and
// profile, and its newest month.
struct StressLedger {
  bool ok = false;
  std::string error;
  PathBuffer data_dir{};  // in Shift-JIS, as the program holds it
  std::string prefix;     // "<dir>/LEDGRIX." in Shift-JIS, for the program
  std::string os_prefix;  // the same as this machine names it, for plain reads
  Month today{};
  CategoryInfo info{};
  CategoryNames names{};

  std::string month_path(Month m) const {
    char extension[4];
    month_file_extension(m.year - 1900, m.month, extension);
    return os_prefix + extension;
  }
};

const StressLedger& stress_ledger() {
  static const StressLedger ledger = [] {
    StressLedger l;
    const char* dir = std::getenv("LEDGRIX_BENCH_LEDGER");
    if (dir == nullptr || dir[0] == '\0') {
      l.error = "set LEDGRIX_BENCH_LEDGER to a ledger written by make-demo-ledger --stress";
      return l;
    }
    std::string path = dir;
    if (path.back() != '/') path += '/';
    l.os_prefix = path + "LEDGRIX.";
    // The program's names are Shift-JIS (a checkout below a Japanese path).
    path = inner_path(path);
    if (path.size() >= l.data_dir.size()) {
      l.error = "LEDGRIX_BENCH_LEDGER is too long";
      return l;
    }
    path.copy(l.data_dir.data(), path.size());
    l.prefix = path + "LEDGRIX.";
    const char* today = std::getenv("LEDGRIX_BENCH_TODAY");
    if (today != nullptr && today[0] != '\0') {
      const long value = std::strtol(today, nullptr, 10);
      l.today = Month{static_cast<int>(value / 100), static_cast<int>(value % 100)};
    } else {
      const std::time_t now = std::time(nullptr);
      std::tm local{};
      localtime_r(&now, &local);
      l.today = Month{local.tm_year + 1900, local.tm_mon + 1};
    }
    test_host_reset();
    if (read_category_file(l.data_dir, l.names, l.info) == 0 || read_summary_profile(l.data_dir, l.info) == 0) {
      l.error = "no category file or profile in LEDGRIX_BENCH_LEDGER";
      return l;
    }
    l.ok = true;
    return l;
  }();
  return ledger;
}

// Every benchmark starts from the test host with the console in full-screen
// mode, as in the running viewer: console text lands in the grid only.
const StressLedger* prepare(benchmark::State& state) {
  const StressLedger& ledger = stress_ledger();
  if (!ledger.ok) {
    state.SkipWithError(ledger.error.c_str());
    return nullptr;
  }
  test_host_reset();
  test_set_today(ledger.today.year - 1900, ledger.today.month);
  console_printf("\x1b[>5h\x1b[>1h");
  return &ledger;
}

// The limit: each file opened, read whole by one read() (its end is known
// from the short count, as a month file is far smaller than the buffer),
// closed.
void read_plainly(benchmark::State& state, const std::vector<std::string>& paths) {
  static unsigned char buffer[1 << 20];
  std::size_t total = 0;
  for (auto _ : state) {
    for (const std::string& path : paths) {
      const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
      if (fd < 0) {
        state.SkipWithError(("cannot open " + path).c_str());
        return;
      }
      const ssize_t got = ::read(fd, buffer, sizeof buffer);
      if (got > 0) total += static_cast<std::size_t>(got);
      ::close(fd);
    }
    benchmark::DoNotOptimize(total);
  }
}

// What a yearly reading fills, kept off the stack.
struct Tables {
  MonthLabels labels;
  SummaryMatrix matrix;
  SelectedTotals totals;
  OutlierThresholds thresholds;
};

// The accounting year that ends with the newest month.
Month year_start(const StressLedger& ledger) { return months_before(ledger.today, 11); }

void BM_AccountingYear_Ours(benchmark::State& state) {
  const StressLedger* ledger = prepare(state);
  if (ledger == nullptr) return;
  auto tables = std::make_unique<Tables>();
  const Month start = year_start(*ledger);
  for (auto _ : state) {
    const int months =
        read_accounting_year(static_cast<int16_t>(start.year - 1900), static_cast<int16_t>(start.month), tables->labels,
                             ledger->prefix.c_str(), ledger->info, tables->matrix, tables->totals, tables->thresholds);
    if (months != 12) {
      state.SkipWithError("the year did not read in full");
      return;
    }
    benchmark::DoNotOptimize(tables->matrix);
  }
}
BENCHMARK(BM_AccountingYear_Ours)->Unit(benchmark::kMillisecond);

void BM_AccountingYear_Limit(benchmark::State& state) {
  const StressLedger* ledger = prepare(state);
  if (ledger == nullptr) return;
  std::vector<std::string> paths;
  for (int back = 11; back >= 0; --back) paths.push_back(ledger->month_path(months_before(ledger->today, back)));
  read_plainly(state, paths);
}
BENCHMARK(BM_AccountingYear_Limit)->Unit(benchmark::kMillisecond);

// The yearly reading's work per entry alone: the newest month's entries,
// read into memory once, decoded and summed twelve times, as many entries
// as the year above. Each month starts from empty sums, as the reading's
// do. per_entry is the time of one entry.
void BM_AccountingYearEntries(benchmark::State& state) {
  const StressLedger* ledger = prepare(state);
  if (ledger == nullptr) return;
  std::ifstream file(ledger->month_path(ledger->today), std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::vector<LedgerRecord> records(bytes.size() / LEDGER_RECORD_BYTES);
  if (records.empty()) {
    state.SkipWithError("the newest month has no entries");
    return;
  }
  std::memcpy(records.data(), bytes.data(), records.size() * LEDGER_RECORD_BYTES);
  auto sums = std::make_unique<EntrySums>();
  auto joined = std::make_unique<CodeSlotSums>();
  for (auto _ : state) {
    for (int month = 0; month < 12; ++month) {
      *sums = EntrySums{};
      add_entry_amounts(records.data(), records.size(), *sums);
      *joined = join_entry_sums(*sums);
      benchmark::DoNotOptimize(*joined);
      benchmark::ClobberMemory();
    }
  }
  state.counters["per_entry"] =
      benchmark::Counter(static_cast<double>(12 * records.size()),
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AccountingYearEntries)->Unit(benchmark::kMillisecond);

// The savings list from opening to its first key wait: the scan back over
// ten years of month files, then the list drawn.
void BM_SavingsScan_Ours(benchmark::State& state) {
  const StressLedger* ledger = prepare(state);
  if (ledger == nullptr) return;
  for (auto _ : state) {
    test_push_keys("TAB");
    if (show_savings_list(ledger->prefix.c_str(), ledger->info, ledger->names) == 0) {
      state.SkipWithError("the savings list found nothing");
      return;
    }
  }
}
BENCHMARK(BM_SavingsScan_Ours)->Unit(benchmark::kMillisecond);

void BM_SavingsScan_Limit(benchmark::State& state) {
  const StressLedger* ledger = prepare(state);
  if (ledger == nullptr) return;
  std::vector<std::string> paths;
  // From the newest month back to January nine years before.
  for (int back = 0; back < ledger->today.month + (SAVINGS_YEARS - 1) * 12; ++back) {
    paths.push_back(ledger->month_path(months_before(ledger->today, back)));
  }
  read_plainly(state, paths);
}
BENCHMARK(BM_SavingsScan_Limit)->Unit(benchmark::kMillisecond);

// The search from its prompt's Enter to the first key wait of its results:
// every entry of the 120 months ending today (the savings scan's files,
// today being December), a note in half-width kana that finds the
// full-width one.
void BM_Search_Ours(benchmark::State& state) {
  const StressLedger* ledger = prepare(state);
  if (ledger == nullptr) return;
  const std::string text = sjis("ｽｰﾊﾟｰ");
  for (auto _ : state) {
    test_push_text(text.c_str());
    test_push_keys("RETURN ESC");
    if (run_entry_search(ledger->prefix.c_str(), ledger->info, ledger->names) != SearchOutcome::SHOWN) {
      state.SkipWithError("the search found nothing");
      return;
    }
  }
}
BENCHMARK(BM_Search_Ours)->Unit(benchmark::kMillisecond);

// The detail viewer from opening to its first key wait, on the newest month.
void detail_viewer(benchmark::State& state, int16_t code) {
  const StressLedger* ledger = prepare(state);
  if (ledger == nullptr) return;
  const int32_t label = ledger->today.year * 100 + ledger->today.month;
  auto entries = std::make_unique<DetailEntries>();
  if (list_detail_entries(label, code, ledger->prefix.c_str(), ledger->info, *entries) == 0) {
    state.SkipWithError("the month has no entries of the code");
    return;
  }
  for (auto _ : state) {
    test_push_keys("ESC");
    run_detail_viewer(label, code, ledger->prefix.c_str(), ledger->names, 0, ledger->info);
  }
}

void BM_DetailOneSubcategory_Ours(benchmark::State& state) { detail_viewer(state, ONE_SUBCATEGORY); }
BENCHMARK(BM_DetailOneSubcategory_Ours)->Unit(benchmark::kMicrosecond);

void BM_DetailAllEntries_Ours(benchmark::State& state) { detail_viewer(state, ALL_ENTRIES); }
BENCHMARK(BM_DetailAllEntries_Ours)->Unit(benchmark::kMicrosecond);

void BM_DetailMonth_Limit(benchmark::State& state) {
  const StressLedger* ledger = prepare(state);
  if (ledger == nullptr) return;
  read_plainly(state, {ledger->month_path(ledger->today)});
}
BENCHMARK(BM_DetailMonth_Limit)->Unit(benchmark::kMicrosecond);

// A year without a single file, in a directory of 20,000 other files: each
// month's name is looked up as written and then among the directory's
// entries without regard to case, which reads the directory's listing.
constexpr int CROWD = 20000;

class CrowdedDirectory {
 public:
  CrowdedDirectory() {
    char pattern[] = "/tmp/ledgrix-crowded-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return;
    dir_ = pattern;
    for (int i = 0; i < CROWD; ++i) std::ofstream(dir_ + "/photo_" + std::to_string(i) + ".jpg");
    // A directory that has been there a while, as a ledger's has.
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const timespec times[2] = {now, {now.tv_sec - 3600, 0}};
    utimensat(AT_FDCWD, dir_.c_str(), times, 0);
    prefix_ = dir_ + "/LEDGRIX.";
  }
  ~CrowdedDirectory() {
    std::error_code ignored;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
  }
  const std::string& prefix() const { return prefix_; }
  bool ok() const { return !dir_.empty(); }

 private:
  std::string dir_;
  std::string prefix_;
};

void BM_MissingYear_CrowdedDirectory(benchmark::State& state) {
  static const CrowdedDirectory crowd;
  if (!crowd.ok()) {
    state.SkipWithError("cannot make a scratch directory");
    return;
  }
  test_host_reset();
  CategoryInfo info{};
  auto tables = std::make_unique<Tables>();
  for (auto _ : state) {
    const int months = read_accounting_year(90, 4, tables->labels, crowd.prefix().c_str(), info, tables->matrix,
                                            tables->totals, tables->thresholds);
    benchmark::DoNotOptimize(months);
  }
}
BENCHMARK(BM_MissingYear_CrowdedDirectory)->Unit(benchmark::kMicrosecond);

}  // namespace

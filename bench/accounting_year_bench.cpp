// How long one step to another accounting year takes: reading twelve month
// files of 5,000 entries each into the summary's tables.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

#include "host/test_host.h"
#include "ledger/accounting_year.h"
#include "base/ledger_types.h"
#include "ledger/month_file.h"
#include "tests/support/test_screen.h"

namespace {

constexpr int ENTRIES_PER_MONTH = 5000;
constexpr int16_t FISCAL_YEAR = 98;
constexpr int16_t START_MONTH = 4;

// A year of month files in a scratch directory, removed at exit.
class BenchYear {
 public:
  BenchYear() {
    char pattern[] = "/tmp/ledgrix-accounting-year-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) throw std::runtime_error("cannot make a scratch directory");
    dir_ = pattern;
    prefix_ = dir_ + "/LEDGRIX.";
    // A fixed seed gives every run the same entries, so timings can be compared.
    unsigned seed = 12345;
    for (int slot = 1; slot <= 12; ++slot) {
      // Months counted from January of FISCAL_YEAR: slot 1 gives 3, April of 98; slot 12 gives 14,
      // which carries into March of 99.
      int k = START_MONTH + slot - 2;
      char extension[4];
      month_file_extension(FISCAL_YEAR + k / 12, k % 12 + 1, extension);
      std::ofstream out(prefix_ + extension, std::ios::binary | std::ios::trunc);
      for (int n = 0; n < ENTRIES_PER_MONTH; ++n) {
        seed = seed * 1103515245u + 12345u;
        int category = static_cast<int>(seed >> 16) % 20 + 1;
        int subcategory = static_cast<int>(seed >> 8) % 20 + 1;
        // Categories 1..4 get amounts of zero or more and the rest zero or less, matching the
        // signs set in the benchmark.
        long amount = static_cast<long>((seed >> 4) % 99999) * (category <= 4 ? 1 : -1);
        char record[LEDGER_RECORD_BYTES + 1];
        // The fields add up to 40 characters. The buffer's extra byte takes the NUL, which is not
        // written to the file.
        std::snprintf(record, sizeof record, "%02d%02d%02d%02d%9ld%-22s ", k % 12 + 1, n % 28 + 1,
                      category, subcategory, amount, "bench");
        out.write(record, LEDGER_RECORD_BYTES);
      }
      if (!out) throw std::runtime_error("cannot write a month file");
    }
  }
  ~BenchYear() {
    // With an error code remove_all reports a failure instead of throwing it out of the
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  const char* prefix() const { return prefix_.c_str(); }

 private:
  std::string dir_;
  std::string prefix_;
};

const BenchYear& bench_year() {
  // Built on the first call, before the timed loop, and shared when the benchmark function is
  // called again.
  static BenchYear year;
  return year;
}

void BM_ReadAccountingYear(benchmark::State& state) {
  test_host_reset();
  const BenchYear& year = bench_year();
  CategoryInfo info{};
  info[0].count = 20;
  for (int j = 1; j <= 20; ++j) {
    info[j].sign = j <= 4 ? 0 : 1;
    info[j].count = 20;
    // Leaves categories 3, 6, 9, 12, 15 and 18 out of the selected totals.
    info[j].in_summary = j % 3 != 0;
  }
  // Two selected codes, 7 and 12, held in entries 1 and 2; both are expense categories, as the
  // table requires.
  info[0].selected = 2;
  info[1].selected = 7;
  info[2].selected = 12;

  struct Tables {
    MonthLabels labels;
    SummaryMatrix matrix;
    SelectedTotals totals;
    OutlierThresholds thresholds;
  };
  // One zeroed set on the heap serves all iterations, so allocation is not timed; the matrix alone
  // takes 49,392 bytes.
  auto tables = std::make_unique<Tables>();
  for (auto _ : state) {
    int months = read_accounting_year(FISCAL_YEAR, START_MONTH, tables->labels, year.prefix(), info,
                                      tables->matrix, tables->totals, tables->thresholds);
    if (months != 12) state.SkipWithError("the year did not read in full");
    benchmark::DoNotOptimize(tables->matrix);
    // The test host keeps every progress line; drop them so memory stays flat.
    test_clear_output();
  }
  // Items are ledger entries, 60,000 per iteration.
  state.SetItemsProcessed(state.iterations() * 12 * ENTRIES_PER_MONTH);
}
BENCHMARK(BM_ReadAccountingYear)->Unit(benchmark::kMillisecond);

}  // namespace

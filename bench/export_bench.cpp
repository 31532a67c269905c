// How long the export takes on ten years of 5,000 entries a month (600,000
// entries, the demo generator's stress ledger), and how large the report's
// page is (output_MB); the CSV and journal beside the same bytes moved
// with plain I/O: the 120 month files read with read() into a 16 KiB
// buffer, and the export's output written in 64 KiB blocks through stdio.
// The goal is at most twice the plain figure for entries and journal. On a
// shared machine compare them interleaved:
//
//   export_bench --benchmark_repetitions=15 --benchmark_enable_random_interleaving=true
//                --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "export/entry.h"
#include "host/test/test_host.h"
#include "ledger/month_file.h"
#include "tests/support/test_screen.h"

namespace {

constexpr int STRESS_MONTHS = 120;
constexpr int TODAY_YEAR = 2026;
constexpr int TODAY_MONTH = 12;

struct StressLedger {
  std::string directory;
  std::vector<std::string> month_files;  // every month file's path
  long long input_bytes = 0;
};

bool file_exists(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0;
}

// Written once into the build tree, then reused by every later run.
const StressLedger& stress_ledger() {
  static const StressLedger ledger = [] {
    StressLedger l;
    l.directory = LEDGRIX_STRESS_LEDGER_DIR;
    for (int back = 0; back < STRESS_MONTHS; ++back) {
      const int serial = TODAY_YEAR * 12 + TODAY_MONTH - 1 - back;
      char name[16];
      form_month_file_name(name, sizeof name, MONTH_FILE_STEM, serial / 12 - 1900, serial % 12 + 1);
      l.month_files.push_back(l.directory + "/" + name);
    }
    if (!file_exists(l.month_files.back()) || !file_exists(l.directory + "/LEDGRIX.DAT")) {
      const std::string command = std::string("'") + LEDGRIX_DEMO_GENERATOR + "' '" + l.directory + "' --today " +
                                  std::to_string(TODAY_YEAR * 100 + TODAY_MONTH) + " --stress >/dev/null";
      if (std::system(command.c_str()) != 0) throw std::runtime_error("cannot write the stress ledger");
    }
    for (const std::string& file : l.month_files) {
      struct stat status {};
      if (stat(file.c_str(), &status) != 0) throw std::runtime_error("missing " + file);
      l.input_bytes += status.st_size;
    }
    // The export finds its data directory as the current directory.
    if (chdir(l.directory.c_str()) != 0) throw std::runtime_error("cannot enter " + l.directory);
    return l;
  }();
  return ledger;
}

std::string output_path(const char* command) { return std::string(LEDGRIX_STRESS_LEDGER_DIR) + "-" + command + ".out"; }

int export_once(const char* command, const std::string& out) {
  std::vector<std::string> args = {"ledgrix-export", command, "-o", out, "--force"};
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  return run_export(static_cast<int>(args.size()), argv.data());
}

void BM_Export(benchmark::State& state, const char* command) {
  const StressLedger& ledger = stress_ledger();
  test_host_reset();
  test_set_today(TODAY_YEAR - 1900, TODAY_MONTH);
  const std::string out = output_path(command);
  for (auto _ : state) {
    if (export_once(command, out) != 0) state.SkipWithError("the export failed");
  }
  struct stat status {};
  stat(out.c_str(), &status);
  state.counters["output_MB"] = static_cast<double>(status.st_size) / 1e6;
  state.SetBytesProcessed(state.iterations() * ledger.input_bytes);
  state.SetItemsProcessed(state.iterations() * ledger.input_bytes / static_cast<long long>(LEDGER_RECORD_BYTES));
}

// The bytes alone: every month file read, then the export's own output
// written again.
void BM_PlainIo(benchmark::State& state, const char* command) {
  const StressLedger& ledger = stress_ledger();
  test_host_reset();
  test_set_today(TODAY_YEAR - 1900, TODAY_MONTH);
  const std::string exported = output_path(command);
  if (export_once(command, exported) != 0) {
    state.SkipWithError("the export failed");
    return;
  }
  std::string output;
  {
    std::FILE* file = std::fopen(exported.c_str(), "rb");
    char block[1 << 16];
    std::size_t got;
    while (file != nullptr && (got = std::fread(block, 1, sizeof block, file)) > 0) output.append(block, got);
    if (file != nullptr) std::fclose(file);
  }
  const std::string out = exported + ".plain";
  std::vector<char> buffer(16384);
  for (auto _ : state) {
    long long read_bytes = 0;
    for (const std::string& name : ledger.month_files) {
      const int fd = open(name.c_str(), O_RDONLY);
      ssize_t got;
      while ((got = read(fd, buffer.data(), buffer.size())) > 0) read_bytes += got;
      close(fd);
    }
    benchmark::DoNotOptimize(read_bytes);
    std::FILE* file = std::fopen(out.c_str(), "wb");
    for (std::size_t at = 0; at < output.size(); at += 1 << 16) {
      const std::size_t length = output.size() - at < (1 << 16) ? output.size() - at : (1 << 16);
      std::fwrite(output.data() + at, 1, length, file);
    }
    std::fclose(file);
  }
  state.counters["output_MB"] = static_cast<double>(output.size()) / 1e6;
  state.SetBytesProcessed(state.iterations() * ledger.input_bytes);
}

BENCHMARK_CAPTURE(BM_Export, entries, "entries")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_PlainIo, entries, "entries")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Export, journal, "journal")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_PlainIo, journal, "journal")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Export, summary, "summary")->Unit(benchmark::kMillisecond)->UseRealTime();
// Every accounting year of the ten (each read by the yearly aggregation)
// and the savings scan over the same ten years, drawn as one page.
BENCHMARK_CAPTURE(BM_Export, report, "report")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

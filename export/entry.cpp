// The export's entry. The start-up chain is the viewer's: the same readers
// print the same messages (through the console, which a program without a
// terminal sends to standard error), and each failure ends the export with
// status 1. Nothing is ever written into the data directory.
#include "export/entry.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "base/ledger_types.h"
#include "export/beancount_export.h"
#include "export/command_line.h"
#include "export/csv.h"
#include "export/dated_walk.h"
#include "export/entries_export.h"
#include "export/entry_walk.h"
#include "export/export_names.h"
#include "export/html_text.h"
#include "export/journal_export.h"
#include "export/report_figures.h"
#include "export/report_page.h"
#include "export/summary_export.h"
#include "export/ten_years.h"
#include "files/encoding.h"
#include "files/output_file.h"
#include "files/paths.h"
#include "files/today.h"
#include "files/utf8_text.h"
#include "host/host.h"
#include "ledger/month_file.h"
#include "startup/category_file.h"
#include "startup/data_dir.h"
#include "startup/hints.h"
#include "startup/latest_month.h"
#include "startup/program_name.h"
#include "startup/summary_profile.h"
#include "startup/today_variable.h"

namespace {

constexpr char PROGRAM_NAME[] = "ledgrix-export";
// The build gives the project's version.
constexpr char PROGRAM_VERSION[] = LEDGRIX_VERSION;
constexpr int STATUS_DONE = 0;
constexpr int STATUS_FAILED = 1;
constexpr int STATUS_WRONG_COMMAND_LINE = 2;

// What the start-up chain leaves for the commands.
struct Ledger {
  PathBuffer data_dir{};
  PathBuffer file_prefix{};  // DataDir + "LEDGRIX."
  CategoryInfo info{};
  CategoryNames names{};
  int16_t latest_month = 0;
  ExportNames export_names;
  YearFigures year;
};

void say(const std::string& message) { host_write_stderr((std::string(PROGRAM_NAME) + ": " + message + "\n").c_str()); }

int wrong_command_line(const std::string& problem) {
  say(problem);
  host_write_stderr(EXPORT_USAGE);
  return STATUS_WRONG_COMMAND_LINE;
}

// The viewer's chain, each link after the one before succeeded; the
// readers have printed why one failed (an empty category list, as in the
// viewer, without a message).
bool open_ledger(const ExportOptions& options, Ledger& ledger) {
  if (find_data_dir(ledger.data_dir) == nullptr) return false;
  if (read_category_file(ledger.data_dir, ledger.names, ledger.info) == 0) return false;
  if (read_summary_profile(ledger.data_dir, ledger.info) == 0) return false;
  if (options.stiff_count > 0) build_selection_list(options.stiff_codes, options.stiff_count, ledger.info);
  ledger.latest_month = find_latest_month(ledger.data_dir);
  if (ledger.latest_month == 0) {
    host_write_stderr(NO_DATA_MESSAGE);
    hint_after_no_data();
    return false;
  }
  host_write_stderr(another_decade_hint(ledger.data_dir, ledger.latest_month).c_str());
  // The newest-month search formed the same prefix, so it fits.
  form_data_file_name(ledger.file_prefix, ledger.data_dir, MONTH_FILE_STEM);
  build_export_names(ledger.names, ledger.info, options.raw_text ? CsvText::RAW : CsvText::GUARDED,
                     ledger.export_names);
  return true;
}

// -o FILE: a new file (or, with --force, one replaced) that does not lie in
// the data directory, or a device or FIFO written as it is. False after
// saying why.
bool open_output(const ExportOptions& options, const Ledger& ledger, OutputFile& out) {
  if (options.output_path == nullptr) {
    out.use_standard_output();
    return true;
  }
  const std::string path = options.output_path;
  const std::string in_data_directory = path + " is in the data directory, where nothing is ever written";
  std::string data_directory;
  if (!find_host_directory(ledger.data_dir.data(), data_directory)) data_directory.clear();
  // The name as it is now, links followed, for the message; the output
  // file's own check below is the one that holds when names change.
  if (!data_directory.empty() && path_lies_in_directory(path, data_directory)) {
    say(in_data_directory);
    return false;
  }
  switch (out.create(options.output_path, options.force, data_directory)) {
    case OutputFile::CreateResult::CREATED:
      return true;
    case OutputFile::CreateResult::EXISTS:
      say(path + " exists");
      return false;
    case OutputFile::CreateResult::IN_PROTECTED_DIRECTORY:
      say(in_data_directory);
      return false;
    case OutputFile::CreateResult::FAILED:
      say("cannot write " + path + ": " + std::strerror(out.error()));
      return false;
  }
  return false;
}

void export_summary(const ExportOptions& options, Ledger& ledger, OutputFile& out) {
  const auto start_month = static_cast<int16_t>(options.start_month);
  const int16_t fiscal_year = options.year != 0 ? static_cast<int16_t>(options.year - 1900)
                                                : accounting_years(ledger.latest_month, start_month).latest;
  read_year_figures(fiscal_year, start_month, ledger.file_prefix.data(), ledger.info, ledger.year);
  if (options.bom) out.write(UTF8_BYTE_ORDER_MARK, sizeof UTF8_BYTE_ORDER_MARK - 1);
  out.write(summary_csv(ledger.year, ledger.info, ledger.export_names));
}

// The data directory as the page shows it: the directory of this machine
// that was read, else the name as the ledger gave it.
std::string shown_data_directory(const Ledger& ledger) {
  std::string directory;
  if (find_host_directory(ledger.data_dir.data(), directory)) return displayable_utf8(directory);
  const std::size_t length = strnlen(ledger.data_dir.data(), ledger.data_dir.size());
  std::string utf8(UTF8_BYTES_PER_CP932_BYTE * length, '\0');
  utf8.resize(cp932_to_utf8_text(ledger.data_dir.data(), length, utf8.data()));
  return utf8;
}

// Today as the page gives it: the month LEDGRIX_TODAY names (it has no
// day), else the clock's date.
std::string made_on_text() {
  HostDate month{};
  int day = 0;
  char text[32];
  if (read_today_variable(month) == TodayVariable::MONTH || !clock_date(month, day)) {
    month = host_today();
    std::snprintf(text, sizeof text, "%04d-%02d", 1900 + month.year_since_1900, month.month);
  } else {
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", 1900 + month.year_since_1900, month.month, day);
  }
  return text;
}

void export_report(const ExportOptions& options, const Ledger& ledger, OutputFile& out) {
  auto figures = std::make_unique<ReportFigures>();
  read_report_figures(ledger.file_prefix.data(), ledger.info, ledger.latest_month,
                      static_cast<int16_t>(options.start_month), host_today(), *figures);
  ReportContext context;
  context.info = &ledger.info;
  context.names = &ledger.names;
  context.data_directory = shown_data_directory(ledger);
  context.made_on = made_on_text();
  context.version = std::string(PROGRAM_NAME) + " " + PROGRAM_VERSION;
  out.write(report_page(*figures, context));
}

// The months asked for that lie outside the ten years a month file's name
// stands for are left out, with one line that says so; a request with no
// month inside them is refused (false). The accounting year in progress
// simply has its months after today empty.
bool accept_ten_years(const ExportOptions& options, bool ranged, MonthRange range) {
  const HostDate today = host_today();
  if (!ranged) {
    if (options.command != ExportCommand::SUMMARY || options.year == 0) return true;
    range = accounting_year_range(options.year, options.start_month);
    const int today_serial = month_serial(today);
    if (range.first <= today_serial && today_serial <= range.last) return true;
  }
  std::string note;
  const TenYears verdict = check_ten_years(range, today, note);
  if (verdict != TenYears::ALL_INSIDE) say(note);
  return verdict != TenYears::NONE_INSIDE;
}

void write_standard_output(const char* text) {
  OutputFile out;
  out.use_standard_output();
  out.write(text, std::strlen(text));
  out.finish();
}

}  // namespace

int run_export(int argc, char** argv) {
  host_start();
  set_program_name(PROGRAM_NAME);
  ExportOptions options;
  std::string problem;
  switch (parse_export_command_line(argc, argv, options, problem)) {
    case CommandLine::HELP:
      write_standard_output(EXPORT_USAGE);
      return STATUS_DONE;
    case CommandLine::VERSION:
      write_standard_output((std::string(PROGRAM_NAME) + " " + PROGRAM_VERSION + "\n").c_str());
      return STATUS_DONE;
    case CommandLine::WRONG:
      return wrong_command_line(problem);
    case CommandLine::RUN:
      break;
  }
  if (!accept_today_variable()) return STATUS_FAILED;
  // Every output holds names in Shift-JIS: without the converter each would
  // be lost, so nothing is written.
  const std::string converter_problem = cp932_converter_problem(PROGRAM_NAME);
  if (!converter_problem.empty()) {
    host_write_stderr(converter_problem.c_str());
    return STATUS_FAILED;
  }

  MonthRange range{};
  const bool ranged = options.command == ExportCommand::ENTRIES || options.command == ExportCommand::JOURNAL ||
                      options.command == ExportCommand::BEANCOUNT;
  if (ranged && !resolve_month_range(options.from, options.to, host_today(), range, problem)) {
    return wrong_command_line(problem);
  }
  if (!accept_ten_years(options, ranged, range)) return STATUS_WRONG_COMMAND_LINE;

  // About 100 KB of tables: on the heap, not the stack.
  auto ledger = std::make_unique<Ledger>();
  if (!open_ledger(options, *ledger)) return STATUS_FAILED;

  OutputFile out;
  if (!open_output(options, *ledger, out)) return STATUS_FAILED;
  switch (options.command) {
    case ExportCommand::SUMMARY:
      export_summary(options, *ledger, out);
      break;
    case ExportCommand::ENTRIES: {
      EntryWalk walk(ledger->file_prefix.data(), range);
      write_entries_csv(walk, ledger->export_names, options.bom, out);
      break;
    }
    case ExportCommand::JOURNAL: {
      // Names two categories would share are kept apart in the journal
      // (Beancount's carry their codes); the user hears which.
      for (const std::string& line : ledger->export_names.shared_names) say(line);
      EntryWalk walk(ledger->file_prefix.data(), range);
      DatedWalk dated(walk, ledger->file_prefix.data());
      write_journal(dated, ledger->export_names, ledger->info, out);
      break;
    }
    case ExportCommand::BEANCOUNT: {
      EntryWalk walk(ledger->file_prefix.data(), range);
      DatedWalk dated(walk, ledger->file_prefix.data());
      write_beancount(dated, ledger->export_names, out);
      break;
    }
    case ExportCommand::REPORT:
      export_report(options, *ledger, out);
      break;
  }
  if (!out.finish()) {
    const int error = out.error();
    out.discard();
    const std::string target = options.output_path != nullptr ? options.output_path : "standard output";
    // Another program took the name while the output was written.
    if (error == EEXIST && !options.force) say(target + " exists");
    else say("cannot write " + target + ": " + std::strerror(error));
    return STATUS_FAILED;
  }
  return STATUS_DONE;
}

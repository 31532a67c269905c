// The export's command line: one command (summary, entries, journal,
// beancount, report) and its options, parsed with getopt_long, and the usage text.
#pragma once

#include <optional>
#include <string>

#include "base/ledger_types.h"
#include "host/host.h"

enum class ExportCommand { SUMMARY, ENTRIES, JOURNAL, REPORT, BEANCOUNT };

struct ExportOptions {
  ExportCommand command = ExportCommand::SUMMARY;
  const char* output_path = nullptr;  // -o FILE; null for standard output
  bool force = false;                 // --force: an existing FILE is replaced
  bool bom = false;                   // --bom: the CSV begins with U+FEFF
  bool raw_text = false;              // --raw-text: ledger texts unguarded in the CSV

  // summary and report (--stiff also journal and beancount)
  int start_month = 1;                               // --start-month, 1..12
  int year = 0;                                      // --year YYYY (summary); 0 for the year the viewer opens on
  const char* stiff_codes[MAX_SELECTED_CODES] = {};  // --stiff, as typed
  int stiff_count = 0;

  // entries, journal, beancount: --from and --to as given
  std::optional<HostDate> from;
  std::optional<HostDate> to;
};

enum class CommandLine {
  RUN,      // options filled
  HELP,     // --help: the usage on standard output, status 0
  VERSION,  // --version: the name and version on standard output, status 0
  WRONG,    // `problem` says what; the usage on standard error, status 2
};

// argv[0] is the program's name. Uses getopt_long and resets its state
// first, so that it can be called more than once in one process.
CommandLine parse_export_command_line(int argc, char** argv, ExportOptions& options, std::string& problem);

// The usage text, lines ended by "\n".
extern const char EXPORT_USAGE[];

// Parsing the export's command line.
#include "export/command_line.h"

#include <getopt.h>

#include <cstring>
#include <string_view>

#include "files/today.h"

// The argument vector is turned into ExportOptions in two stages. A getopt_long loop first checks
// each option's own value and notes which kinds of option were given; then the command word is
// read and those notes are held against it, since an option may be read before the command is
// known. The first mistake ends the parse with WRONG and a message in `problem`, and the options
// may by then be partly filled, so they are meant for use only after RUN.
const char EXPORT_USAGE[] =
    "usage: ledgrix-export summary [--start-month N] [--year YYYY] [--stiff CODE]... [options]\n"
    "       ledgrix-export entries [--from YYYY-MM] [--to YYYY-MM] [options]\n"
    "       ledgrix-export journal [--from YYYY-MM] [--to YYYY-MM] [--stiff CODE]... [options]\n"
    "       ledgrix-export beancount [--from YYYY-MM] [--to YYYY-MM] [--stiff CODE]... [options]\n"
    "       ledgrix-export report [--start-month N] [--stiff CODE]... [options]\n"
    "       ledgrix-export --help | --version\n"
    "Writes the figures of the ledger in the data directory ($LEDGRIX/LEDGRIX.ENV,\n"
    "or the current directory) as UTF-8 text.\n"
    "  summary            the summary of one accounting year, as CSV\n"
    "  entries            every entry of the months in the range, as CSV\n"
    "  journal            the same entries as an hledger or ledger journal\n"
    "  beancount          the same entries as a Beancount ledger (for fava)\n"
    "  report             the accounting years at a glance, as one HTML page\n"
    "  --start-month N    first month of the accounting year, 1..12 (default 1)\n"
    "  --year YYYY        the accounting year that begins in that month of YYYY\n"
    "                     (default: the year the viewer opens on)\n"
    "  --stiff CODE       an expense category 5..20 moved from the selected\n"
    "                     expenses to the selected income (journal, beancount:\n"
    "                     booked as income); up to 8 times\n"
    "  --from YYYY-MM     first month (default: 119 months before --to)\n"
    "  --to YYYY-MM       last month (default: today's month); at most 120 months\n"
    "  -o, --output FILE  write FILE instead of standard output\n"
    "  --force            replace FILE if it exists\n"
    "  --bom              begin the CSV with a UTF-8 byte-order mark\n"
    "  --raw-text         write names and notes that begin with = + - @ as they\n"
    "                     stand, without the apostrophe that keeps a spreadsheet\n"
    "                     from reading them as formulas\n"
    "  -h, --help         show this text\n"
    "  --version          show the program's name and version\n";

namespace {

// Numbering starts at 256, above any one-byte option letter, so a code from getopt_long is either
// a letter or one of these; option_named relies on that split.
enum LongOnly : int {
  OPTION_FORCE = 256,
  OPTION_BOM,
  OPTION_START_MONTH,
  OPTION_YEAR,
  OPTION_STIFF,
  OPTION_FROM,
  OPTION_TO,
  OPTION_RAW_TEXT,
  OPTION_VERSION,
};

// With a null flag pointer getopt_long returns the last column as its code, so "--output" arrives
// as 'o' and shares the case of "-o". The row of zeros marks the end of the table and has to stay
// last.
const option LONG_OPTIONS[] = {
    {"output", required_argument, nullptr, 'o'},
    {"force", no_argument, nullptr, OPTION_FORCE},
    {"bom", no_argument, nullptr, OPTION_BOM},
    {"start-month", required_argument, nullptr, OPTION_START_MONTH},
    {"year", required_argument, nullptr, OPTION_YEAR},
    {"stiff", required_argument, nullptr, OPTION_STIFF},
    {"from", required_argument, nullptr, OPTION_FROM},
    {"to", required_argument, nullptr, OPTION_TO},
    {"raw-text", no_argument, nullptr, OPTION_RAW_TEXT},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, OPTION_VERSION},
    {nullptr, 0, nullptr, 0},
};

// Decimal digits only, within [low, high].
bool parse_number(const char* text, int low, int high, int& value) {
  const std::string_view digits(text);
  // Four digits at most keep the sum below from overflowing. Leading zeros are accepted within
  // that length: "0012" reads as 12, while "00012" is refused.
  if (digits.empty() || digits.size() > 4) return false;
  int number = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    number = number * 10 + (c - '0');
  }
  if (number < low || number > high) return false;
  // Written only on success, so a refused text leaves the caller's value as it was.
  value = number;
  return true;
}

// What getopt_long stopped on, for the message: "--name", or "-x".
std::string option_named(int code, char** argv) {
  // The long name wins where there is one: 'o' gives "--output" and 256 gives "--force". A letter
  // missing from the table, such as 'x', falls through to "-x". The closing row has a null name
  // and must be skipped before a name is built from it.
  for (const option& o : LONG_OPTIONS) {
    if (o.name != nullptr && o.val == code) return std::string("--") + o.name;
  }
  if (code > 0 && code < 256) return std::string("-") + static_cast<char>(code);
  return argv[optind - 1];
}

void reset_getopt() {
#if defined(__GLIBC__)
  optind = 0;  // glibc: start over, permutation state included
#else
  // The BSD getopt needs both: optreset drops its position inside the last word, and optind
  // returns to the first argument after the program's name.
  optreset = 1;
  optind = 1;
#endif
  opterr = 0;  // the messages are ours
}

}  // namespace

CommandLine parse_export_command_line(int argc, char** argv, ExportOptions& options, std::string& problem) {
  // Everything goes back to its default first, so a second call with the same object inherits
  // nothing from the first.
  options = ExportOptions{};
  reset_getopt();
  // Flags record that an option was given, because its value cannot tell: "--start-month 1" leaves
  // the same number as the default, yet must still be refused for entries.
  bool help = false;
  bool version = false;
  bool summary_option = false;  // --start-month: the summary's and the report's
  bool stiff_option = false;    // --stiff: all but the entries
  bool year_option = false;     // --year: the summary's alone
  bool range_option = false;
  std::string summary_option_name;
  std::string range_option_name;

  for (;;) {
    // The leading colon makes a missing value come back as ':' rather than '?', which gives it a
    // message of its own below.
    const int code = getopt_long(argc, argv, ":o:h", LONG_OPTIONS, nullptr);
    if (code == -1) break;
    switch (code) {
      case 'o':
        if (optarg[0] == '\0') {
          problem = "-o needs a file name, not an empty one";
          return CommandLine::WRONG;
        }
        // Only the pointer is kept, as for the --stiff codes, so argv has to outlive the options.
        options.output_path = optarg;
        break;
      case OPTION_FORCE:
        options.force = true;
        break;
      case OPTION_BOM:
        options.bom = true;
        break;
      case OPTION_RAW_TEXT:
        options.raw_text = true;
        break;
      case 'h':
        // Only noted here and acted on after the loop, so a wrong option anywhere among those read
        // still ends in WRONG, even after --help.
        help = true;
        break;
      case OPTION_VERSION:
        version = true;
        break;
      case OPTION_START_MONTH:
        if (!parse_number(optarg, 1, 12, options.start_month)) {
          problem = std::string("--start-month must be a month from 1 to 12, not \"") + optarg + "\"";
          return CommandLine::WRONG;
        }
        summary_option = true;
        summary_option_name = "--start-month";
        break;
      case OPTION_YEAR:
        if (std::strlen(optarg) != 4 || !parse_number(optarg, 1900, 9999, options.year)) {
          problem = std::string("--year must be a year such as 1999, not \"") + optarg + "\"";
          return CommandLine::WRONG;
        }
        year_option = true;
        break;
      case OPTION_STIFF:
        // Tested before storing, since stiff_count is also the index of the next free place. The
        // codes stay as typed; their values are not checked here.
        if (options.stiff_count == MAX_SELECTED_CODES) {
          problem = "at most 8 --stiff codes";
          return CommandLine::WRONG;
        }
        options.stiff_codes[options.stiff_count++] = optarg;
        stiff_option = true;
        break;
      case OPTION_FROM:
      case OPTION_TO: {
        // Parsed into a local, so --from or --to is set only once the text has proved to be a
        // month. If either is repeated, the later value stands.
        HostDate month{};
        if (!parse_month_text(optarg, month)) {
          problem = option_named(code, argv) + " must be a month such as 1999-12, not \"" + optarg + "\"";
          return CommandLine::WRONG;
        }
        (code == OPTION_FROM ? options.from : options.to) = month;
        range_option = true;
        range_option_name = option_named(code, argv);
        break;
      }
      case ':':
        // The option as typed ("-o" or "--output") is the last word read.
        problem = std::string(argv[optind - 1]) + " needs a value";
        return CommandLine::WRONG;
      default:
        // For an unknown letter optopt holds that letter, which matters when letters are bundled
        // in one word; for an unknown long option it is 0, and the word itself is quoted.
        problem = "unknown option " + (optopt != 0 ? option_named(optopt, argv) : std::string(argv[optind - 1]));
        return CommandLine::WRONG;
    }
  }
  // Answered before the command is looked at, so "--help" alone is enough; given both, help wins
  // over version.
  if (help) return CommandLine::HELP;
  if (version) return CommandLine::VERSION;

  // Once getopt_long is done, optind is the index of the first word that is not an option, or argc
  // if there is none.
  if (optind >= argc) {
    problem = "no command given";
    return CommandLine::WRONG;
  }
  const std::string_view command(argv[optind]);
  if (command == "summary") options.command = ExportCommand::SUMMARY;
  else if (command == "entries") options.command = ExportCommand::ENTRIES;
  else if (command == "journal") options.command = ExportCommand::JOURNAL;
  else if (command == "report") options.command = ExportCommand::REPORT;
  else if (command == "beancount") options.command = ExportCommand::BEANCOUNT;
  else {
    problem = "unknown command \"" + std::string(command) + "\"";
    return CommandLine::WRONG;
  }
  // Exactly one command word is taken: "summary entries" is refused for its second word.
  if (optind + 1 < argc) {
    problem = "unexpected argument \"" + std::string(argv[optind + 1]) + "\"";
    return CommandLine::WRONG;
  }

  // From here on, options that are valid in themselves are refused when the command would not use
  // them, rather than silently ignored.
  const bool yearly = options.command == ExportCommand::SUMMARY || options.command == ExportCommand::REPORT;
  if (yearly && range_option) {
    problem = range_option_name + " is for entries, journal and beancount";
    return CommandLine::WRONG;
  }
  if (options.command != ExportCommand::SUMMARY && year_option) {
    problem = "--year is for summary";
    return CommandLine::WRONG;
  }
  if (!yearly && summary_option) {
    problem = summary_option_name + " is for summary and report";
    return CommandLine::WRONG;
  }
  if (options.command == ExportCommand::ENTRIES && stiff_option) {
    problem = "--stiff is for summary, report, journal and beancount";
    return CommandLine::WRONG;
  }
  // Summary and entries are the CSV commands; the two options below have no meaning for the
  // others.
  const bool csv = options.command == ExportCommand::SUMMARY || options.command == ExportCommand::ENTRIES;
  if (!csv && options.bom) {
    problem = "--bom is for the CSV outputs";
    return CommandLine::WRONG;
  }
  if (!csv && options.raw_text) {
    problem = "--raw-text is for the CSV outputs";
    return CommandLine::WRONG;
  }
  // Checked after the loop, so --force may come before or after -o.
  if (options.force && options.output_path == nullptr) {
    problem = "--force needs -o FILE";
    return CommandLine::WRONG;
  }
  return CommandLine::RUN;
}

// The export's command line: what each command accepts, and every kind of
// wrong command line, parsed through getopt_long again and again in one
// process.
#include "export/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The options point into the arguments, so they live until the next call.
CommandLine parse(const std::vector<std::string>& args, ExportOptions& options, std::string& problem) {
  // These are static because the caller reads option strings after this function has returned, and
  // the pointers must still lead to living bytes.
  static std::vector<std::string> kept;
  kept = args;
  // Element 0 is the program name, as in a real argv; getopt_long begins its scan at element 1.
  kept.insert(kept.begin(), "ledgrix-export");
  static std::vector<char*> argv;
  // The pointers are collected only once kept is complete: the insertion above moves the strings,
  // and a short string holds its bytes inside the object, so pointers taken earlier would go
  // stale.
  argv.clear();
  for (std::string& arg : kept) argv.push_back(arg.data());
  argv.push_back(nullptr);
  // getopt_long keeps its scan position in globals between calls, so the second and later calls
  // pass only if the parser starts the scan afresh. The count leaves out the closing null pointer.
  return parse_export_command_line(static_cast<int>(kept.size()), argv.data(), options, problem);
}

TEST(ExportCommandLine, EachCommandWithItsOptions) {
  ExportOptions o;
  std::string problem;
  ASSERT_EQ(parse({"summary"}, o, problem), CommandLine::RUN) << problem;
  EXPECT_EQ(o.command, ExportCommand::SUMMARY);
  // With no options given, the start month is 1, the year is 0 and the output path is null.
  EXPECT_EQ(o.start_month, 1);
  EXPECT_EQ(o.year, 0);
  EXPECT_EQ(o.output_path, nullptr);

  // Values come both as a separate word and after "=", and --stiff repeats, its codes kept in the
  // order given.
  ASSERT_EQ(parse({"summary", "--start-month", "4", "--year=1998", "--stiff", "16", "--stiff", "x", "-o", "out.csv",
                   "--force", "--bom"},
                  o, problem),
            CommandLine::RUN)
      << problem;
  EXPECT_EQ(o.start_month, 4);
  EXPECT_EQ(o.year, 1998);
  // An ASSERT, since the lines below read both codes as C strings and must not run with fewer than
  // two.
  ASSERT_EQ(o.stiff_count, 2);
  EXPECT_STREQ(o.stiff_codes[0], "16");
  EXPECT_STREQ(o.stiff_codes[1], "x");  // dropped later by the viewer's rule, not here
  EXPECT_STREQ(o.output_path, "out.csv");
  EXPECT_TRUE(o.force);
  EXPECT_TRUE(o.bom);

  // Options before the command too.
  ASSERT_EQ(parse({"--from", "1998-04", "entries", "--to", "199903"}, o, problem), CommandLine::RUN) << problem;
  EXPECT_EQ(o.command, ExportCommand::ENTRIES);
  ASSERT_TRUE(o.from);
  // Years count from 1900 and months from 1: "1998-04" gives 98 and 4. The form without a hyphen
  // works too, "199903" giving 99 and 3.
  EXPECT_EQ(o.from->year_since_1900, 98);
  EXPECT_EQ(o.from->month, 4);
  ASSERT_TRUE(o.to);
  EXPECT_EQ(o.to->year_since_1900, 99);
  EXPECT_EQ(o.to->month, 3);

  ASSERT_EQ(parse({"report", "--start-month=4", "--stiff", "9", "-o", "r.html", "--force"}, o, problem),
            CommandLine::RUN)
      << problem;
  EXPECT_EQ(o.command, ExportCommand::REPORT);
  EXPECT_EQ(o.start_month, 4);
  ASSERT_EQ(o.stiff_count, 1);
  EXPECT_STREQ(o.stiff_codes[0], "9");
  EXPECT_STREQ(o.output_path, "r.html");
  EXPECT_TRUE(o.force);

  ASSERT_EQ(parse({"journal", "--output=j.journal"}, o, problem), CommandLine::RUN) << problem;
  EXPECT_EQ(o.command, ExportCommand::JOURNAL);
  // The same options object served the calls above, which set from and one stiff code, so this
  // line and the stiff count below hold only if nothing is carried over from an earlier parse.
  EXPECT_FALSE(o.from);
  EXPECT_STREQ(o.output_path, "j.journal");
  EXPECT_EQ(o.stiff_count, 0);

  // The booking takes the stiff codes; the CSV outputs take --raw-text.
  ASSERT_EQ(parse({"beancount", "--stiff", "6", "--from", "1998-04", "--stiff=7"}, o, problem), CommandLine::RUN)
      << problem;
  EXPECT_EQ(o.command, ExportCommand::BEANCOUNT);
  ASSERT_EQ(o.stiff_count, 2);
  EXPECT_STREQ(o.stiff_codes[1], "7");
  ASSERT_TRUE(o.from);
  ASSERT_EQ(parse({"journal", "--stiff", "6"}, o, problem), CommandLine::RUN) << problem;
  EXPECT_EQ(o.stiff_count, 1);
  EXPECT_FALSE(o.raw_text);
  ASSERT_EQ(parse({"entries", "--raw-text"}, o, problem), CommandLine::RUN) << problem;
  EXPECT_TRUE(o.raw_text);
  ASSERT_EQ(parse({"summary", "--raw-text", "--bom"}, o, problem), CommandLine::RUN) << problem;
  EXPECT_TRUE(o.raw_text);

  EXPECT_EQ(parse({"--help"}, o, problem), CommandLine::HELP);
  EXPECT_EQ(parse({"journal", "-h"}, o, problem), CommandLine::HELP);
  // Help wins over a bad command word; an unknown command without it is WRONG, as "reports" is in
  // the next test.
  EXPECT_EQ(parse({"nonsense", "--help"}, o, problem), CommandLine::HELP);
  EXPECT_EQ(parse({"--version"}, o, problem), CommandLine::VERSION);
  EXPECT_EQ(parse({"report", "--version"}, o, problem), CommandLine::VERSION);
}

TEST(ExportCommandLine, WrongCommandLinesSayWhatIsWrong) {
  // Each row holds one mistake and its exact message. Several sit just past a limit: months 0 and
  // 13, the year 1899, a ninth --stiff where eight are allowed. Others give a known option to a
  // command that does not take it, and the message names those that do. The report row with
  // --force fails only for want of -o.
  struct Case {
    std::vector<std::string> args;
    const char* problem;
  } cases[] = {
      {{}, "no command given"},
      {{"reports"}, "unknown command \"reports\""},
      {{"summary", "entries"}, "unexpected argument \"entries\""},
      {{"summary", "--colour"}, "unknown option --colour"},
      {{"summary", "-x"}, "unknown option -x"},
      {{"summary", "-o"}, "-o needs a value"},
      {{"summary", "--year"}, "--year needs a value"},
      {{"summary", "--start-month", "13"}, "--start-month must be a month from 1 to 12, not \"13\""},
      {{"summary", "--start-month", "0"}, "--start-month must be a month from 1 to 12, not \"0\""},
      {{"summary", "--start-month", "4x"}, "--start-month must be a month from 1 to 12, not \"4x\""},
      {{"summary", "--year", "98"}, "--year must be a year such as 1999, not \"98\""},
      {{"summary", "--year", "1899"}, "--year must be a year such as 1999, not \"1899\""},
      {{"summary", "--stiff", "5", "--stiff", "6", "--stiff", "7", "--stiff", "8", "--stiff", "9", "--stiff", "10",
        "--stiff", "11", "--stiff", "12", "--stiff", "13"},
       "at most 8 --stiff codes"},
      {{"summary", "--from", "1998-04"}, "--from is for entries, journal and beancount"},
      {{"entries", "--year", "1998"}, "--year is for summary"},
      {{"entries", "--stiff", "16"}, "--stiff is for summary, report, journal and beancount"},
      {{"beancount", "--start-month", "4"}, "--start-month is for summary and report"},
      {{"beancount", "--bom"}, "--bom is for the CSV outputs"},
      {{"journal", "--raw-text"}, "--raw-text is for the CSV outputs"},
      {{"report", "--raw-text"}, "--raw-text is for the CSV outputs"},
      {{"entries", "--start-month", "4"}, "--start-month is for summary and report"},
      {{"report", "--year", "1998"}, "--year is for summary"},
      {{"report", "--to", "1999-12"}, "--to is for entries, journal and beancount"},
      {{"report", "--bom"}, "--bom is for the CSV outputs"},
      {{"report", "--force"}, "--force needs -o FILE"},
      {{"entries", "--from", "12-1999"}, "--from must be a month such as 1999-12, not \"12-1999\""},
      {{"journal", "--to", "1999-13"}, "--to must be a month such as 1999-12, not \"1999-13\""},
      {{"journal", "--bom"}, "--bom is for the CSV outputs"},
      {{"entries", "--force"}, "--force needs -o FILE"},
  };
  for (const Case& c : cases) {
    // Fresh for each row, so a message left by the row before cannot pass for this one's.
    ExportOptions o;
    std::string problem;
    EXPECT_EQ(parse(c.args, o, problem), CommandLine::WRONG) << c.problem;
    // The std::string on the left makes this compare the text, not the pointers.
    EXPECT_EQ(problem, c.problem);
  }
}

}  // namespace

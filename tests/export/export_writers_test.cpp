// The export's pure writers: CSV fields and numbers, names as account
// levels, notes as descriptions, real dates, month ranges, and one entry as
// a CSV record and as a journal transaction.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "export/csv.h"
#include "export/entries_export.h"
#include "export/entry_walk.h"
#include "export/export_names.h"
#include "export/export_text.h"
#include "export/journal_export.h"
#include "tests/support/fixtures.h"
#include "tests/support/sjis_literal.h"

namespace {

std::string csv_field(const std::string& text) {
  std::string out(2 * text.size() + 2, '\0');
  out.resize(static_cast<std::size_t>(put_csv_field(out.data(), text) - out.data()));
  return out;
}

std::string decimal(int64_t value) {
  char text[24];
  return std::string(text, put_decimal(text, value));
}

TEST(ExportCsv, FieldsAreQuotedOnlyWhereTheyMustBe) {
  struct Case {
    const char* text;
    const char* field;
  } cases[] = {
      {"", ""},
      {"plain text", "plain text"},
      {" spaces kept ", " spaces kept "},
      {"食費", "食費"},
      {"a,b", "\"a,b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"\"", "\"\"\"\""},
      {"line\r\nend", "\"line\r\nend\""},
      {"lf\n", "\"lf\n\""},
  };
  for (const Case& c : cases) EXPECT_EQ(csv_field(c.text), c.field) << c.text;
}

TEST(ExportCsv, NumbersAndCodes) {
  EXPECT_EQ(decimal(0), "0");
  EXPECT_EQ(decimal(-12345), "-12345");
  EXPECT_EQ(decimal(INT32_MAX), "2147483647");
  EXPECT_EQ(decimal(INT64_MAX), "9223372036854775807");
  EXPECT_EQ(decimal(INT64_MIN), "-9223372036854775808");
  char text[24];
  EXPECT_EQ(std::string(text, put_code(text, 5)), "05");
  EXPECT_EQ(std::string(text, put_code(text, 0)), "00");
  EXPECT_EQ(std::string(text, put_code(text, 25)), "25");
  EXPECT_EQ(std::string(text, put_code(text, -5)), "-5");
}

TEST(ExportText, AccountLevels) {
  struct Case {
    const char* name;
    int code;
    const char* level;
  } cases[] = {
      {"食費", 2, "食費"},
      {"  食費  ", 2, "食費"},
      {"　食費　", 2, "食費"},          // ideographic spaces trimmed too
      {"光熱 水道", 5, "光熱 水道"},    // one space stays
      {"光熱　水道", 5, "光熱　水道"},
      {"光熱  水道", 5, "光熱 水道"},   // two would end the account name
      {"光熱　　水道", 5, "光熱　水道"},
      {"光熱 　水道", 5, "光熱 水道"},  // a run is cut to its first space
      {"a:b", 1, "a：b"},
      {"", 7, "07"},
      {"   ", 12, "12"},
      {"　", 3, "03"},
  };
  for (const Case& c : cases) EXPECT_EQ(account_component(c.name, c.code), c.level) << c.name;
}

LedgerRecord record_of(const std::string& bytes) {
  LedgerRecord record;
  EXPECT_EQ(bytes.size(), sizeof record);
  std::memcpy(&record, bytes.data(), sizeof record);
  return record;
}

std::string description_of(const std::string& note_cp932) {
  const LedgerRecord record = record_of(ledger_record(4, 1, 2, 1, -100, note_cp932));
  char out[DESCRIPTION_BYTES];
  return std::string(out, put_description(record, out));
}

TEST(ExportText, DescriptionsThatJournalsReadAsWritten) {
  struct Case {
    const char* note;
    const char* description;
  } cases[] = {
      {"スーパー", "スーパー"},
      {"  spaces around  ", "spaces around"},
      {"　全角　", "全角"},
      {"a;b;c", "a；b；c"},         // ";" would start a comment
      {"*sale", "＊sale"},          // a status mark
      {"!sale", "！sale"},
      {"(code) x", "（code) x"},    // a transaction code
      {"  *late", "＊late"},        // after the spaces the journal skips
      {"mid*dle!(x)", "mid*dle!(x)"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(description_of(sjis(c.note)), c.description) << c.note;
}

TEST(ExportDates, RealDaysOfTheMonth) {
  struct Case {
    const char* day;
    int year, month;
    int expected;
  } cases[] = {
      {"01", 1999, 4, 1},  {"30", 1999, 4, 30}, {"31", 1999, 4, 0}, {"31", 1999, 5, 31},
      {"29", 1999, 2, 0},  {"28", 1999, 2, 28}, {"29", 2000, 2, 29}, {"29", 1900, 2, 0},
      {"29", 2024, 2, 29}, {"00", 1999, 4, 0},  {"32", 1999, 1, 0},  {" 5", 1999, 1, 0},
      {"5 ", 1999, 1, 0},  {"ab", 1999, 1, 0},  {"-1", 1999, 1, 0},
  };
  for (const Case& c : cases) {
    const char stored[2] = {c.day[0], c.day[1]};
    EXPECT_EQ(real_day(stored, c.year, c.month), c.expected) << c.day << " " << c.year << "-" << c.month;
  }
}

TEST(ExportDates, MonthRanges) {
  const HostDate today{126, 12};  // December 2026
  const auto serial = [](int year, int month) { return (year - 1900) * 12 + month - 1; };
  struct Case {
    std::optional<HostDate> from, to;
    bool valid;
    int first, last;
  } cases[] = {
      {std::nullopt, std::nullopt, true, serial(2017, 1), serial(2026, 12)},
      {std::nullopt, HostDate{99, 12}, true, serial(1990, 1), serial(1999, 12)},
      {HostDate{126, 1}, std::nullopt, true, serial(2026, 1), serial(2026, 12)},
      {HostDate{98, 4}, HostDate{99, 3}, true, serial(1998, 4), serial(1999, 3)},
      {HostDate{99, 3}, HostDate{99, 3}, true, serial(1999, 3), serial(1999, 3)},
      {HostDate{90, 1}, HostDate{99, 12}, true, serial(1990, 1), serial(1999, 12)},  // 120 months
      {HostDate{89, 12}, HostDate{99, 12}, false, 0, 0},                           // 121
      {HostDate{99, 4}, HostDate{99, 3}, false, 0, 0},
      {HostDate{127, 1}, std::nullopt, false, 0, 0},  // after today
  };
  for (const Case& c : cases) {
    MonthRange range{-1, -1};
    std::string problem;
    EXPECT_EQ(resolve_month_range(c.from, c.to, today, range, problem), c.valid) << problem;
    if (c.valid) {
      EXPECT_EQ(range.first, c.first);
      EXPECT_EQ(range.last, c.last);
    } else {
      EXPECT_FALSE(problem.empty());
    }
  }
}

// A small dictionary: 1 income, 2 expenses with a sub-category "a:b".
struct Names {
  CategoryNames names{};
  CategoryInfo info{};
  ExportNames exported;
  Names() {
    set(1, 0, "収入");
    set(1, 1, "給与");
    set(2, 0, "食費");
    set(2, 1, "主食");
    set(2, 2, "a:b");
    info[0].count = 2;
    info[1].count = 1;
    info[2].sign = 1;
    info[2].count = 2;
    build_export_names(names, info, exported);
  }
  void set(int j, int s, const char* utf8) {
    const std::string bytes = sjis(utf8);
    std::memcpy(names[j][s].data(), bytes.c_str(), bytes.size() + 1);
  }
};

WalkedEntry walked(const std::string& bytes, int year, int month, int64_t number) {
  WalkedEntry entry{};
  entry.record = record_of(bytes);
  entry.codes = decode_ledger_record(entry.record);
  entry.has_slot = has_table_slot(entry.codes.category) && has_table_slot(entry.codes.subcategory);
  entry.year = year;
  entry.month = month;
  entry.day = real_day(entry.record.entry_day, year, month);
  static const char file_name[FILE_NAME_BYTES] = "LEDGRIX.048";  // a whole block, as the walk hands out
  entry.file_name = file_name;
  entry.file_name_length = 11;
  entry.number = number;
  return entry;
}

std::string entry_row(const WalkedEntry& entry, const Names& n) {
  char out[ENTRY_ROW_MAX_BYTES];
  return std::string(out, put_entry_row(out, entry, n.exported));
}

std::string transaction(const WalkedEntry& entry, const Names& n) {
  char out[TRANSACTION_MAX_BYTES];
  return std::string(out, put_transaction(out, entry, n.exported));
}

TEST(ExportEntries, OneRecordPerEntry) {
  const Names n;
  EXPECT_EQ(entry_row(walked(ledger_record(4, 3, 2, 1, -4400, sjis("米、味噌")), 1998, 4, 7), n),
            "1998-04-03,0403,02,食費,01,主食,-4400,米、味噌,LEDGRIX.048,7\r\n");
  // A note with a comma and a quote is quoted; a day that is none leaves
  // the date empty and keeps the stored bytes.
  EXPECT_EQ(entry_row(walked(ledger_record(4, 31, 1, 1, 250000, "pay, \"bonus\""), 1998, 4, 1), n),
            ",0431,01,収入,01,給与,250000,\"pay, \"\"bonus\"\"\",LEDGRIX.048,1\r\n");
  // Codes without a slot keep their codes and have no names; a category
  // with a slot names itself beside a sub-category without one.
  EXPECT_EQ(entry_row(walked(ledger_record(4, 1, 25, 1, -1, ""), 1998, 4, 2), n),
            "1998-04-01,0401,25,,01,,-1,,LEDGRIX.048,2\r\n");
  EXPECT_EQ(entry_row(walked(ledger_record(4, 1, 2, 25, -1, ""), 1998, 4, 3), n),
            "1998-04-01,0401,02,食費,25,,-1,,LEDGRIX.048,3\r\n");
  // Sub-category 0 is the category's own row; the viewer shows the
  // category's name for it.
  EXPECT_EQ(entry_row(walked(ledger_record(4, 1, 2, 0, -9, ""), 1998, 4, 4), n),
            "1998-04-01,0401,02,食費,00,食費,-9,,LEDGRIX.048,4\r\n");
  // Control bytes and NUL in the stored bytes become spaces.
  std::string damaged = ledger_record(4, 1, 2, 1, -5, "");
  damaged[0] = '\x1b';
  damaged[1] = '\0';
  damaged[17] = '\t';
  damaged[18] = 'x';
  EXPECT_EQ(entry_row(walked(damaged, 1998, 4, 5), n), "1998-04-01,  01,02,食費,01,主食,-5, x,LEDGRIX.048,5\r\n");
}

TEST(ExportJournal, OneBalancedTransactionPerEntry) {
  const Names n;
  EXPECT_EQ(transaction(walked(ledger_record(4, 3, 2, 1, -4400, sjis("米")), 1998, 4, 1), n),
            "1998-04-03 米\n"
            "    expenses:食費:主食  4400\n"
            "    assets:cash  -4400\n\n");
  EXPECT_EQ(transaction(walked(ledger_record(4, 25, 1, 1, 300000, ""), 1998, 4, 1), n),
            "1998-04-25\n"
            "    income:収入:給与  -300000\n"
            "    assets:cash  300000\n\n");
  // No real date: the first of the month, the stored bytes in a comment.
  EXPECT_EQ(transaction(walked(ledger_record(2, 30, 2, 2, -10, "x;y"), 1999, 2, 1), n),
            "1999-02-01 x；y\n"
            "    ; stored_date: 0230\n"
            "    expenses:食費:a：b  10\n"
            "    assets:cash  -10\n\n");
  // Codes without a slot; a sub-category beyond the category's list, whose
  // empty name is its code; a category beyond the file, read as income.
  EXPECT_EQ(transaction(walked(ledger_record(4, 1, 25, 1, -7, ""), 1998, 4, 1), n),
            "1998-04-01\n    unknown:2501  7\n    assets:cash  -7\n\n");
  EXPECT_EQ(transaction(walked(ledger_record(4, 1, 2, 9, -7, ""), 1998, 4, 1), n),
            "1998-04-01\n    expenses:食費:09  7\n    assets:cash  -7\n\n");
  EXPECT_EQ(transaction(walked(ledger_record(4, 1, 7, 3, 5, ""), 1998, 4, 1), n),
            "1998-04-01\n    income:07:03  -5\n    assets:cash  5\n\n");
}

}  // namespace

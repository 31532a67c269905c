// The export's pure writers: CSV fields and numbers, names as account
// levels, notes as descriptions, real dates, month ranges, and one entry as
// a CSV record and as a journal transaction.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "export/accounts_seen.h"
#include "export/beancount_export.h"
#include "export/csv.h"
#include "export/entries_export.h"
#include "export/entry_walk.h"
#include "export/export_names.h"
#include "export/export_text.h"
#include "export/journal_export.h"
#include "startup/summary_profile.h"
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

TEST(ExportCsv, NumbersInFullAndCodesInTwoDigits) {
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

TEST(ExportText, AccountNamesAreTrimmedAndKeepOneSpaceInside) {
  struct Case {
    const char* name;
    int code;
    const char* level;
  } cases[] = {
      {"食費", 2, "食費"},
      {"  食費  ", 2, "食費"},
      {"　食費　", 2, "食費"},        // ideographic spaces trimmed too
      {"光熱 水道", 5, "光熱 水道"},  // one space stays
      {"光熱　水道", 5, "光熱　水道"},
      {"光熱  水道", 5, "光熱 水道"},  // two would end the account name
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
      {"a;b;c", "a；b；c"},  // ";" would start a comment
      {"*sale", "＊sale"},   // a status mark
      {"!sale", "！sale"},
      {"(code) x", "（code) x"},  // a transaction code
      {"  *late", "＊late"},      // after the spaces the journal skips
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
      {"01", 1999, 4, 1},  {"30", 1999, 4, 30}, {"31", 1999, 4, 0}, {"31", 1999, 5, 31}, {"29", 1999, 2, 0},
      {"28", 1999, 2, 28}, {"29", 2000, 2, 29}, {"29", 1900, 2, 0}, {"29", 2024, 2, 29}, {"00", 1999, 4, 0},
      {"32", 1999, 1, 0},  {" 5", 1999, 1, 0},  {"5 ", 1999, 1, 0}, {"ab", 1999, 1, 0},  {"-1", 1999, 1, 0},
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
      {HostDate{89, 12}, HostDate{99, 12}, false, 0, 0},                             // 121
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
    info[1].in_summary = 1;
    info[2].in_summary = 1;
    build_export_names(names, info, CsvText::GUARDED, exported);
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

// One transaction after the journal's header, which declares the chart.
std::string transaction(const WalkedEntry& entry, const Names& n) {
  AccountsSeen declared;
  journal_header(n.exported, n.info, declared);
  char out[TRANSACTION_MAX_BYTES];
  return std::string(out, put_transaction(out, entry, n.exported, declared));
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
  EXPECT_EQ(transaction(walked(ledger_record(4, 3, 2, 1, -4400, sjis("米")), 1998, 4, 12), n),
            "1998-04-03 米\n"
            "    ; source: LEDGRIX.048#12\n"
            "    expenses:食費:主食  4,400 JPY\n"
            "    assets:cash  -4,400 JPY\n\n");
  EXPECT_EQ(transaction(walked(ledger_record(4, 25, 1, 1, 1300000, ""), 1998, 4, 1), n),
            "1998-04-25\n"
            "    ; source: LEDGRIX.048#1\n"
            "    income:収入:給与  -1,300,000 JPY\n"
            "    assets:cash  1,300,000 JPY\n\n");
  // No real date: the first of the month, the stored bytes in a tag.
  EXPECT_EQ(transaction(walked(ledger_record(2, 30, 2, 2, -10, "x;y"), 1999, 2, 3), n),
            "1999-02-01 x；y\n"
            "    ; source: LEDGRIX.048#3\n"
            "    ; stored_date: 0230\n"
            "    expenses:食費:a：b  10 JPY\n"
            "    assets:cash  -10 JPY\n\n");
  // Accounts outside the category file's chart are declared where first
  // used: codes without a slot; a sub-category beyond the category's list,
  // whose empty name is its code; a category beyond the file, which the
  // profile does not count.
  EXPECT_EQ(transaction(walked(ledger_record(4, 1, 25, 1, -7, ""), 1998, 4, 1), n),
            "account assets:unknown:2501\n\n"
            "1998-04-01\n    ; source: LEDGRIX.048#1\n    assets:unknown:2501  7 JPY\n    assets:cash  -7 JPY\n\n");
  EXPECT_EQ(transaction(walked(ledger_record(4, 1, 2, 9, -7, ""), 1998, 4, 1), n),
            "account expenses:食費:09\n\n"
            "1998-04-01\n    ; source: LEDGRIX.048#1\n    expenses:食費:09  7 JPY\n    assets:cash  -7 JPY\n\n");
  EXPECT_EQ(transaction(walked(ledger_record(4, 1, 7, 3, 5, ""), 1998, 4, 1), n),
            "account assets:07:03\n\n"
            "1998-04-01\n    ; source: LEDGRIX.048#1\n    assets:07:03  -5 JPY\n    assets:cash  5 JPY\n\n");
}

TEST(ExportJournal, TheHeaderDeclaresTheCommodityTagsAndTheChart) {
  const Names n;
  AccountsSeen declared;
  EXPECT_EQ(journal_header(n.exported, n.info, declared),
            "decimal-mark .\n\ncommodity JPY\n\ntag source\ntag stored_date\n\n"
            "account assets:cash\n"
            "account income:収入:収入\naccount income:収入:給与\n"
            "account expenses:食費:食費\naccount expenses:食費:主食\naccount expenses:食費:a：b\n\n");
  // What the header declared is not declared again.
  EXPECT_FALSE(declared.first_use(EXPENSES_CLASS, 2, 2));
  EXPECT_TRUE(declared.first_use(EXPENSES_CLASS, 2, 3));
  EXPECT_FALSE(declared.first_use(EXPENSES_CLASS, 2, 3));
  EXPECT_TRUE(declared.first_use(ASSETS_CLASS, -5, 40));
  EXPECT_FALSE(declared.first_use(ASSETS_CLASS, -5, 40));
}

TEST(ExportJournal, AmountsWithThousandsSeparators) {
  struct Case {
    int64_t value;
    const char* text;
  } cases[] = {{0, "0"},
               {999, "999"},
               {1000, "1,000"},
               {-1000, "-1,000"},
               {123456, "123,456"},
               {-1234567, "-1,234,567"},
               {INT64_MIN, "-9,223,372,036,854,775,808"}};
  for (const Case& c : cases) {
    char text[32];
    EXPECT_EQ(std::string(text, put_grouped_decimal(text, c.value)), c.text) << c.value;
  }
}

// Each category's booking, as shares of minus the amount per class of
// account ({assets, income, expenses}): the income statement's figures are
// the viewer's selected rows only if these are right.
TEST(ExportBooking, SharesFollowTheProfileAndTheStiffCodes) {
  CategoryNames names{};
  CategoryInfo info{};
  info[0].count = 8;
  for (int j = 1; j <= 8; ++j) info[j].count = 1;
  const int expense[] = {2, 4, 5, 6, 7};
  for (int j : expense) info[j].sign = 1;
  const int counted[] = {1, 2, 3, 5, 7};
  for (int j : counted) info[j].in_summary = 1;
  // 5 twice, 6 (not counted) once; 7 counted and never named.
  const char* stiff[] = {"5", "6", "5"};
  build_selection_list(stiff, 3, info);
  ExportNames exported;
  build_export_names(names, info, CsvText::GUARDED, exported);
  struct Case {
    int category;
    int64_t assets, income, expenses;
  } cases[] = {
      {1, 0, 1, 0},                  // counted income
      {2, 0, 0, 1},                  // counted expense
      {3, 0, 1, 0},  {4, 1, 0, 0},   // left out of the selected rows: the family's own pockets
      {5, 0, 2, -1},                 // named twice: moved twice, as the viewer moves it
      {6, 1, 1, -1},                 // named, not counted: moved all the same
      {7, 0, 0, 1},  {8, 1, 0, 0},   // no profile entry
      {0, 1, 0, 0},  {15, 1, 0, 0},  // beyond the file
  };
  for (const Case& c : cases) {
    const CategoryBooking& b = exported.booking[c.category];
    EXPECT_EQ(b.share[ASSETS_CLASS], c.assets) << c.category;
    EXPECT_EQ(b.share[INCOME_CLASS], c.income) << c.category;
    EXPECT_EQ(b.share[EXPENSES_CLASS], c.expenses) << c.category;
  }
}

// A stiff category the profile leaves out: the money still moves between
// pockets, and the viewer's move shows as income taken and spending given
// back.
TEST(ExportJournal, StiffCategoriesPostWhereTheViewerMovesThem) {
  Names n;
  n.set(3, 0, "交際費");
  n.info[0].count = 3;
  n.info[3].sign = 1;
  n.info[3].count = 1;
  n.info[3].in_summary = 0;
  // Category 3 lies below the first selectable code, so the test's own
  // table names it: the booking looks only at the table.
  n.info[0].selected = 1;
  n.info[1].selected = 3;
  build_export_names(n.names, n.info, CsvText::GUARDED, n.exported);
  AccountsSeen declared;
  journal_header(n.exported, n.info, declared);
  char out[TRANSACTION_MAX_BYTES];
  EXPECT_EQ(std::string(out, put_transaction(out, walked(ledger_record(4, 2, 3, 0, -500, ""), 1998, 4, 2), n.exported,
                                             declared)),
            "1998-04-02\n    ; source: LEDGRIX.048#2\n"
            "    assets:交際費:交際費  500 JPY\n"
            "    income:交際費:交際費  500 JPY\n"
            "    expenses:交際費:交際費  -500 JPY\n"
            "    assets:cash  -500 JPY\n\n");
}

TEST(ExportNames, NamesThatWouldBeSharedCarryTheirCodes) {
  Names n;
  n.set(3, 0, "保険・年金");  // both cut to ten bytes from 保険・年金・税金 and 保険・年金・積立
  n.set(4, 0, "保険・年金");
  n.set(4, 1, "a b");
  n.set(4, 2, "a  b");  // folded to "a b"
  n.set(4, 3, "c");
  n.info[0].count = 4;
  n.info[3] = {1, 1, 1, 0};
  n.info[4] = {1, 3, 1, 0};
  build_export_names(n.names, n.info, CsvText::GUARDED, n.exported);
  EXPECT_EQ(view_of(n.exported.account[EXPENSES_CLASS][3][0]), "expenses:保険・年金 (03):保険・年金");
  EXPECT_EQ(view_of(n.exported.account[EXPENSES_CLASS][4][1]), "expenses:保険・年金 (04):a b (01)");
  EXPECT_EQ(view_of(n.exported.account[EXPENSES_CLASS][4][2]), "expenses:保険・年金 (04):a b (02)");
  EXPECT_EQ(view_of(n.exported.account[EXPENSES_CLASS][4][3]), "expenses:保険・年金 (04):c");
  EXPECT_EQ(view_of(n.exported.account[EXPENSES_CLASS][2][1]), "expenses:食費:主食");
  ASSERT_EQ(n.exported.shared_names.size(), 2u);
  EXPECT_EQ(n.exported.shared_names[0],
            "the categories 03, 04 would share the account name \"保険・年金\": each account name ends in its code, "
            "as \"保険・年金 (03)\"");
  EXPECT_EQ(n.exported.shared_names[1],
            "the sub-categories 0401, 0402 would share the account name \"a b\": each account name ends in its code, "
            "as \"a b (01)\"");
  // Beancount's names begin with the codes and never meet.
  EXPECT_EQ(view_of(n.exported.bean_account[EXPENSES_CLASS][3][0]), "Expenses:0300-保険-年金:0300-保険-年金");
  EXPECT_EQ(view_of(n.exported.bean_account[EXPENSES_CLASS][4][2]), "Expenses:0400-保険-年金:0402-a--b");
  EXPECT_EQ(view_of(n.exported.bean_account[INCOME_CLASS][1][1]), "Income:0100-収入:0101-給与");
  EXPECT_EQ(view_of(n.exported.bean_account[ASSETS_CLASS][9][0]), "Assets:0900:0900");
}

TEST(ExportText, BeancountComponentsHoldOnlyLettersDigitsAndHyphens) {
  struct Case {
    const char* name;
    const char* text;
  } cases[] = {
      {"食費", "食費"}, {"ｶﾞｽ代", "ｶﾞｽ代"}, {"ABC abc", "ABC-abc"},  {"Ａ１ａ", "Ａ１ａ"}, {"々ゝヽー", "々ゝヽー"},
      {"α・Ж", "α-Ж"},  {"①Ⅱ㈱", "---"},    {"a:b;c\"d", "a-b-c-d"}, {"（株）", "-株-"},   {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(bean_component_text(c.name), c.text) << c.name;
  EXPECT_EQ(bean_string_text("say \"a\\b\""), "say \\\"a\\\\b\\\"");
}

std::string bean_transaction(const WalkedEntry& entry, const Names& n, AccountsSeen& opened, bool& cash_open) {
  char out[BEAN_TRANSACTION_MAX_BYTES];
  return std::string(out, put_bean_transaction(out, entry, n.exported, opened, cash_open));
}

TEST(ExportBeancount, AccountsOpenAtFirstUseAndNotesAreNarrations) {
  const Names n;
  AccountsSeen opened;
  bool cash_open = false;
  EXPECT_EQ(bean_transaction(walked(ledger_record(4, 3, 2, 1, -4400, sjis("米 \"特売\"")), 1998, 4, 12), n, opened,
                             cash_open),
            "1998-04-03 open Expenses:0200-食費:0201-主食 JPY\n"
            "1998-04-03 open Assets:Cash JPY\n\n"
            "1998-04-03 * \"米 \\\"特売\\\"\"\n"
            "  source: \"LEDGRIX.048#12\"\n"
            "  Expenses:0200-食費:0201-主食  4400 JPY\n"
            "  Assets:Cash  -4400 JPY\n\n");
  EXPECT_EQ(bean_transaction(walked(ledger_record(4, 31, 2, 1, -1, ""), 1998, 4, 13), n, opened, cash_open),
            "1998-04-01 * \"\"\n"
            "  source: \"LEDGRIX.048#13\"\n"
            "  stored_date: \"0431\"\n"
            "  Expenses:0200-食費:0201-主食  1 JPY\n"
            "  Assets:Cash  -1 JPY\n\n");
  EXPECT_EQ(bean_transaction(walked(ledger_record(4, 5, 25, 1, 9, ""), 1998, 4, 14), n, opened, cash_open),
            "1998-04-05 open Assets:Unknown:C25-S01 JPY\n\n"
            "1998-04-05 * \"\"\n"
            "  source: \"LEDGRIX.048#14\"\n"
            "  Assets:Unknown:C25-S01  -9 JPY\n"
            "  Assets:Cash  9 JPY\n\n");
}

std::string guarded(const std::string& text, CsvText form) {
  char out[128];
  return std::string(out, put_csv_text(out, text, form));
}

TEST(ExportCsv, TextsASpreadsheetWouldReadAsFormulasGetAnApostrophe) {
  struct Case {
    const char* text;
    const char* field;
  } cases[] = {
      {"=HYPERLINK(\"x\")", "\"'=HYPERLINK(\"\"x\"\")\""},
      {"@SUM(A1)", "'@SUM(A1)"},
      {"+cmd|' /C calc'!A0", "'+cmd|' /C calc'!A0"},
      {"-2+3", "'-2+3"},
      {"\tx", "'\tx"},
      {"\rx", "\"'\rx\""},
      {"=1,2", "\"'=1,2\""},
      {"a=b", "a=b"},
      {" =b", " =b"},
      {"'=", "'="},
      {"食費", "食費"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(guarded(c.text, CsvText::GUARDED), c.field) << c.text;
    EXPECT_EQ(guarded(c.text, CsvText::RAW), csv_field(c.text)) << c.text;
  }
}

TEST(ExportEntries, LedgerTextsAreGuardedAndTheProductsFieldsNever) {
  Names n;
  n.set(2, 0, "=食費");
  n.set(2, 1, "-主食");
  build_export_names(n.names, n.info, CsvText::GUARDED, n.exported);
  EXPECT_EQ(entry_row(walked(ledger_record(4, 3, 2, 1, -4400, "@SUM(A1)"), 1998, 4, 7), n),
            "1998-04-03,0403,02,'=食費,01,'-主食,-4400,'@SUM(A1),LEDGRIX.048,7\r\n");
  build_export_names(n.names, n.info, CsvText::RAW, n.exported);
  EXPECT_EQ(entry_row(walked(ledger_record(4, 3, 2, 1, -4400, "+x,y"), 1998, 4, 7), n),
            "1998-04-03,0403,02,=食費,01,-主食,-4400,\"+x,y\",LEDGRIX.048,7\r\n");
}

}  // namespace

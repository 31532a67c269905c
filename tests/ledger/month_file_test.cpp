// Month file names, the decoding of an entry's fields and the walk over a
// file's entries.
#include "ledger/month_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "tests/support/fixtures.h"

namespace {

std::string extension(int year, int month) {
  char out[4];
  month_file_extension(year, month, out);
  return out;
}

TEST(MonthFileExtension, MonthDigitsAndLastYearDigit) {
  EXPECT_EQ(extension(98, 4), "048");
  EXPECT_EQ(extension(99, 12), "129");
  EXPECT_EQ(extension(100, 1), "010");
  EXPECT_EQ(extension(101, 10), "101");
  EXPECT_EQ(extension(99, 10), "109");
  EXPECT_EQ(extension(101, 12), "121");
  EXPECT_EQ(extension(126, 11), "116");
}

TEST(MonthFileName, PrefixAndExtensionMustFit) {
  char name[16];
  ASSERT_TRUE(form_month_file_name(name, sizeof name, "/d/LEDGRIX.", 98, 4));
  EXPECT_STREQ(name, "/d/LEDGRIX.048");
  char tight[15];  // 11 + 3 + NUL
  EXPECT_TRUE(form_month_file_name(tight, sizeof tight, "/d/LEDGRIX.", 98, 4));
  char short_buffer[14];
  EXPECT_FALSE(form_month_file_name(short_buffer, sizeof short_buffer, "/d/LEDGRIX.", 98, 4));
  EXPECT_STREQ(short_buffer, "");
}

TEST(DecimalField, ConvertsLikeTheHostLedgerWritesIt) {
  struct Case {
    const char* text;
    int32_t value;
  } cases[] = {
      {"     -250", -250}, {"000000250", 250}, {"250      ", 250}, {"         ", 0},
      {"+12", 12},         {"\t 7x", 7},       {"-", 0},          {"- 5", 0},
      {"--5", 0},          {"999999999", 999999999},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parse_decimal_field(c.text, std::strlen(c.text)), c.value) << '"' << c.text << '"';
  }
  // Only the given length is looked at.
  EXPECT_EQ(parse_decimal_field("12345", 2), 12);
  EXPECT_EQ(parse_decimal_field("99999999999999", 14), INT32_MAX);
  EXPECT_EQ(parse_decimal_field("-99999999999999", 15), INT32_MIN);
}

TEST(DecodeLedgerRecord, FieldsAndTheNoteNeverJoinTheAmount) {
  std::string bytes = ledger_record(4, 15, 3, 12, -45600, "note");
  LedgerRecord record;
  std::memcpy(&record, bytes.data(), sizeof record);
  DecodedEntry entry = decode_ledger_record(record);
  EXPECT_EQ(entry.category, 3);
  EXPECT_EQ(entry.subcategory, 12);
  EXPECT_EQ(entry.amount, -45600);
  EXPECT_EQ(decode_combined_code(record), 312);

  // Digits in the note right after nine amount digits stay out of the amount.
  std::string joined = "0415031212345678977777777777777777777777";
  std::memcpy(&record, joined.data(), sizeof record);
  EXPECT_EQ(decode_ledger_record(record).amount, 123456789);
}

TEST(MonthFileReader, WholeEntriesOnlyAndMissingFiles) {
  TempDir dir;
  std::string two = ledger_record(1, 1, 1, 1, 100) + ledger_record(1, 2, 2, 1, -200) + "12345";
  ASSERT_EQ(two.size(), 85u);
  dir.write("LEDGRIX.011", two);
  dir.write("LEDGRIX.021", "");

  MonthFileReader reader;
  ASSERT_TRUE(reader.open(dir.file("LEDGRIX.011").c_str()));
  LedgerRecord record;
  int entries = 0;
  while (reader.next(record)) ++entries;
  EXPECT_EQ(entries, 2);

  MonthFileReader empty;
  ASSERT_TRUE(empty.open(dir.file("LEDGRIX.021").c_str()));
  EXPECT_FALSE(empty.next(record));

  MonthFileReader missing;
  EXPECT_FALSE(missing.open(dir.file("LEDGRIX.031").c_str()));
}

// The detail viewer's count of a month's entries stays exact for files of
// this many entries at least.
static_assert(MONTH_FILE_MAX_RECORDS >= 5'000'000);

TEST(MonthFileReader, AHugeFileIsReadUpToTheLimit) {
  // A file of zero bytes (sparse: it costs no disk) one entry and a
  // fragment longer than the limit.
  TempDir dir;
  dir.write("LEDGRIX.011", "");
  const off_t size = static_cast<off_t>((MONTH_FILE_MAX_RECORDS + 1) * LEDGER_RECORD_BYTES + 7);
  ASSERT_EQ(truncate(dir.file("LEDGRIX.011").c_str(), size), 0);
  MonthFileReader reader;
  ASSERT_TRUE(reader.open(dir.file("LEDGRIX.011").c_str()));
  LedgerRecord record;
  uint32_t entries = 0;
  while (reader.next(record)) ++entries;
  EXPECT_EQ(entries, MONTH_FILE_MAX_RECORDS);
  EXPECT_FALSE(reader.next(record));

  // Opened again, the count starts afresh.
  ASSERT_TRUE(reader.open(dir.file("LEDGRIX.011").c_str()));
  EXPECT_TRUE(reader.next(record));
}

}  // namespace

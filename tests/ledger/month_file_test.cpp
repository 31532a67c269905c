// Month file names, the decoding of an entry's fields and the walk over a
// file's entries.
#include "ledger/month_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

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
      {"     -250", -250}, {"000000250", 250}, {"250      ", 250}, {"         ", 0}, {"+12", 12},
      {"\t 7x", 7},        {"-", 0},           {"- 5", 0},         {"--5", 0},       {"999999999", 999999999},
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
  int entries = 0;
  while (const LedgerRecord* record = reader.next()) {
    EXPECT_EQ(std::memcmp(record, two.data() + entries * LEDGER_RECORD_BYTES, LEDGER_RECORD_BYTES), 0);
    ++entries;
  }
  EXPECT_EQ(entries, 2);

  MonthFileReader empty;
  ASSERT_TRUE(empty.open(dir.file("LEDGRIX.021").c_str()));
  EXPECT_EQ(empty.next(), nullptr);
  const LedgerRecord* first = nullptr;
  EXPECT_EQ(empty.next_entries(first), 0u);

  MonthFileReader missing;
  EXPECT_FALSE(missing.open(dir.file("LEDGRIX.031").c_str()));
}

TEST(MonthFileReader, EntriesAcrossRefillsOneByOneAndInRuns) {
  // Enough entries for three refills: the entries that straddle the ends of
  // the buffer are handed out whole and in order.
  TempDir dir;
  std::string bytes;
  const int count = static_cast<int>(INPUT_BUFFER_BYTES * 3 / LEDGER_RECORD_BYTES) + 7;
  for (int i = 0; i < count; ++i) bytes += ledger_record(i % 12 + 1, i % 28 + 1, i % 21, i % 23, i * 37 - 50000);
  bytes += "0101";
  dir.write("LEDGRIX.011", bytes);

  MonthFileReader reader;
  ASSERT_TRUE(reader.open(dir.file("LEDGRIX.011").c_str()));
  std::string one_by_one;
  while (const LedgerRecord* record = reader.next())
    one_by_one.append(reinterpret_cast<const char*>(record), LEDGER_RECORD_BYTES);
  EXPECT_EQ(one_by_one, bytes.substr(0, bytes.size() - 4));

  ASSERT_TRUE(reader.open(dir.file("LEDGRIX.011").c_str()));
  std::string in_runs;
  const LedgerRecord* first = nullptr;
  while (std::size_t n = reader.next_entries(first))
    in_runs.append(reinterpret_cast<const char*>(first), n * LEDGER_RECORD_BYTES);
  EXPECT_EQ(in_runs, one_by_one);
}

// The fast decodings against the general parser: the forms the host ledger
// writes, every form that must leave the fast path, and random fields of
// the bytes that matter.
LedgerRecord record_of(const std::string& codes, const std::string& amount) {
  std::string bytes = "0415" + codes + amount;
  bytes.resize(LEDGER_RECORD_BYTES, 'x');
  LedgerRecord record;
  std::memcpy(&record, bytes.data(), sizeof record);
  return record;
}

void expect_same_decoding(const LedgerRecord& record) {
  const DecodedEntry general = decode_ledger_record(record);
  const DecodedEntry fast = decode_ledger_record_fast(record);
  const std::string fields(reinterpret_cast<const char*>(&record) + 4, 13);
  EXPECT_EQ(fast.category, general.category) << '"' << fields << '"';
  EXPECT_EQ(fast.subcategory, general.subcategory) << '"' << fields << '"';
  EXPECT_EQ(fast.amount, general.amount) << '"' << fields << '"';
  EXPECT_EQ(decode_combined_code_fast(record), decode_combined_code(record)) << '"' << fields << '"';
  EXPECT_EQ(decode_amount_fast(record), general.amount) << '"' << fields << '"';
  // The yearly reading's table rows, and the savings scan's shortcut: four
  // digits make the combined code the two fields side by side.
  const auto slot = [](int code) { return has_table_slot(code) ? code : int{NO_TABLE_SLOT}; };
  EXPECT_EQ(code_field_slot(record.category_code), slot(general.category)) << '"' << fields << '"';
  EXPECT_EQ(code_field_slot(record.subcategory_code), slot(general.subcategory)) << '"' << fields << '"';
  if (codes_are_digits(record)) {
    EXPECT_EQ(decode_combined_code(record), general.category * 100 + general.subcategory) << '"' << fields << '"';
  }
}

// The amounts decoded many at a time, each entry once paired with the one
// before it and once with the one after it.
void expect_same_amounts(const std::vector<LedgerRecord>& records) {
  for (std::size_t start = 0; start < 2 && start < records.size(); ++start) {
    std::vector<int32_t> amounts(records.size() - start);
    decode_amounts(records.data() + start, amounts.size(), amounts.data());
    for (std::size_t i = 0; i < amounts.size(); ++i) {
      const LedgerRecord& record = records[start + i];
      ASSERT_EQ(amounts[i], decode_ledger_record(record).amount)
          << '"' << std::string(record.amount, sizeof record.amount) << "\" at " << start + i;
    }
  }
}

TEST(DecodeLedgerRecordFast, SameAsTheGeneralParser) {
  std::vector<LedgerRecord> all;
  const char* const codes[] = {"0101", "2020", "0000", "9999", " 1 2",  "1 02",
                               "-101", "+1+2", "01-1", "0a01", "\t101", "01\0\0"};
  const char* const amounts[] = {
      "        0",
      "        7",
      "     -250",
      "    +1234",
      "-12345678",
      "-99999999",
      "999999999",
      "123456789",
      " 12345678",
      "+12345678",
      "         ",
      "        -",
      "-        ",
      "  -  1234",
      "   12 345",
      "  --12345",
      " \t  -1234",
      "\t    -123",
      "00000-123",
      "12345    ",
      "   -1x234",
      "  12345\0\0",
      "\0\0\0\0\0\0\0\0\0",
      " 1234567 ",
      "       -0",
      "  ---1234",
      "-       1",
      "       +-",
      "    12345",
      // Bytes that look like digits in their low bits only.
      "     \xb1\xb2\xb3\xb4",
      "    -\xb9"
      "999",
      "    :9999",
      "    /9999",
      "   \xa0-1234",
      "      \x8a\x8a\x8a",
  };
  for (const char* c : codes) {
    for (const char* a : amounts) {
      std::string amount(a, 9);
      all.push_back(record_of(std::string(c, 4), amount));
      expect_same_decoding(all.back());
    }
  }

  // Random fields over the bytes that steer the parsers.
  const char alphabet[] = {' ', ' ', ' ', '-', '+', '\t', '0', '1', '5', '9', 'x', '\0', '/', ':', '\xb5', '\x8a'};
  uint32_t seed = 12345;
  auto pick = [&] {
    seed = seed * 1103515245u + 12345u;
    return alphabet[(seed >> 16) % sizeof alphabet];
  };
  for (int round = 0; round < 200000 && !::testing::Test::HasFailure(); ++round) {
    std::string c(4, ' ');
    std::string a(9, ' ');
    for (char& b : c) b = pick();
    // Mostly the right-aligned form with a few bytes changed.
    const int digits = static_cast<int>(seed >> 5) % 10;
    for (int i = 0; i < 9; ++i)
      a[static_cast<std::size_t>(i)] = i >= 9 - digits ? static_cast<char>('0' + (seed >> i) % 10) : ' ';
    if (digits < 9 && (seed & 0x100) != 0) a[static_cast<std::size_t>(8 - digits)] = '-';
    for (int n = static_cast<int>(seed >> 12) % 3; n > 0; --n) a[(seed >> (n * 4)) % 9] = pick();
    all.push_back(record_of(c, a));
    expect_same_decoding(all.back());
  }
  expect_same_amounts(all);
}

// The yearly reading's sums as the general parser gives them, entry by
// entry: the rows its code fields name, the amount it reads.
CodeSlotSums sums_by_the_general_parser(const std::vector<LedgerRecord>& records) {
  CodeSlotSums sums{};
  const auto slot = [](const char(&field)[2]) {
    const int32_t code = parse_decimal_field(field, 2);
    return has_table_slot(code) ? static_cast<std::size_t>(code) : std::size_t{NO_TABLE_SLOT};
  };
  for (const LedgerRecord& record : records) {
    sums[slot(record.category_code)][slot(record.subcategory_code)] +=
        parse_decimal_field(record.amount, sizeof record.amount);
  }
  return sums;
}

// Every way of adding the entries against the general parser: the way the
// machine takes, the four-entry blocks on their own (false where the
// machine has none) and the way of every other machine.
bool expect_sums_of_every_way(const std::vector<LedgerRecord>& records, const std::string& label) {
  const CodeSlotSums expected = sums_by_the_general_parser(records);
  auto sums = std::make_unique<EntrySums>();
  add_entry_amounts(records.data(), records.size(), *sums);
  EXPECT_EQ(join_entry_sums(*sums), expected) << label << ", as the machine adds them";
  *sums = EntrySums{};
  add_entry_amounts_by_decode_amounts(records.data(), records.size(), *sums);
  EXPECT_EQ(join_entry_sums(*sums), expected) << label << ", through decode_amounts";
  *sums = EntrySums{};
  const bool by_fours = add_entry_amounts_by_fours(records.data(), records.size(), *sums);
  if (by_fours) {
    EXPECT_EQ(join_entry_sums(*sums), expected) << label << ", four entries at a time";
  }
  return by_fours;
}

// Fields at the edges of the host ledger's form, each at every place of a
// four-entry block among entries in the form, in a month of a whole
// number of blocks and in one with entries left over.
TEST(EntrySums, FieldsAtTheEdgesOfTheFormInEveryPlaceOfABlock) {
  struct Field {
    const char* codes;
    const char* amount;  // nine bytes
  };
  const Field fields[] = {
      {"0720", "        7"},              // one digit
      {"0720", " 12345678"},              // eight digits
      {"0720", " 99999999"},              // the largest in the form
      {"0720", "-12345678"},              // a minus before eight digits: nine bytes
      {"0720", " -1234567"},              // the smallest in the form
      {"0720", "  -  1234"},              // a minus not right before the digits
      {"0720", "   -1-234"},              // a minus among the digits
      {"0720", "  --12345"},              // two minus signs
      {"0720", "   12 345"},              // a gap in the digits
      {"0720", "  123456 "},              // a space after the digits
      {"0720", "      12-"},              // a minus after the digits
      {"0720", "\t    1234"},             // a tab in amount[0]
      {"0720", "    \t1234"},             // a tab among the spaces
      {"0720", "    +1234"},              // a plus sign
      {"0720", "0     123"},              // amount[0] not a space
      {"0720", "123456789"},              // nine digits
      {"0720", "     \xb1\xb2\xb3\xb4"},  // bytes with a digit's low bits
      {"0720",
       "    -\xb9"
       "999"},
      {"0720", "    :9999"},  // the bytes beside the digits
      {"0720", "    /9999"},
      {"0720", "         "},           // all spaces
      {"0720", "        -"},           // a lone minus
      {"0720", "       -0"},           // minus zero
      {"0720", "\0\0\0\0\0\0\0\0\0"},  // NUL bytes
      {"0720", "    \x2d\xad\x32\x31"},
      {"2020", "     -250"},  // the last row of the tables
      {"2121", "     -250"},  // codes beyond the tables
      {"9999", "     -250"},
      {"0000", "     -250"},
      {" 1 2", "     -250"},  // codes the host ledger does not write
      {"-101", "     -250"},
      {"0a01", "     -250"},
      {"01\0\0", "     -250"},
      {"\xb0\xb1\xb2\xb3", "     -250"},
  };
  bool by_fours = false;
  for (const Field& field : fields) {
    for (std::size_t size : {std::size_t{8}, std::size_t{11}}) {
      for (std::size_t place = 0; place < size; ++place) {
        std::vector<LedgerRecord> records(size, record_of("0304", "   -12345"));
        for (std::size_t i = 0; i < size; i += 3) records[i] = record_of("1502", "     8000");
        records[place] = record_of(std::string(field.codes, 4), std::string(field.amount, 9));
        const std::string label = '"' + std::string(field.codes, 4) + std::string(field.amount, 9) + "\" at " +
                                  std::to_string(place) + " of " + std::to_string(size);
        by_fours = expect_sums_of_every_way(records, label);
        expect_same_amounts(records);
        if (::testing::Test::HasFailure()) return;
      }
    }
  }
  if (!by_fours) GTEST_SKIP() << "this machine has no AVX2: the four-entry blocks were not run";
}

// A month of random entries, mostly in the host ledger's form, now and then
// a field changed anyhow, summed every way against the general parser.
TEST(EntrySums, ARandomMonthAsTheGeneralParserSumsIt) {
  uint32_t seed = 20261231;
  auto next = [&] {
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
  };
  const char bytes[] = {' ', ' ', '-', '+', '\t', '0', '7', '9', 'x', '\0', '\xb5', '/', ':'};
  std::vector<LedgerRecord> records(5003);
  for (LedgerRecord& record : records) {
    char codes[5];
    std::snprintf(codes, sizeof codes, "%02u%02u", next() % 23, next() % 23);
    const uint32_t digits = next() % 9;
    std::string amount(9, ' ');
    for (uint32_t i = 0; i < digits; ++i) amount[8 - i] = static_cast<char>('0' + next() % 10);
    if (digits < 8 && next() % 2 == 0) amount[8 - digits] = '-';
    record = record_of(codes, amount);
    if (next() % 16 == 0) {
      char* raw = reinterpret_cast<char*>(&record);
      raw[4 + next() % 13] = bytes[next() % sizeof bytes];
    }
  }
  if (!expect_sums_of_every_way(records, "a random month")) {
    GTEST_SKIP() << "this machine has no AVX2: the four-entry blocks were not run";
  }
}

// The detail viewer's count of a month's entries stays exact for files of
// this many entries at least.
static_assert(MONTH_FILE_MAX_RECORDS >= 5'000'000);

TEST(MonthFileReader, TheRestIsCountedAsReadingWouldCountIt) {
  // From every kind of place: before the first entry, inside the first
  // buffer, at a refill, at the end; with and without a fragment.
  TempDir dir;
  const std::size_t per_buffer = INPUT_BUFFER_BYTES / LEDGER_RECORD_BYTES;
  for (const std::size_t count : {std::size_t{0}, std::size_t{1}, per_buffer, 2 * per_buffer + 5}) {
    for (const std::string fragment : {"", "0401"}) {
      std::string bytes;
      for (std::size_t i = 0; i < count; ++i) bytes += ledger_record(4, 1, 3, 1, static_cast<int>(i));
      dir.write("LEDGRIX.048", bytes + fragment);
      for (const std::size_t taken : {std::size_t{0}, std::size_t{1}, per_buffer, count}) {
        if (taken > count) continue;
        SCOPED_TRACE(std::to_string(count) + " entries, fragment \"" + fragment + "\", " + std::to_string(taken) +
                     " read first");
        MonthFileReader reader;
        ASSERT_TRUE(reader.open(dir.file("LEDGRIX.048").c_str()));
        for (std::size_t i = 0; i < taken; ++i) ASSERT_NE(reader.next(), nullptr);
        EXPECT_EQ(reader.count_rest(), count - taken);
        EXPECT_EQ(reader.next(), nullptr);
      }
    }
  }

  // Up to the limit, as the reading stops there.
  dir.write("LEDGRIX.058", "");
  const off_t size = static_cast<off_t>((MONTH_FILE_MAX_RECORDS + 1) * LEDGER_RECORD_BYTES);
  ASSERT_EQ(truncate(dir.file("LEDGRIX.058").c_str(), size), 0);
  MonthFileReader huge;
  ASSERT_TRUE(huge.open(dir.file("LEDGRIX.058").c_str()));
  ASSERT_NE(huge.next(), nullptr);
  EXPECT_EQ(huge.count_rest(), MONTH_FILE_MAX_RECORDS - 1);
}

TEST(MonthFileReader, TheRestOfAFileThatSaysItIsEmptyIsRead) {
  // Linux's /proc files say they are empty and still give bytes: only
  // reading can count them.
  const char* path = "/proc/version";
  if (access(path, R_OK) != 0) GTEST_SKIP() << "no " << path << " here";
  MonthFileReader reader;
  ASSERT_TRUE(reader.open(path));
  const std::size_t counted = reader.count_rest();
  EXPECT_GT(counted, 0u);
  ASSERT_TRUE(reader.open(path));
  std::size_t read = 0;
  while (reader.next() != nullptr) ++read;
  EXPECT_EQ(counted, read);
}

TEST(MonthFileReader, AHugeFileIsReadUpToTheLimit) {
  // A file of zero bytes (sparse: it costs no disk) one entry and a
  // fragment longer than the limit, read one by one and in runs.
  TempDir dir;
  dir.write("LEDGRIX.011", "");
  const off_t size = static_cast<off_t>((MONTH_FILE_MAX_RECORDS + 1) * LEDGER_RECORD_BYTES + 7);
  ASSERT_EQ(truncate(dir.file("LEDGRIX.011").c_str(), size), 0);
  MonthFileReader reader;
  ASSERT_TRUE(reader.open(dir.file("LEDGRIX.011").c_str()));
  uint32_t entries = 0;
  while (reader.next() != nullptr) ++entries;
  EXPECT_EQ(entries, MONTH_FILE_MAX_RECORDS);
  EXPECT_EQ(reader.next(), nullptr);

  // Opened again, the count starts afresh.
  ASSERT_TRUE(reader.open(dir.file("LEDGRIX.011").c_str()));
  EXPECT_NE(reader.next(), nullptr);
  entries = 1;
  const LedgerRecord* first = nullptr;
  while (const std::size_t n = reader.next_entries(first)) entries += static_cast<uint32_t>(n);
  EXPECT_EQ(entries, MONTH_FILE_MAX_RECORDS);
  EXPECT_EQ(reader.next(), nullptr);
}

}  // namespace

// The sift over a month by code bytes lets through exactly the entries
// whose code bytes are not four digits or, masked, are one of its two
// words, in their order, from any starting place, whatever their number.
TEST(SiftEntries, LetsThroughExactlyTheEntriesItLooksFor) {
  const char alphabet[] = {'0', '1', '4', '9', ' ', 'x', '\0', '\xb1'};
  uint32_t seed = 777;
  auto next = [&] {
    seed = seed * 1103515245u + 12345u;
    return seed >> 16;
  };
  const char mask_bytes[4] = {'\xff', '\xff', '\0', '\0'};
  const char first_bytes[4] = {'0', '1', '\0', '\0'};
  const char second_bytes[4] = {'0', '4', '\0', '\0'};
  CodeSieve sieve{};
  std::memcpy(&sieve.mask, mask_bytes, 4);
  std::memcpy(&sieve.first, first_bytes, 4);
  std::memcpy(&sieve.second, second_bytes, 4);
  const CodeSieve one_code{~uint32_t{0}, code_word(record_of("0104", "      100")),
                           code_word(record_of("0104", "      100"))};

  for (int round = 0; round < 300 && !::testing::Test::HasFailure(); ++round) {
    // Mostly four digits, now and then a byte of another kind.
    // Up to a few blocks of the sift, any number of eights and some over.
    std::vector<LedgerRecord> records(next() % 200);
    for (LedgerRecord& record : records) {
      std::string codes(4, '0');
      for (char& c : codes)
        c = next() % 8 == 0 ? alphabet[next() % sizeof alphabet] : static_cast<char>('0' + next() % 5);
      record = record_of(codes, "      100");
    }
    for (const CodeSieve& s : {sieve, one_code}) {
      const std::size_t from = records.empty() ? 0 : next() % records.size();
      std::vector<std::size_t> expected;
      for (std::size_t i = from; i < records.size(); ++i) {
        const uint32_t word = code_word(records[i]) & s.mask;
        if (!codes_are_digits(records[i]) || word == s.first || word == s.second) expected.push_back(i);
      }
      std::vector<std::size_t> got;
      for_each_let_through(s, records.data() + from, records.size() - from,
                           [&](std::size_t i) { got.push_back(from + i); });
      ASSERT_EQ(got, expected) << "round " << round << " from " << from;
    }
  }
}

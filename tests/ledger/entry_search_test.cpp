// The search's matching and its scan: a table of texts that must and must
// not find each other, the quick byte test never passing over a note that
// matches, and the scan of a ten-year ledger against an independent search
// of what `ledgrix-export entries` lists (Python's NFKC folding).
#include "ledger/entry_search.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "files/encoding.h"
#include "host/test/test_host.h"
#include "ledger/search_text.h"
#include "startup/category_file.h"
#include "tests/support/environment.h"
#include "tests/support/fixtures.h"
#include "tests/support/process.h"
#include "tests/support/sjis_literal.h"
#include "tests/support/ten_year_ledger.h"
#include "tests/support/test_screen.h"

namespace {

SearchPattern pattern_of(const std::string& cp932) {
  SearchPattern pattern;
  EXPECT_TRUE(make_search_pattern(cp932.data(), cp932.size(), pattern)) << cp932;
  return pattern;
}

// A note as stored: 22 bytes padded with spaces.
std::string note_of(const std::string& cp932) {
  std::string note = cp932.substr(0, 22);
  note.resize(22, ' ');
  return note;
}

struct MatchCase {
  const char* pattern;
  const char* text;
  bool found;
};

TEST(SearchText, HalfAndFullWidthAndCaseFoldWhileKanaStayApart) {
  const MatchCase cases[] = {
      {"ｲﾝﾀｰﾈｯﾄ", "インターネット", true},
      {"インターネット", "ｲﾝﾀｰﾈｯﾄ注文", true},
      {"ﾈｯﾄ", "インターネット", true},
      {"ﾈｯﾄ", "ｲﾝﾀｰﾈｯﾄ", true},
      {"ネット", "ねっと", false},
      {"ねっと", "ネット", false},
      {"ねっと", "ねっと", true},
      {"ATM", "ａｔｍ", true},
      {"atm", "ＡＴＭ手数料", true},
      {"Atm", "aTM", true},
      {"１２３", "x123", true},
      {"123", "１２３", true},
      {"12", "1 2", false},
      // ア is 0x83 0x41 and ヂ 0x83 0x61: their second bytes are "A" and "a".
      {"A", "アイス", false},
      {"a", "ヂ", false},
      {"a", "アa", true},
      // A half-width kana and its voicing mark are one voiced kana.
      {"ｶﾞｽ", "ガス", true},
      {"ガス", "ｶﾞｽ屋", true},
      {"カ", "ｶﾞｽ", false},
      {"カ", "ガス", false},
      {"ﾊﾟﾝ", "パン", true},
      {"ﾊﾝ", "パン", false},
      {"ヴ", "ｳﾞｨ", true},
      {"ｰ", "ー", true},
      {"[", "ー", false},  // ー is 0x81 0x5B
      {"家賃", "家賃", true},
      {"家", "賃", false},
      {"光", "光", true},
      {"ｱｲｽ", "あいす", false},
  };
  for (const MatchCase& c : cases) {
    const std::string pattern = sjis(c.pattern);
    const std::string text = sjis(c.text);
    const SearchPattern p = pattern_of(pattern);
    EXPECT_EQ(text_matches(p, text.data(), text.size()), c.found) << c.pattern << " in " << c.text;
    // The quick test never drops a note that matches.
    const std::string note = note_of(text);
    if (c.found) {
      EXPECT_EQ(notes_may_match(quick_test_of(p), note.data(), note.size(), 1), 1u) << c.pattern << " in " << c.text;
    }
  }
}

TEST(SearchText, TheQuickTestLetsEveryMatchingNoteThrough) {
  // Notes of random characters from a pool of every kind the folding
  // knows, each checked against patterns cut from other random notes.
  const std::vector<std::string> pool = {
      sjis("ｱ"),  sjis("ア"), sjis("ｶﾞ"), sjis("ガ"), sjis("カ"),           sjis("ﾟ"),  sjis("ﾊ"), sjis("パ"),
      sjis("ー"), sjis("ｰ"),  "a",        "A",        sjis("ａ"),           sjis("Ａ"), "1",       sjis("１"),
      sjis("ヂ"), sjis("あ"), sjis("家"), " ",        std::string(1, '\0'), sjis("ﾞ")};
  std::mt19937 random(23);
  auto random_text = [&](int characters) {
    std::string text;
    for (int i = 0; i < characters; ++i) text += pool[random() % pool.size()];
    return text.substr(0, 22);
  };
  int matches = 0;
  for (int round = 0; round < 4000; ++round) {
    const std::string needle = random_text(1 + static_cast<int>(random() % 3));
    if (needle.find('\0') != std::string::npos) continue;
    SearchPattern pattern;
    if (!make_search_pattern(needle.data(), needle.size(), pattern)) continue;
    const std::string note = note_of(random_text(12));
    if (!text_matches(pattern, note.data(), note.size())) continue;
    ++matches;
    EXPECT_EQ(notes_may_match(quick_test_of(pattern), note.data(), note.size(), 1), 1u);
  }
  EXPECT_GT(matches, 100);  // the pool is small enough that many notes match
}

TEST(SearchText, TheQuickTestGivesOneBitPerEntryOfARun) {
  // 32 entries of 40 bytes, their notes at byte 17; every third holds the
  // pattern's characters in some form, the others only one of them.
  std::string records;
  uint32_t expected = 0;
  for (int i = 0; i < 32; ++i) {
    const char* note = i % 3 == 0 ? (i % 2 == 0 ? "ｽｰﾊﾟｰ" : "スーパー") : (i % 2 == 0 ? "ス" : "ー");
    records += ledger_record(5, 1, 2, 1, -100, sjis(note));
    if (i % 3 == 0) expected |= uint32_t{1} << i;
  }
  const SearchPattern pattern = pattern_of(sjis("スーパー"));
  const SearchQuickTest test = quick_test_of(pattern);
  EXPECT_EQ(notes_may_match(test, records.data() + 17, 40, 32), expected);
  // Runs of every length, odd ones too (the notes are tested in pairs where
  // the machine can), and from every entry.
  for (std::size_t from = 0; from < 32; ++from) {
    for (std::size_t count = 1; from + count <= 32; ++count) {
      const uint32_t run = (expected >> from) & (count == 32 ? ~uint32_t{0} : (uint32_t{1} << count) - 1);
      EXPECT_EQ(notes_may_match(test, records.data() + 17 + 40 * from, 40, count), run) << from << " " << count;
    }
  }
}

class EntrySearching : public ::testing::Test {
 protected:
  void SetUp() override {
    test_host_reset();
    if (utf8_locale_name().empty()) GTEST_SKIP() << NO_UTF8_LOCALE_MESSAGE;
    if (!python3_available()) GTEST_SKIP() << "skipped: python3 is not on the PATH (the search's oracle)";
    write_ten_year_ledger(dir_);
    PathBuffer data_dir{};
    const std::string inner = dir_.data_dir();
    std::memcpy(data_dir.data(), inner.data(), inner.size());
    ASSERT_EQ(read_category_file(data_dir, names_, info_), 5);
    const ProcessResult entries = run_export_tool({"entries"}, dir_.path(), TEN_YEAR_TODAY, utf8_locale_name());
    ASSERT_EQ(entries.status, 0) << entries.err;
    entries_csv_ = entries.out;
  }

  // The scan's result in the oracle's form.
  std::string scanned(const std::string& pattern_utf8, SearchResult& result) {
    const SearchPattern pattern = pattern_of(sjis(pattern_utf8));
    search_entries(prefix_.c_str(), HostDate{TEN_YEAR_TODAY_YEAR - 1900, TEN_YEAR_TODAY_MONTH}, pattern, names_,
                   result);
    std::ostringstream out;
    out << result.found << " " << result.total << "\n";
    for (int i = 0; i < result.kept; ++i) {
      const SearchHit& hit = result.hits[static_cast<std::size_t>(i)];
      std::string note;
      EXPECT_TRUE(cp932_to_utf8(std::string(hit.record.note, sizeof hit.record.note), note));
      note.erase(note.find_last_not_of(' ') + 1);
      char head[64];
      std::snprintf(head, sizeof head, "%04d-%02d|%.2s|%04d|%d|", hit.month_label / 100, hit.month_label % 100,
                    hit.record.entry_day, hit.number, hit.amount);
      out << head << note << "\n";
    }
    return out.str();
  }

  TempDir dir_;
  std::string prefix_ = dir_.path() + "/LEDGRIX.";
  CategoryNames names_{};
  CategoryInfo info_{};
  std::string entries_csv_;
};

TEST_F(EntrySearching, FindsWhatASearchOfTheExportedEntriesFinds) {
  // Notes in both widths, a letter that a katakana's second byte holds,
  // voiced kana, a category name (通信費: all its entries), a
  // sub-category name with a note alike (ネット回線, ネット積立), none.
  for (const char* pattern : {"ﾈｯﾄ", "インターネット", "ａｔｍ", "A", "ｶﾞｽ", "家賃", "通信", "光", "zzz"}) {
    SearchResult result;
    const std::string ours = scanned(pattern, result);
    EXPECT_EQ(ours, search_oracle(entries_csv_, pattern)) << pattern;
    // Every pattern but the last finds something, the kept hits whole.
    EXPECT_EQ(result.found == 0, std::string(pattern) == "zzz") << pattern;
    EXPECT_EQ(result.found, static_cast<uint64_t>(result.kept)) << pattern;
  }
}

TEST_F(EntrySearching, KeepsTheNewestHitsAndCountsAndSumsEveryOne) {
  // A blank, which every padded note holds: every entry of the ten years.
  SearchResult result;
  const SearchPattern blank = pattern_of(" ");
  search_entries(prefix_.c_str(), HostDate{TEN_YEAR_TODAY_YEAR - 1900, TEN_YEAR_TODAY_MONTH}, blank, names_, result);
  std::istringstream csv(entries_csv_);
  std::string line;
  std::getline(csv, line);  // the head
  uint64_t rows = 0;
  while (std::getline(csv, line)) rows += line.empty() ? 0 : 1;
  EXPECT_EQ(result.found, rows);
  ASSERT_EQ(result.kept, SEARCH_MAX_HITS);
  ASSERT_GT(result.found, static_cast<uint64_t>(SEARCH_MAX_HITS));
  // Newest first: the months never grow down the list, nor the days within a month.
  EXPECT_EQ(result.hits[0].month_label, TEN_YEAR_TODAY_YEAR * 100 + TEN_YEAR_TODAY_MONTH);
  for (int i = 1; i < result.kept; ++i) {
    const SearchHit& a = result.hits[static_cast<std::size_t>(i - 1)];
    const SearchHit& b = result.hits[static_cast<std::size_t>(i)];
    ASSERT_GE(a.month_label, b.month_label) << i;
    if (a.month_label == b.month_label) {
      ASSERT_GE(parse_decimal_field(a.record.entry_day, 2), parse_decimal_field(b.record.entry_day, 2)) << i;
    }
  }
}

TEST(EntrySearchTotals, TheDetailViewersHeaderTotalOfAMonthAndCode) {
  test_host_reset();
  TempDir dir;
  dir.write(month_file_name(126, 5), ledger_record(5, 1, 2, 1, -100) + ledger_record(5, 2, 2, 2, -30) +
                                         ledger_record(5, 3, 2, 1, -5) + ledger_record(5, 4, 3, 1, -7));
  const std::string prefix = dir.path() + "/LEDGRIX.";
  EXPECT_EQ(month_code_total(prefix.c_str(), 202605, 201), -105);
  EXPECT_EQ(month_code_total(prefix.c_str(), 202605, 200), -135);  // the whole category
  EXPECT_EQ(month_code_total(prefix.c_str(), 202605, 1), 0);       // every entry: no total
  EXPECT_EQ(month_code_total(prefix.c_str(), 202606, 201), 0);     // no file
}

}  // namespace

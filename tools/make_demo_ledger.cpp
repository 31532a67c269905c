// Writes the bundled demo ledger: a family's data directory as the host
// ledger keeps it, in Shift-JIS, with the months of the last four years up to
// the current month. The same date always gives the same bytes, so the demo
// and the tests that use it are repeatable.
//
// --stress writes the ledger the benchmarks measure instead: ten years of
// months (120 files up to today's month), every one kept, each filled up
// to 5,000 entries: the family's own entries of the month, then everyday
// spending over every category, now and then a deposit or a withdrawal.
//
//   make-demo-ledger DIRECTORY [--today YYYYMM] [--stress]
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "files/encoding.h"
#include "ledger/month_file.h"
#include "tests/support/sjis_literal.h"

namespace {

struct Category {
  const char* header;  // "+" income or "-" expense, then the name
  const char* subcategories;
};

// Category 1 is the income, category 4 the deposits. The savings list pairs
// their sub-categories by number, so the first three incomes are the money
// taken out of the three deposits. One name is longer than the summary's 10
// bytes, one sub-category is written in half-width katakana.
const Category categories[] = {
    {"+収入", "預金引出,定期解約,積立解約,給与,賞与,雑収入"},
    {"-食費", "主食,副食,外食,菓子,飲料"},
    {"-住居費", "家賃,修繕,家具"},
    {"-預金", "普通預金,定期預金,積立"},
    {"-光熱費", "電気,ガス,水道"},
    {"-通信費", "電話,ｲﾝﾀｰﾈｯﾄ,郵便"},
    {"-交通費", "電車,バス,ガソリン"},
    {"-教養娯楽費", "書籍,旅行,\"趣味\",スポーツクラブ"},
    {"-保険医療費用", "保険,診察,薬"},
    {"-雑費", "日用品,衣類,交際費"},
};
constexpr int category_count = sizeof categories / sizeof categories[0];

// Category 4 (deposits) stays out of the selected totals.
const char profile[] = "0,0,0,1,0,0,0,0,0,0,\r\n";

// A small deterministic generator; quality does not matter here.
struct Random {
  uint32_t state;
  uint32_t next() {
    state = state * 1103515245u + 12345u;
    return (state >> 16) & 0x7FFF;
  }
  int between(int low, int high) { return low + static_cast<int>(next() % static_cast<uint32_t>(high - low + 1)); }
};

struct Entry {
  int day;
  int category;
  int subcategory;
  int32_t amount;  // income positive, expenses and deposits negative
  const char* note;
};

std::string record(int month, const Entry& entry) {
  char head[64];
  std::snprintf(head, sizeof head, "%02d%02d%02d%02d%9ld", month, entry.day, entry.category, entry.subcategory,
                static_cast<long>(entry.amount));
  std::string bytes(head, 17);
  std::string note = sjis(entry.note);
  // Cut the note at 22 bytes without splitting a double-byte character.
  std::size_t length = 0;
  while (length < note.size()) {
    unsigned char lead = static_cast<unsigned char>(note[length]);
    std::size_t width = ((lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC)) ? 2 : 1;
    if (length + width > 22) break;
    length += width;
  }
  note.resize(length);
  note.resize(22, ' ');
  bytes += note;
  bytes += ' ';
  return bytes;
}

std::vector<Entry> month_entries(int year, int month, Random& random) {
  std::vector<Entry> entries;
  entries.push_back({25, 1, 4, 312000 + random.between(0, 8) * 1000, "給与振込"});
  if (month == 6 || month == 12) entries.push_back({10, 1, 5, 480000 + random.between(0, 40) * 1000, "賞与"});
  if (random.between(0, 5) == 0) entries.push_back({15, 1, 6, random.between(3, 30) * 1000, "フリマ売上"});
  if (random.between(0, 3) == 0)
    entries.push_back({random.between(1, 28), 1, 1, random.between(1, 5) * 10000, "ＡＴＭ引出"});
  if (month == 3 && year % 2 == 0) entries.push_back({20, 1, 2, 200000, "定期預金の解約"});
  if (month == 4 && year % 3 == 0) entries.push_back({2, 1, 3, 120000, "積立の払戻し　入学準備"});
  entries.push_back({27, 3, 1, -98000, "家賃　３階角部屋"});
  if (random.between(0, 7) == 0)
    entries.push_back({random.between(1, 28), 3, 2, -random.between(5, 60) * 1000, "水回り修理"});
  entries.push_back({26, 4, 1, -random.between(2, 6) * 10000, "普通預金へ"});
  entries.push_back({26, 4, 3, -20000, "積立定期"});
  if (month == 12) entries.push_back({28, 4, 2, -300000, "定期預金　１年もの"});
  entries.push_back(
      {random.between(5, 12), 5, 1, -(month <= 2 || month >= 12 ? 14000 : 8000) - random.between(0, 3000), "電気代"});
  entries.push_back(
      {random.between(5, 12), 5, 2, -(month <= 3 || month >= 11 ? 9000 : 4500) - random.between(0, 1500), "ガス代"});
  if (month % 2 == 0)
    entries.push_back({random.between(15, 20), 5, 3, -6400 - random.between(0, 800), "水道代（２か月分）"});
  entries.push_back({22, 6, 1, -7480, "携帯電話"});
  entries.push_back({22, 6, 2, -5280, "光回線"});
  for (int i = random.between(2, 4); i > 0; --i)
    entries.push_back({random.between(1, 28), 7, random.between(1, 3), -random.between(2, 40) * 100, "通勤・買い物"});
  for (int i = random.between(14, 22); i > 0; --i) {
    static const char* const shops[] = {"スーパー", "八百屋", "魚屋さん", "コンビニ", "生協の宅配", "パン屋"};
    entries.push_back(
        {random.between(1, 28), 2, random.between(1, 2), -random.between(3, 60) * 100, shops[random.between(0, 5)]});
  }
  for (int i = random.between(1, 4); i > 0; --i)
    entries.push_back({random.between(1, 28), 2, 3, -random.between(8, 60) * 100, "外食　家族で"});
  for (int i = random.between(1, 3); i > 0; --i)
    entries.push_back({random.between(1, 28), 2, random.between(4, 5), -random.between(2, 15) * 100, "おやつ・飲み物"});
  if (random.between(0, 2) == 0) entries.push_back({random.between(1, 28), 8, 1, -random.between(8, 40) * 100, "本屋"});
  if (month == 8) entries.push_back({random.between(1, 20), 8, 2, -random.between(60, 140) * 1000, "夏休みの旅行"});
  entries.push_back({5, 8, 4, -8800, "スポーツクラブ月会費"});
  entries.push_back({1, 9, 1, -12600, "生命保険"});
  if (random.between(0, 3) == 0)
    entries.push_back({random.between(1, 28), 9, 2, -random.between(10, 60) * 100, "内科"});
  for (int i = random.between(2, 5); i > 0; --i)
    entries.push_back({random.between(1, 28), 10, 1, -random.between(3, 30) * 100, "日用品"});
  if (random.between(0, 2) == 0)
    entries.push_back({random.between(1, 28), 10, 2, -random.between(20, 120) * 100, "子供服"});
  if (random.between(0, 3) == 0)
    entries.push_back({random.between(1, 28), 10, 3, -random.between(3, 10) * 1000, "お祝い"});
  return entries;
}

// Sub-categories of category j (1-based): the names in its comma list.
int subcategory_count(int j) {
  int count = 1;
  for (const char* p = categories[j - 1].subcategories; *p != '\0'; ++p) count += *p == ',';
  return count;
}

constexpr int STRESS_MONTHS = 120;
constexpr std::size_t STRESS_ENTRIES_PER_MONTH = 5000;

// The month's own entries, then everyday entries up to 5,000: spending over
// every expense sub-category, now and then a deposit or a withdrawal.
std::vector<Entry> stress_month_entries(int year, int month, Random& random) {
  std::vector<Entry> entries = month_entries(year, month, random);
  static const char* const notes[] = {"スーパー", "コンビニ",   "八百屋",           "ドラッグストア", "ホームセンター",
                                      "通販",     "駅前の本屋", "ガソリンスタンド", "病院",           "お祝い返し"};
  constexpr int notes_count = sizeof notes / sizeof notes[0];
  while (entries.size() < STRESS_ENTRIES_PER_MONTH) {
    const int pick = random.between(0, 99);
    Entry entry{random.between(1, 28), 0, 0, 0, notes[random.between(0, notes_count - 1)]};
    if (pick < 2) {
      entry.category = 1;  // money back from a deposit
      entry.subcategory = random.between(1, 3);
      entry.amount = random.between(1, 20) * 1000;
    } else if (pick < 4) {
      entry.category = 4;
      entry.subcategory = random.between(1, 3);
      entry.amount = -random.between(1, 20) * 1000;
    } else {
      entry.category = random.between(2, category_count);
      if (entry.category == 4) entry.category = 2;
      entry.subcategory = random.between(1, subcategory_count(entry.category));
      entry.amount = -random.between(1, 300) * 10;
    }
    entries.push_back(entry);
  }
  return entries;
}

bool write_file(const std::string& path, const std::string& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    std::fprintf(stderr, "make-demo-ledger: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
    return false;
  }
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  ok = std::fclose(file) == 0 && ok;
  if (!ok) std::fprintf(stderr, "make-demo-ledger: cannot write %s\n", path.c_str());
  return ok;
}

int usage() {
  std::fprintf(stderr, "usage: make-demo-ledger DIRECTORY [--today YYYYMM] [--stress]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argv[1][0] == '-') return usage();
  std::string directory = argv[1];
  int today_year = 0;
  int today_month = 0;
  bool stress = false;
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "--stress") == 0) {
      stress = true;
    } else if (std::strcmp(argv[i], "--today") == 0 && i + 1 < argc) {
      long value = std::strtol(argv[++i], nullptr, 10);
      today_year = static_cast<int>(value / 100);
      today_month = static_cast<int>(value % 100);
      if (today_year < 1990 || today_month < 1 || today_month > 12) return usage();
    } else {
      return usage();
    }
  }
  if (today_year == 0) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    today_year = local.tm_year + 1900;
    today_month = local.tm_mon + 1;
  }
  if (mkdir(directory.c_str(), 0755) != 0 && errno != EEXIST) {
    std::fprintf(stderr, "make-demo-ledger: cannot create %s: %s\n", directory.c_str(), std::strerror(errno));
    return 1;
  }
  if (directory.back() != '/') directory += '/';

  std::string dictionary;
  for (int j = 0; j < category_count; ++j) {
    dictionary += sjis(categories[j].header) + "\r\n" + sjis(categories[j].subcategories) + "\r\n";
  }
  dictionary += "\r\n";
  if (!write_file(directory + "LEDGRIX.DAT", dictionary)) return 1;
  if (!write_file(directory + "HIMOKSUM.PRF", profile)) return 1;

  // 48 months back from today; one of them was never kept and one was
  // opened in the host ledger and left empty. The stress ledger has every
  // month of ten years.
  const int months = stress ? STRESS_MONTHS : 48;
  const int missing_month = stress ? -1 : 17;
  const int empty_month = stress ? -1 : 29;
  for (int back = 0; back < months; ++back) {
    int serial = today_year * 12 + (today_month - 1) - back;
    int year = serial / 12;
    int month = serial % 12 + 1;
    char name[16];
    if (!form_month_file_name(name, sizeof name, "LEDGRIX.", year - 1900, month)) return 1;
    if (back == missing_month) {
      std::remove((directory + name).c_str());
      continue;
    }
    std::string bytes;
    if (back != empty_month) {
      Random random{static_cast<uint32_t>(year * 100 + month)};
      const std::vector<Entry> entries =
          stress ? stress_month_entries(year, month, random) : month_entries(year, month, random);
      bytes.reserve(entries.size() * LEDGER_RECORD_BYTES);
      for (const Entry& entry : entries) bytes += record(month, entry);
    }
    if (!write_file(directory + name, bytes)) return 1;
  }
  std::printf("%s ledger written to %s (%d months up to %04d-%02d)\n", stress ? "stress" : "demo", directory.c_str(),
              months, today_year, today_month);
  return 0;
}

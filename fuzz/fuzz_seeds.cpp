// The seeds, built with the same fixture helpers the tests use.
#include "fuzz/fuzz_seeds.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "tests/support/fixtures.h"
#include "tests/support/sjis_literal.h"
#include "tests/support/startup_fixtures.h"

namespace {

// The profile target's input: category count, sign bits of categories
// 1..20, the code arguments, then the profile itself.
std::string profile_input(uint16_t count, uint32_t expense_bits, const std::string& codes,
                          const std::string& profile) {
  std::string input;
  input += static_cast<char>(count & 0xFF);
  input += static_cast<char>(count >> 8);
  input += static_cast<char>(expense_bits & 0xFF);
  input += static_cast<char>((expense_bits >> 8) & 0xFF);
  input += static_cast<char>((expense_bits >> 16) & 0xFF);
  input += static_cast<char>(codes.size());
  return input + codes + profile;
}

}  // namespace

std::vector<FuzzSeeds> fuzz_seeds() {
  std::vector<FuzzSeeds> seeds;
  seeds.push_back({"settings_file_fuzz",
                   {
                       "C:\\KAKEI\\\r\n",
                       "D:\\DATA\\\n",
                       "/home/me/ledger/\r\nsecond line\r\n",
                       sjis("D:\\家計簿\\表\\\r\n"),
                       "\r\n",
                       "\n",
                       std::string(4100, 'b') + "\r\n",
                   }});

  std::string twenty;
  for (int j = 1; j <= 20; ++j) twenty += "-C" + std::to_string(j) + "\r\na,b\r\n";
  std::string many_names = "-A\r\n";
  for (int s = 1; s <= 24; ++s) many_names += "n" + std::to_string(s) + ",";
  seeds.push_back({"category_file_fuzz",
                   {
                       category_file({{"+収入", "給与,賞与,雑収入"}, {"-食費", "主食,\"外食\",菓子"}, {"-預金", ""}}),
                       category_file({{"-保険医療費用", "ｲﾝﾀｰﾈｯﾄｻｰﾋﾞｽ,a,,b,"}, {"+a,\"b", "x"}}),
                       "+A\r\nx,y\r\n-B\r\nz\r",
                       twenty + "?\r\n",
                       many_names + "\r\n\r\n",
                       "+A\r\nx\r\n",
                       "\r\n",
                   }});

  seeds.push_back({"summary_profile_fuzz",
                   {
                       profile_input(3, 0xFFFFE, "16,5,3,x", "0,1,0\r\n"),
                       profile_input(20, 0xFFFF0, "5,6,7,8,9,10,11,12,13", std::string(40, '0')),
                       profile_input(10, 0x00200, "+10,010, 10,10x,-10,99999999999", "0\r\n0\r\n"),
                       profile_input(0xFFFF, 0, "", "00"),
                       profile_input(0x7FFF, 0xFFFFF, "20", ""),
                   }});

  std::string year;
  for (int m = 1; m <= 12; ++m) year += ledger_record(m, 28, m % 20 + 1, m, -1000 * m, sjis("家計メモ"));
  seeds.push_back({"ledger_record_fuzz",
                   {
                       ledger_record(4, 1, 1, 1, 250000, sjis("給与")) + ledger_record(4, 2, 2, 3, -1280, sjis("スーパー")) +
                           "12345",
                       year,
                       "0401" "0101" "     -250" + std::string(23, ' '),
                       "0401" "9999" "999999999" + std::string(23, '\0'),
                       "04 1-1+1" "-99999999" + std::string(23, '9'),
                       "",
                   }});
  return seeds;
}

bool write_fuzz_seeds(const std::string& directory) {
  for (const FuzzSeeds& target : fuzz_seeds()) {
    const std::filesystem::path folder = std::filesystem::path(directory) / target.target;
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) return false;
    for (std::size_t i = 0; i < target.inputs.size(); ++i) {
      std::ofstream out(folder / ("seed-" + std::to_string(i)), std::ios::binary | std::ios::trunc);
      out.write(target.inputs[i].data(), static_cast<std::streamsize>(target.inputs[i].size()));
      out.close();
      if (!out) return false;
    }
  }
  return true;
}

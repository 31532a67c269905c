// Writes the seed corpus of the fuzz targets, as the fuzz build does, so
// that a fixture that no longer builds or a seed that cannot be written
// shows in the ordinary test run.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "fuzz/fuzz_seeds.h"

namespace {

TEST(FuzzSeeds, WrittenForEveryTarget) {
  const std::vector<FuzzSeeds> seeds = fuzz_seeds();
  ASSERT_TRUE(write_fuzz_seeds(LEDGRIX_FUZZ_CORPUS_DIR));
  for (const FuzzSeeds& target : seeds) {
    for (std::size_t i = 0; i < target.inputs.size(); ++i) {
      std::filesystem::path file =
          std::filesystem::path(LEDGRIX_FUZZ_CORPUS_DIR) / target.target / ("seed-" + std::to_string(i));
      ASSERT_TRUE(std::filesystem::exists(file)) << file;
      EXPECT_EQ(std::filesystem::file_size(file), target.inputs[i].size());
    }
  }
}

}  // namespace

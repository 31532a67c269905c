// The seed corpus of the fuzz targets: a few well-formed and a few damaged
// inputs for each reader, so that the fuzzers start from the shapes the
// host ledger really writes. The fuzz build writes them with
// write-fuzz-seeds before it fuzzes; a unit test writes them as well, so
// that a broken fixture shows in the ordinary test run.
#pragma once

#include <string>
#include <vector>

struct FuzzSeeds {
  std::string target;  // the fuzz target's name, e.g. "category_file_fuzz"
  std::vector<std::string> inputs;
};

std::vector<FuzzSeeds> fuzz_seeds();

// Writes every target's seeds as <directory>/<target>/seed-<n>. False when
// a file could not be written.
bool write_fuzz_seeds(const std::string& directory);

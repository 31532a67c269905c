// Writes the seed corpus of every fuzz target into the directory it is
// given, so that the fuzz stage starts from the same shapes whether or not
// the unit tests have run.
#include <cstdio>

#include "fuzz/fuzz_seeds.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: write-fuzz-seeds DIRECTORY\n");
    return 2;
  }
  if (!write_fuzz_seeds(argv[1])) {
    std::fprintf(stderr, "write-fuzz-seeds: cannot write the seeds into %s\n", argv[1]);
    return 1;
  }
  return 0;
}

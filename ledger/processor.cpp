// What the processor offers the readers' vector paths.
#include "ledger/processor.h"

// glibc has asked the processor at load and keeps the answer; libgcc's own
// probe behind __builtin_cpu_supports would ask again with a dozen cpuid
// instructions, each a trap to the hypervisor in a virtual machine (about
// 50 us of the start). glibc's header is written for C and for GCC, which
// takes its _Bool in C++ too; clang does not, and keeps the probe.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && __has_include(<sys/platform/x86.h>)
#include <sys/platform/x86.h>
#define LEDGRIX_GLIBC_CPU_FEATURES 1
#endif

bool machine_has_avx2() {
#if LEDGRIX_GLIBC_CPU_FEATURES
  static const bool has = CPU_FEATURE_ACTIVE(AVX2);
  return has;
#elif defined(__x86_64__) && defined(__GNUC__)
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return has;
#else
  return false;
#endif
}

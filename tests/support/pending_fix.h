// A check of a behaviour whose fix is not in this branch yet stays in the
// suite, skipped with the behaviour it waits for, so that it is turned on
// (this line removed) when the fix is merged. LEDGRIX_RUN_PENDING=1 runs
// every such check anyway, to see it fail before the fix and pass after it.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

inline bool run_pending_checks() {
  const char* value = std::getenv("LEDGRIX_RUN_PENDING");
  return value != nullptr && std::strcmp(value, "1") == 0;
}

#define NEEDS_FIX(behaviour) \
  if (!run_pending_checks()) GTEST_SKIP() << "needs: " behaviour

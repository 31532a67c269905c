/*
 * Supplies a run_program that ignores its arguments and always returns 0.
 */
#include "app/entry.h"

int run_program(int, char**) { return 0; }

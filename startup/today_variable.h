// The check of LEDGRIX_TODAY that both programs make before they read
// anything: a value that is not a month is refused, so that no ledger is
// ever shown or exported under a date the user did not mean.
#pragma once

// True when LEDGRIX_TODAY is unset, empty or a month. Otherwise prints
// "<program name>: LEDGRIX_TODAY must be a month such as 1999-12" on
// standard error (the name of app/program_name.h) and returns false; the
// program then ends with status 1.
bool accept_today_variable();

// A number on the command line, read as the ledger reads its number fields:
// the start month of the viewer and the "stiff" codes of both programs.
#pragma once

#include <cstdint>

// Decimal text: leading spaces and tabs, one optional "+" or "-", then digits
// up to the first other character; no digits give 0. "4", "04", "+4" and "4x"
// all give 4. Values beyond the 32-bit range saturate.
int32_t parse_decimal_argument(const char* text);

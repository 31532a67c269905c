// Shift-JIS literals for tests, benchmarks and the demo ledger generator:
// they write their fixtures in readable UTF-8 and turn them into the bytes
// the program reads. Not part of the product.
#pragma once

#include <string>
#include <string_view>

// The Shift-JIS bytes of a UTF-8 literal; aborts when the text has no
// Shift-JIS form, since that is a fault of the caller.
std::string sjis(std::string_view utf8);
// UTF-8 to Shift-JIS (CP932) with iconv; false, `out` unspecified, when any
// character has no Shift-JIS form. The product never needs this direction
// for fixed UTF-8: what a user types comes in the locale's code set.
bool utf8_to_cp932(std::string_view utf8, std::string& out);

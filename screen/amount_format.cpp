#include "screen/amount_format.h"

void print_amount(int64_t) {}
void print_amount_magnitude(int64_t) {}
void format_amount(int64_t, char (&buffer)[AMOUNT_TEXT_BYTES]) { buffer[0] = 0; }

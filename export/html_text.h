// Text for the report's HTML page: every name, note and path of the ledger
// is written through these, escaped, so that nothing read from a file can
// become markup; and the amounts as a reader and a program read them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// UTF-8 text as HTML text or as an attribute value in double quotes:
// "&", "<", ">", '"' and "'" become character references.
void append_escaped(std::string& html, std::string_view utf8);

// Bytes in no known encoding (a path of this machine) as UTF-8 a page can
// show: well-formed UTF-8 sequences stay, every other byte becomes U+FFFD,
// a control character (C0, DEL, C1) becomes a space, and a character that
// sets the text's direction (U+202A..U+202E, U+2066..U+2069, U+200E, U+200F,
// U+061C) is shown by its name, "U+202E". Not yet escaped.
std::string displayable_utf8(std::string_view bytes);

// The amount with a comma between each three digits: "-1,234,567".
void append_amount(std::string& out, int64_t value);
std::string amount_text(int64_t value);

// The amount as a program reads it back: "-1234567".
void append_plain_number(std::string& out, int64_t value);

// A number of digits followed by zeros, grouped as append_amount does:
// (-25, 4) is "-250,000". For axis labels, whose values may lie beyond what
// a double or an int64_t holds exactly.
std::string grouped_digits(int64_t multiple, int zeros);

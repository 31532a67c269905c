// How the export writes the ledger's Shift-JIS texts: names and notes in
// UTF-8 (see host/utf8_text.h: control bytes become spaces), trailing spaces
// removed; journal account names and descriptions made safe for hledger and
// ledger, whose syntax gives a few characters a meaning.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "base/ledger_types.h"
#include "export/csv.h"
#include "ledger/month_file.h"

// Room put_text_field and put_description need per Shift-JIS byte.
inline constexpr std::size_t EXPORT_TEXT_BYTES_PER_BYTE = 3;

// The text in UTF-8 without its trailing ASCII spaces (the ledger pads its
// fields with them). Needs room for 3 * length bytes.
std::size_t put_text_field(const char* cp932, std::size_t length, char* out);

// The text in UTF-8 as one CSV field, guarded as `form` asks (see CsvText)
// and quoted where needed: with its trailing spaces removed as
// put_text_field does, or kept (the stored date bytes, "as they are").
// Needs room for 6 * length + 3 bytes.
enum class TrailingSpaces { REMOVED, KEPT };
char* put_csv_text_field(char* out, const char* cp932, std::size_t length, TrailingSpaces trailing, CsvText form);

// A name as the category reader stored it (up to its NUL), as put_text_field
// writes it.
std::string name_text(const CategoryName& name);

// One level of a journal account name from a name in UTF-8: spaces (ASCII
// and the ideographic U+3000, which hledger also takes for a separator)
// trimmed at both ends and each run of them cut to its first, so that no
// two spaces end the account early; ":" (the level separator) becomes
// "：". An empty result is the code in two digits ("05").
std::string account_component(std::string_view utf8_name, int code);

// Where put_description writes: a note of 22 bytes needs at most this many.
inline constexpr std::size_t DESCRIPTION_BYTES = EXPORT_TEXT_BYTES_PER_BYTE * sizeof(LedgerRecord::note);

// An entry's note as a journal transaction's description: in UTF-8, spaces
// trimmed at both ends, ";" (which starts a comment) as "；", and a first
// "*", "!" or "(" (a status mark or the start of a code) as "＊", "！" or
// "（". Needs room for DESCRIPTION_BYTES.
std::size_t put_description(const LedgerRecord& record, char* out);

// A name in UTF-8 as the text of a Beancount account component, after the
// code that begins it: letters and digits (ASCII, kana, kanji, the
// full-width and half-width forms, Greek and Cyrillic) kept, each other
// character (spaces, punctuation, symbols, circled numbers) written as "-",
// the one character besides them that a component may hold.
std::string bean_component_text(std::string_view utf8_name);

// A text as the inside of a Beancount string: '"' and '\\' escaped.
std::string bean_string_text(std::string_view utf8_text);

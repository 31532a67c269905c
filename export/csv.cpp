// Writing CSV fields and numbers.
#include "export/csv.h"

#include <cstring>

// Fields are written into caller-owned room, and quoting is decided by one scan before any byte is
// written, so a plain field is copied whole.
bool csv_needs_quotes(std::string_view field) {
  for (char c : field) {
    if (c == ',' || c == '"' || c == '\r' || c == '\n') return true;
  }
  return false;
}

char* put_csv_field(char* out, std::string_view field) {
  if (!csv_needs_quotes(field)) {
    std::memcpy(out, field.data(), field.size());
    return out + field.size();
  }
  *out++ = '"';
  for (char c : field) {
    if (c == '"') *out++ = '"';
    *out++ = c;
  }
  *out++ = '"';
  return out;
}

void append_csv_field(std::string& out, std::string_view field) {
  const std::size_t start = out.size();
  // Room for the worst case, a field of nothing but quotes: one quote becomes four bytes. The
  // string is cut back to the bytes written afterwards.
  out.resize(start + 2 * field.size() + 2);
  char* end = put_csv_field(out.data() + start, field);
  out.resize(static_cast<std::size_t>(end - out.data()));
}

char* put_csv_text(char* out, std::string_view text, CsvText form) {
  if (form == CsvText::RAW || !csv_text_needs_guard(text)) return put_csv_field(out, text);
  // The apostrophe belongs to the field's text: inside the quotes, if any.
  const bool quoted = csv_needs_quotes(text);
  if (quoted) *out++ = '"';
  *out++ = '\'';
  for (char c : text) {
    // The guard character needs no doubling; only quotes from the text do.
    if (quoted && c == '"') *out++ = '"';
    *out++ = c;
  }
  if (quoted) *out++ = '"';
  return out;
}

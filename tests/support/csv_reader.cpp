/*
 * Splits CSV text into records with one byte index that only moves forward. The outer loop takes a
 * record, the middle one a field, the inner ones its bytes. The first breach of the strict form
 * ends the read through fail, and records then holds the complete records before it.
 */
#include "tests/support/csv_reader.h"

namespace {

bool fail(std::string& error, const char* what, std::size_t at) {
  error = std::string(what) + " at byte " + std::to_string(at);
  return false;
}

}  // namespace

bool read_strict_csv(std::string_view text, std::vector<CsvRecord>& records, std::string& error) {
  records.clear();
  std::size_t i = 0;
  while (i < text.size()) {
    CsvRecord record;
    for (;;) {
      std::string field;
      if (i < text.size() && text[i] == '"') {
        ++i;
        for (;;) {
          if (i >= text.size()) return fail(error, "unterminated quoted field", i);
          if (text[i] == '"') {
            // Two quotes in a row are one quote of the field; a single one ends it, so "a""b"
            // reads as a"b.
            if (i + 1 < text.size() && text[i + 1] == '"') {
              field += '"';
              i += 2;
              continue;
            }
            ++i;
            break;
          }
          field += text[i++];
        }
      } else {
        while (i < text.size() && text[i] != ',' && text[i] != '\r') {
          if (text[i] == '"' || text[i] == '\n') return fail(error, "quote or line feed in a plain field", i);
          field += text[i++];
        }
      }
      record.push_back(field);
      if (i < text.size() && text[i] == ',') {
        ++i;
        continue;
      }
      if (text.substr(i, 2) == "\r\n") {
        i += 2;
        break;
      }
      // Also reached when the text ends without CR LF, since substr is then empty or too short to
      // match.
      return fail(error, "a field not followed by a comma or CR LF", i);
    }
    if (!records.empty() && record.size() != records[0].size()) return fail(error, "a record of another width", i);
    records.push_back(std::move(record));
  }
  return true;
}

// Finding the data directory through LEDGRIX and LEDGRIX.ENV or the current
// directory.
#include "startup/data_dir.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "files/encoding.h"
#include "files/input_file.h"
#include "files/paths.h"
#include "screen/console.h"
#include "startup/hints.h"

namespace {

constexpr const char* SETTINGS_FILE_NAME = "LEDGRIX.ENV";

bool append(PathBuffer& out, std::size_t& length, std::string_view text) {
  if (text.size() >= out.size() - length) return false;
  std::memcpy(out.data() + length, text.data(), text.size());
  length += text.size();
  out[length] = '\0';
  return true;
}

const char* from_settings_file(const std::string& directory, PathBuffer& data_dir) {
  const char* separator = ends_in_path_separator(directory) ? "" : "/";
  PathBuffer settings_path{};
  std::size_t path_length = 0;
  if (!append(settings_path, path_length, directory) || !append(settings_path, path_length, separator) ||
      !append(settings_path, path_length, SETTINGS_FILE_NAME)) {
    // Too long to be opened; the message still names the whole path.
    console_printf("\n can't open %s%s%s !?\n", directory.c_str(), separator, SETTINGS_FILE_NAME);
    hint_after_cant_open(directory.c_str());
    return nullptr;
  }

  InputFile settings;
  if (!settings.open(settings_path.data())) {
    console_printf("\n can't open %s !?\n", settings_path.data());
    if (!hint_if_out_of_descriptors(settings)) hint_after_cant_open(settings_path.data());
    return nullptr;
  }
  // The first line, line feed included.
  std::size_t length = 0;
  bool end_of_file = false;
  while (length < SETTINGS_LINE_BYTES) {
    int byte = settings.get_byte();
    if (byte == INPUT_END) {
      end_of_file = true;
      break;
    }
    data_dir[length++] = static_cast<char>(byte);
    if (byte == '\n') break;
  }
  bool failed = settings.failed();
  settings.close();
  if (length == 0 || failed) {
    console_printf("\n %s error\n", settings_path.data());
    return nullptr;
  }
  // The host ledger ends the line with a carriage return and a line feed, and
  // the last two bytes are cut. A line ended by a line feed alone (written by
  // hand on Unix) loses only the line feed, and a file whose only line has no
  // line end loses nothing, so that no byte of the directory is ever cut. A
  // line longer than the buffer is cut by two, as the host ledger's own line.
  std::size_t cut = 2;
  if (data_dir[length - 1] == '\n') {
    cut = length >= 2 && data_dir[length - 2] == '\r' ? 2 : 1;
  } else if (end_of_file) {
    cut = 0;
  }
  data_dir[length >= cut ? length - cut : 0] = '\0';
  // File names are appended without a separator, so a directory typed without
  // its final one gets a "/"; an empty DataDir stays the current directory.
  std::size_t text_length = strnlen(data_dir.data(), data_dir.size());
  std::string_view text(data_dir.data(), text_length);
  if (text_length > 0 && !ends_in_path_separator(text)) append(data_dir, text_length, "/");
  return data_dir.data();
}

const char* from_current_directory(PathBuffer& data_dir) {
  std::string raw(PATH_BUFFER_BYTES, '\0');
  while (getcwd(raw.data(), raw.size()) == nullptr) {
    // The locale's form may be longer than the Shift-JIS one; grow a while.
    if (errno != ERANGE || raw.size() >= 16 * PATH_BUFFER_BYTES) {
      console_printf("\n\tgetcwd error\n");
      return nullptr;
    }
    raw.resize(raw.size() * 2);
  }
  raw.resize(std::strlen(raw.c_str()));
  std::string directory;
  locale_to_cp932(raw, directory);  // unchanged when it does not convert
  if (directory.empty() || directory.size() > CURRENT_DIRECTORY_BYTES) {
    console_printf("\n\tgetcwd error\n");
    return nullptr;
  }
  std::size_t length = 0;
  append(data_dir, length, directory);
  if (directory.back() != '/') append(data_dir, length, "/");
  return data_dir.data();
}

}  // namespace

bool data_dir_is_current_directory() {
  const char* variable = std::getenv("LEDGRIX");
  return variable == nullptr || variable[0] == '\0';
}

const char* find_data_dir(PathBuffer& data_dir) {
  data_dir.fill('\0');
  if (data_dir_is_current_directory()) return from_current_directory(data_dir);
  std::string directory;
  locale_to_cp932(std::getenv("LEDGRIX"), directory);  // unchanged when it does not convert
  return from_settings_file(directory, data_dir);
}

bool form_data_file_name(PathBuffer& out, const PathBuffer& data_dir, const char* file_name) {
  std::size_t length = 0;
  out[0] = '\0';
  if (append(out, length, std::string_view(data_dir.data(), strnlen(data_dir.data(), data_dir.size()))) &&
      append(out, length, file_name))
    return true;
  out[0] = '\0';
  return false;
}

// DOS names of the host ledger mapped to paths of this machine.
#include "host/paths.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>

#include "host/encoding.h"
#include "base/sjis.h"

namespace {

char fold_ascii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool is_pure_ascii(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// ASCII is the same in every code set the host supports, so the common
// all-ASCII name needs no conversion.
std::string component_for_locale(const std::string& cp932) {
  if (is_pure_ascii(cp932)) return cp932;
  std::string converted;
  cp932_to_locale(cp932, converted);  // unchanged when it does not convert
  return converted;
}

std::string entry_as_cp932(const char* entry) {
  std::string_view text(entry);
  if (is_pure_ascii(text)) return std::string(text);
  std::string converted;
  locale_to_cp932(text, converted);
  return converted;
}

bool is_drive_qualified(std::string_view name) { return name.size() >= 2 && is_ascii_letter(name[0]) && name[1] == ':'; }

std::string drive_variable(char letter) { return std::string("LEDGRIX_DRIVE_") + fold_ascii(letter); }

// The directory that stands for the drive of a drive-qualified name, or null.
const char* drive_directory(std::string_view name) {
  const char* directory = std::getenv(drive_variable(name[0]).c_str());
  return directory != nullptr && directory[0] != '\0' ? directory : nullptr;
}

bool path_exists(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0;
}

// The one entry of the directory that matches the component, or false.
bool match_in_directory(const std::string& directory, const std::string& component, std::string& entry_name) {
  DIR* dir = opendir(directory.empty() ? "." : directory.c_str());
  if (dir == nullptr) return false;
  int matches = 0;
  while (const dirent* entry = readdir(dir)) {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    if (same_name_ignoring_case(entry_as_cp932(entry->d_name), component)) {
      if (++matches > 1) break;
      entry_name = entry->d_name;
    }
  }
  closedir(dir);
  return matches == 1;
}

}  // namespace

bool ends_in_path_separator(std::string_view cp932) {
  std::size_t last_start = cp932.size();
  for (std::size_t i = 0; i < cp932.size();) {
    last_start = i;
    bool pair = is_lead_byte(static_cast<uint8_t>(cp932[i])) && i + 1 < cp932.size();
    i += pair ? 2 : 1;
  }
  if (last_start + 1 != cp932.size()) return false;  // empty, or ends in a double-byte character
  return cp932[last_start] == '/' || cp932[last_start] == '\\';
}

bool same_name_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (is_lead_byte(static_cast<uint8_t>(a[i]))) {
      // Lead and trail exactly; equal lead bytes make b's a lead byte too.
      if (a[i] != b[i]) return false;
      if (i + 1 < a.size()) {
        ++i;
        if (a[i] != b[i]) return false;
      }
    } else if (fold_ascii(a[i]) != fold_ascii(b[i])) {
      return false;
    }
  }
  return true;
}

bool split_host_name(const char* cp932_name, HostName& out) {
  out.root.clear();
  out.components.clear();
  std::string_view name(cp932_name);

  if (is_drive_qualified(name)) {
    // "X:\rest", "X:/rest" and the drive-relative "X:rest" all hang from the
    // directory that stands for drive X.
    const char* drive = drive_directory(name);
    if (drive == nullptr) return false;
    out.root = drive;
    if (out.root.back() != '/') out.root += '/';
    name.remove_prefix(2);
  } else if (!name.empty() && (name[0] == '/' || name[0] == '\\')) {
    out.root = "/";
  }

  std::string component;
  auto finish_component = [&] {
    if (!component.empty()) out.components.push_back(component);
    component.clear();
  };
  for (std::size_t i = 0; i < name.size(); ++i) {
    char c = name[i];
    if (is_lead_byte(static_cast<uint8_t>(c)) && i + 1 < name.size()) {
      // A double-byte character; its trail byte may be 0x5C and is no "\".
      component += c;
      component += name[++i];
    } else if (c == '/' || c == '\\') {
      finish_component();
    } else {
      component += c;
    }
  }
  finish_component();
  return true;
}

std::string missing_drive_variable(std::string_view cp932_name) {
  if (!is_drive_qualified(cp932_name) || drive_directory(cp932_name) != nullptr) return "";
  return drive_variable(cp932_name[0]);
}

std::string host_path_as_written(const HostName& name) {
  std::string path = name.root;
  for (std::size_t i = 0; i < name.components.size(); ++i) {
    if (i > 0) path += '/';
    path += component_for_locale(name.components[i]);
  }
  return path;
}

bool find_host_path(const HostName& name, std::string& path) {
  std::string found = name.root;
  for (std::size_t i = 0; i < name.components.size(); ++i) {
    std::string directory = found;
    if (i > 0) found += '/';
    std::string exact = found + component_for_locale(name.components[i]);
    if (path_exists(exact)) {
      found = exact;
      continue;
    }
    std::string entry_name;
    if (!match_in_directory(directory, name.components[i], entry_name)) return false;
    found += entry_name;
  }
  path = found;
  return true;
}

bool find_host_directory(const char* cp932_directory, std::string& path) {
  HostName name;
  if (!split_host_name(cp932_directory, name)) return false;
  if (name.root.empty() && name.components.empty()) {
    path = ".";
    return true;
  }
  path = host_path_as_written(name);
  return path_exists(path) || find_host_path(name, path);
}

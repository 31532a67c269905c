// DOS names of the host ledger mapped to paths of this machine.
#include "files/paths.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "base/sjis.h"
#include "files/encoding.h"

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

bool is_drive_qualified(std::string_view name) {
  return name.size() >= 2 && is_ascii_letter(name[0]) && name[1] == ':';
}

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

// --- directory listings --------------------------------------------------------
//
// Matching a name without regard to case reads the whole directory, and a
// view looks up every month of its span: in a directory of 200,000 files
// each month without a file would cost a full read of it. So a listing is
// kept and used again while the directory is the same one (device and
// inode) with the same modification and status-change times, which change
// whenever an entry is added, removed or renamed: a file the host ledger
// adds while the viewer runs is still found.
//
// File systems keep those times coarsely (a clock tick of some
// milliseconds on ext4, two seconds on FAT), so a change made in the same
// tick as the listing was read could leave them as they were. A listing is
// therefore kept only when it was read at least LISTING_SETTLE_SECONDS
// after the directory's last modification; one read sooner is used for
// that lookup alone. (A network file system whose server clock runs ahead
// of ours by more than that could still hide a change; none of the host
// ledger's directories is expected there.)
constexpr double LISTING_SETTLE_SECONDS = 2.0;
constexpr std::size_t KEPT_LISTINGS = 4;

// A name with its ASCII letters in upper case, Shift-JIS pairs as they are:
// two names match ignoring case exactly when their keys are equal.
std::string case_key(std::string_view cp932) {
  std::string key(cp932);
  for (std::size_t i = 0; i < key.size(); ++i) {
    if (is_lead_byte(static_cast<uint8_t>(key[i]))) ++i;
    else key[i] = fold_ascii(key[i]);
  }
  return key;
}

// FNV-1a over a case key, kept to 32 bits: a slot of the table below holds
// it so that most probes end without looking at the name.
constexpr uint32_t HASH_START = 2166136261u;
constexpr uint32_t HASH_FACTOR = 16777619u;

uint32_t hash_bytes(std::string_view key) {
  uint32_t hash = HASH_START;
  for (char c : key) hash = (hash ^ static_cast<uint8_t>(c)) * HASH_FACTOR;
  return hash;
}

// The hash of a directory entry's case key. An all-ASCII name, by far the
// most common, is folded and hashed in one pass without a copy; any other
// is converted to Shift-JIS first, as the lookup sees it.
uint32_t entry_hash(const char* entry, std::size_t length) {
  uint32_t hash = HASH_START;
  for (std::size_t i = 0; i < length; ++i) {
    const char c = entry[i];
    if (static_cast<uint8_t>(c) >= 0x80) return hash_bytes(case_key(entry_as_cp932(entry)));
    hash = (hash ^ static_cast<uint8_t>(fold_ascii(c))) * HASH_FACTOR;
  }
  return hash;
}

// One slot of a listing's open-addressing table: the entry's hash and where
// its name starts in the listing's names, plus one (0: an empty slot).
struct Slot {
  uint32_t hash = 0;
  uint32_t name_plus_one = 0;
};

// A directory's entries, read in one pass. A directory of the host ledger
// may hold hundreds of thousands of other files, and each process reads it
// afresh: so the pass only copies each name into one block and notes its
// hash, and the names are found by hash, never sorted. A lookup compares
// the case key of the few entries whose hash is the component's, so every
// entry that matches is seen, and two of them are told apart from one.
struct DirectoryListing {
  std::string directory;
  dev_t device = 0;
  ino_t inode = 0;
  timespec modified{};
  timespec changed{};
  std::string names;        // each entry's name as the directory holds it, ended by a NUL
  std::vector<Slot> slots;  // a power of two in size, at most half full
};

std::vector<DirectoryListing>& kept_listings() {
  static std::vector<DirectoryListing> listings;
  return listings;
}

bool same_time(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

bool describes(const DirectoryListing& listing, const struct stat& status) {
  return listing.device == status.st_dev && listing.inode == status.st_ino &&
         same_time(listing.modified, status.st_mtim) && same_time(listing.changed, status.st_ctim);
}

bool read_listing(const std::string& directory, DirectoryListing& listing) {
  DIR* dir = opendir(directory.empty() ? "." : directory.c_str());
  if (dir == nullptr) return false;
  listing.names.clear();
  std::vector<Slot> entries;
  while (const dirent* entry = readdir(dir)) {
    const char* name = entry->d_name;
    if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
    const std::size_t length = std::strlen(name);
    // Offsets are 32 bits: a listing past 4 GiB of names keeps what fits.
    if (listing.names.size() + length + 1 >= UINT32_MAX) break;
    entries.push_back(Slot{entry_hash(name, length), static_cast<uint32_t>(listing.names.size() + 1)});
    listing.names.append(name, length + 1);
  }
  closedir(dir);
  std::size_t size = 16;
  while (size < entries.size() * 2) size *= 2;
  listing.slots.assign(size, Slot{});
  const std::size_t mask = size - 1;
  for (const Slot& slot : entries) {
    std::size_t at = slot.hash & mask;
    while (listing.slots[at].name_plus_one != 0) at = (at + 1) & mask;
    listing.slots[at] = slot;
  }
  return true;
}

// The listing of the directory as it is now: a kept one while it still
// describes the directory, otherwise read again (and kept when it may be).
const DirectoryListing* listing_of(const std::string& directory, DirectoryListing& fresh) {
  struct stat status;
  if (stat(directory.empty() ? "." : directory.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) return nullptr;
  std::vector<DirectoryListing>& kept = kept_listings();
  auto found =
      std::find_if(kept.begin(), kept.end(), [&](const DirectoryListing& l) { return l.directory == directory; });
  if (found != kept.end() && describes(*found, status)) return &*found;
  if (found != kept.end()) kept.erase(found);

  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  fresh.directory = directory;
  fresh.device = status.st_dev;
  fresh.inode = status.st_ino;
  fresh.modified = status.st_mtim;
  fresh.changed = status.st_ctim;
  if (!read_listing(directory, fresh)) return nullptr;
  const double settled = static_cast<double>(now.tv_sec - status.st_mtim.tv_sec) +
                         static_cast<double>(now.tv_nsec - status.st_mtim.tv_nsec) / 1e9;
  if (settled < LISTING_SETTLE_SECONDS) return &fresh;
  if (kept.size() == KEPT_LISTINGS) kept.erase(kept.begin());
  kept.push_back(std::move(fresh));
  return &kept.back();
}

// The one entry of the directory that matches the component, or false.
bool match_in_directory(const std::string& directory, const std::string& component, std::string& entry_name) {
  DirectoryListing fresh;
  const DirectoryListing* listing = listing_of(directory, fresh);
  if (listing == nullptr) return false;
  const std::string key = case_key(component);
  const uint32_t hash = hash_bytes(key);
  const std::size_t mask = listing->slots.size() - 1;
  const char* matched = nullptr;
  for (std::size_t at = hash & mask; listing->slots[at].name_plus_one != 0; at = (at + 1) & mask) {
    const Slot& slot = listing->slots[at];
    if (slot.hash != hash) continue;
    const char* name = listing->names.data() + (slot.name_plus_one - 1);
    if (case_key(entry_as_cp932(name)) != key) continue;
    if (matched != nullptr) return false;  // more than one
    matched = name;
  }
  if (matched == nullptr) return false;
  entry_name = matched;
  return true;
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

bool host_name_is_path(const char* cp932_name) {
  if (is_drive_qualified(cp932_name)) return false;
  char before = '\0';
  for (const char* c = cp932_name; *c != '\0'; ++c) {
    if (static_cast<unsigned char>(*c) >= 0x80 || *c == '\\' || (*c == '/' && before == '/')) return false;
    before = *c;
  }
  return before != '\0' && before != '/';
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

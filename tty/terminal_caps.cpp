// The terminfo entry is read here directly, without the curses library: the
// program keeps four answers from it, and loading a library and building its
// terminal for them cost the start more than reading one small file.
// The compiled format is that of term(5): a header of six little-endian
// 16-bit numbers, the names, the booleans, the numbers (16 or 32 bits),
// the string offsets and the string table. Every byte may be anything: a
// file that does not hold together is no entry, and the search goes on.
#include "tty/terminal_caps.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr std::size_t MAX_SHOWN_NAME = 64;

// The name as a message may show it: a TERM with control bytes or
// escape sequences in it must not reach the terminal.
std::string shown_name(const char* term) {
  std::string name;
  for (const char* p = term; *p != '\0' && name.size() < MAX_SHOWN_NAME; ++p) {
    const unsigned char byte = static_cast<unsigned char>(*p);
    name += byte >= 0x20 && byte < 0x7F ? static_cast<char>(byte) : '?';
  }
  return name;
}

// --- the compiled entry --------------------------------------------------------

constexpr int LEGACY_MAGIC = 0432;  // numbers of 16 bits
constexpr int WIDE_MAGIC = 01036;   // numbers of 32 bits
constexpr std::size_t HEADER_BYTES = 12;
// No entry is larger (the extended format's limit).
constexpr std::size_t MAX_ENTRY_BYTES = 32768;

// The capabilities asked about, by their place in the standard order.
constexpr int GENERIC_TYPE = 6;          // gn
constexpr int HARD_COPY = 7;             // hc
constexpr int BACK_COLOUR_ERASE = 28;    // bce
constexpr int CHANGE_SCROLL_REGION = 3;  // csr
constexpr int CLEAR_SCREEN = 5;          // clear
constexpr int CURSOR_ADDRESS = 10;       // cup
constexpr int CURSOR_DOWN = 11;          // cud1
constexpr int CURSOR_HOME = 12;          // home
constexpr int DELETE_LINE = 22;          // dl1
constexpr int INSERT_LINE = 53;          // il1
constexpr int PARM_DELETE_LINE = 106;    // dl
constexpr int PARM_INSERT_LINE = 110;    // il

int read_short(const unsigned char* at) { return static_cast<int16_t>(at[0] | at[1] << 8); }

// The sections of an entry, each checked to lie inside its bytes.
struct CompiledEntry {
  const unsigned char* booleans = nullptr;
  int boolean_count = 0;
  const unsigned char* string_offsets = nullptr;
  int string_count = 0;
  int string_table_size = 0;

  bool flag(int index) const { return index < boolean_count && booleans[index] == 1; }
  // Present: neither absent (-1) nor cancelled (-2), and inside the table.
  bool has_string(int index) const {
    if (index >= string_count) return false;
    const int offset = read_short(string_offsets + 2 * index);
    return offset >= 0 && offset < string_table_size;
  }
};

bool take_apart(const unsigned char* bytes, std::size_t size, CompiledEntry& entry) {
  if (size < HEADER_BYTES) return false;
  const int magic = read_short(bytes);
  if (magic != LEGACY_MAGIC && magic != WIDE_MAGIC) return false;
  const int names_size = read_short(bytes + 2);
  const int boolean_count = read_short(bytes + 4);
  const int number_count = read_short(bytes + 6);
  const int string_count = read_short(bytes + 8);
  const int table_size = read_short(bytes + 10);
  if (names_size < 0 || boolean_count < 0 || number_count < 0 || string_count < 0 || table_size < 0) return false;
  // Each count is below 2^15, so none of these sums can overflow.
  std::size_t at = HEADER_BYTES + static_cast<std::size_t>(names_size);
  entry.booleans = bytes + at;
  entry.boolean_count = boolean_count;
  at += static_cast<std::size_t>(boolean_count);
  at += at % 2;  // the numbers start on an even byte
  at += static_cast<std::size_t>(number_count) * (magic == WIDE_MAGIC ? 4 : 2);
  entry.string_offsets = bytes + at;
  entry.string_count = string_count;
  at += static_cast<std::size_t>(string_count) * 2;
  entry.string_table_size = table_size;
  return at + static_cast<std::size_t>(table_size) <= size;
}

// --- finding the entry -----------------------------------------------------------

// A name that can only name an entry file: no separator, nothing that walks
// up, and of a length a file name can have.
bool usable_name(const char* term) {
  const std::size_t length = std::strlen(term);
  if (length == 0 || length > 255 || std::strcmp(term, ".") == 0 || std::strcmp(term, "..") == 0) return false;
  return std::strchr(term, '/') == nullptr && std::strchr(term, ':') == nullptr;
}

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

// The file's bytes (at most `capacity`), when it is a regular file.
// O_NONBLOCK: a FIFO put in an entry's place never holds the start.
std::size_t read_entry_file(const std::string& path, unsigned char* buffer, std::size_t capacity) {
  const Descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct stat status;
  if (file.get() < 0 || fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) return 0;
  std::size_t filled = 0;
  while (filled < capacity) {
    const ssize_t got = ::read(file.get(), buffer + filled, capacity - filled);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    filled += static_cast<std::size_t>(got);
  }
  return filled;
}

// The entry of `term` in the database directory `directory`, into `caps`.
// False when the directory holds none.
bool look_in(const std::string& directory, const char* term, TerminalCaps& caps) {
  static const char HEX[] = "0123456789abcdef";
  const auto first = static_cast<unsigned char>(term[0]);
  const std::string leaves[] = {std::string(1, static_cast<char>(first)),
                                std::string{HEX[first >> 4], HEX[first & 0xF]}};
  for (const std::string& leaf : leaves) {
    unsigned char bytes[MAX_ENTRY_BYTES];
    const std::size_t size = read_entry_file(directory + "/" + leaf + "/" + term, bytes, sizeof bytes);
    if (size == 0) continue;
    // The first file that holds together is the entry, usable or not.
    if (read_compiled_entry(bytes, size, caps)) return true;
  }
  return false;
}

// The environment's places count only for a program that runs as the user
// who started it, as in ncurses.
bool environment_trusted() { return getuid() == geteuid() && getgid() == getegid(); }

void find_entry(const char* term, TerminalCaps& caps) {
  static const char* const SYSTEM_DIRECTORIES[] = {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo",
                                                   "/usr/lib/terminfo"};
  if (environment_trusted()) {
    const char* own = std::getenv("TERMINFO");
    if (own != nullptr && own[0] != '\0' && look_in(own, term, caps)) return;
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0' && look_in(std::string(home) + "/.terminfo", term, caps)) return;
    if (const char* list = std::getenv("TERMINFO_DIRS")) {
      for (const char* start = list;; ++start) {
        const char* end = std::strchr(start, ':');
        std::string directory(start, end == nullptr ? std::strlen(start) : static_cast<std::size_t>(end - start));
        if (directory.empty()) directory = "/usr/share/terminfo";
        if (look_in(directory, term, caps)) return;
        if (end == nullptr) break;
        start = end;
      }
    }
  }
  for (const char* directory : SYSTEM_DIRECTORIES) {
    if (look_in(directory, term, caps)) return;
  }
}

}  // namespace

bool read_compiled_entry(const unsigned char* bytes, std::size_t size, TerminalCaps& caps) {
  caps.entry_found = false;
  caps.back_colour_erase = false;
  caps.block_moves = true;
  caps.cursor_addressing = true;
  CompiledEntry entry;
  if (!take_apart(bytes, size, entry)) return false;
  const bool cursor = entry.has_string(CURSOR_ADDRESS);
  // What ncurses refuses to set a terminal up with: a generic type, which
  // counts as no entry unless it could place the cursor and clear, and a
  // hardcopy terminal, which has no cursor to place.
  bool no_cursor = entry.flag(HARD_COPY);
  if (entry.flag(GENERIC_TYPE)) {
    const bool could_draw =
        (cursor || (entry.has_string(CURSOR_DOWN) && entry.has_string(CURSOR_HOME))) && entry.has_string(CLEAR_SCREEN);
    if (!could_draw) return true;
    no_cursor = true;
  }
  caps.entry_found = true;
  if (no_cursor) {
    caps.cursor_addressing = false;
    caps.block_moves = false;
    return true;
  }
  caps.back_colour_erase = entry.flag(BACK_COLOUR_ERASE);
  caps.block_moves = entry.has_string(CHANGE_SCROLL_REGION) &&
                     (entry.has_string(PARM_INSERT_LINE) || entry.has_string(INSERT_LINE)) &&
                     (entry.has_string(PARM_DELETE_LINE) || entry.has_string(DELETE_LINE));
  caps.cursor_addressing = cursor;
  return true;
}

TerminalCaps terminal_read_caps() {
  TerminalCaps caps;
  const char* term = std::getenv("TERM");
  caps.term_name = shown_name(term == nullptr ? "" : term);
  if (term != nullptr && usable_name(term)) find_entry(term, caps);
  return caps;
}

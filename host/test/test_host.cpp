// The host the tests link in place of the terminal: nothing is shown (the
// tests read the program's grid themselves, see tests/support/test_screen.h),
// keys come from a script, standard output is captured and "today" is
// whatever the test says.
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>

#include "base/scan_codes.h"
#include "files/today.h"
#include "host/host.h"
#include "host/test/test_host.h"

namespace {

struct TestHost {
  std::deque<KeyEvent> keys;
  std::string out;
  std::string err;
  HostDate today{126, 12};
  bool terminal = true;
  bool fail_allocation = false;
  bool fullscreen = false;
  int flushes = 0;
  std::function<void()> on_key_wait;
  long polls = 0;
  long keys_taken = 0;
  long interrupt_after_keys = -1;  // no interrupt scripted
};

// Ctrl+C ends the program with the status the shell gives an interrupt.
constexpr int INTERRUPTED_EXIT_STATUS = 130;

TestHost host;

KeyEvent parse_key(const std::string& word) {
  std::string name = word;
  uint8_t shift = 0;
  if (name.rfind("C-S-", 0) == 0) {
    shift = SHIFT_BIT | CTRL_BIT;
    name = name.substr(4);
  } else if (name.rfind("C-", 0) == 0) {
    shift = CTRL_BIT;
    name = name.substr(2);
  } else if (name.rfind("S-", 0) == 0) {
    shift = SHIFT_BIT;
    name = name.substr(2);
  }
  static const struct {
    const char* name;
    ScanCode scan;
  } names[] = {
      {"ESC", SCAN_ESC},         {"TAB", SCAN_TAB},        {"RETURN", SCAN_RETURN},
      {"SPACE", SCAN_SPACE},     {"ROLLUP", SCAN_ROLL_UP}, {"ROLLDOWN", SCAN_ROLL_DOWN},
      {"DEL", SCAN_DEL},         {"UP", SCAN_UP},          {"LEFT", SCAN_LEFT},
      {"RIGHT", SCAN_RIGHT},     {"DOWN", SCAN_DOWN},      {"F1", SCAN_F1},
      {"?", SCAN_QUESTION_MARK}, {"F2", SCAN_F2},          {"BS", SCAN_BACKSPACE},
  };
  for (const auto& entry : names) {
    if (name == entry.name) return KeyEvent{entry.scan, shift};
  }
  throw std::invalid_argument("unknown key in test script: " + word);
}

}  // namespace

// --- host.h ---------------------------------------------------------------

void host_start() {}

void host_write_stdout(const char* cp932, std::size_t length) { host.out.append(cp932, length); }

void host_write_stderr(const char* text) { host.err.append(text); }

bool host_has_terminal() { return host.terminal; }

void host_enter_fullscreen() { host.fullscreen = true; }

void host_leave_fullscreen(const TextScreen&, int, int) { host.fullscreen = false; }

void host_wait_key(const TextScreen&, KeyEvent& key) {
  if (host.on_key_wait) host.on_key_wait();
  if (host.keys.empty()) throw KeyScriptExhausted{};
  key = host.keys.front();
  host.keys.pop_front();
  ++host.keys_taken;
}

void host_poll_interrupt() {
  ++host.polls;
  if (host.fullscreen && host.interrupt_after_keys >= 0 && host.keys_taken >= host.interrupt_after_keys) {
    host.interrupt_after_keys = -1;
    host_exit(INTERRUPTED_EXIT_STATUS);
  }
}

// Scripted keys are all "typed ahead", so a flush would drop the whole
// script; the test host only counts flushes, which tests can check.
void host_flush_keys() { ++host.flushes; }

// LEDGRIX_TODAY holds here too, so that the program's entry can be tested
// with it; the test's own date stands in for the clock.
HostDate host_today() {
  HostDate month{};
  if (read_today_variable(month) == TodayVariable::MONTH) return month;
  return host.today;
}

void* host_allocate(std::size_t bytes) { return host.fail_allocation ? nullptr : std::malloc(bytes); }

void host_release(void* block) { std::free(block); }

void host_exit(int status) { throw HostExit{status}; }

// --- test_host.h ----------------------------------------------------------

void test_host_clear() { host = TestHost{}; }

void test_set_today(int year_since_1900, int month) { host.today = HostDate{year_since_1900, month}; }

void test_push_keys(const char* script) {
  std::string word;
  for (const char* p = script;; ++p) {
    if (*p == ' ' || *p == '\0') {
      if (!word.empty()) host.keys.push_back(parse_key(word));
      word.clear();
      if (*p == '\0') break;
    } else {
      word.push_back(*p);
    }
  }
}

void test_push_text(const char* cp932) {
  for (const char* p = cp932; *p != '\0';) {
    KeyEvent key{SCAN_TEXT, 0};
    const auto lead = static_cast<uint8_t>(*p);
    const bool double_byte = ((lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC)) && p[1] != '\0';
    key.text_length = double_byte ? 2 : 1;
    key.text[0] = p[0];
    if (double_byte) key.text[1] = p[1];
    p += key.text_length;
    host.keys.push_back(key);
  }
}

void test_push_refused_character() { host.keys.push_back(KeyEvent{SCAN_TEXT, 0}); }

std::size_t test_pending_keys() { return host.keys.size(); }

void test_on_key_wait(std::function<void()> observer) { host.on_key_wait = std::move(observer); }

int test_flush_count() { return host.flushes; }

const std::string& test_stdout() { return host.out; }

const std::string& test_stderr() { return host.err; }

void test_clear_output() {
  host.out.clear();
  host.err.clear();
}

void test_interrupt_read_after_keys(int keys_taken) { host.interrupt_after_keys = host.keys_taken + keys_taken; }

long test_poll_count() { return host.polls; }

void test_set_terminal(bool present) { host.terminal = present; }

void test_fail_allocation(bool fail) { host.fail_allocation = fail; }

bool test_in_fullscreen() { return host.fullscreen; }

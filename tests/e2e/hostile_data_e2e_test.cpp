// Damaged and hostile ledgers opened by the real program in a real terminal
// (tmux) and browsed through every view with every key each view knows:
// month files of random bytes, cut inside an entry, that are a directory, a
// FIFO, a link to /dev/zero, unreadable, of millions of entries; category
// files with too many categories, sub-categories, bytes per name and per
// line; names and notes full of control bytes and escape sequences; amounts
// too large for their columns; files that change between the summary and
// the detail viewer.
//
// Every set is checked the same way: the terminal shows after each key
// exactly what the same program shows on the test host - for the sets the
// rules define (a month file that cannot be read is a month without data, a
// fragment shorter than an entry is ignored), on the equivalent plain
// ledger - the program ends normally, the terminal is given back as it was,
// and every byte the program wrote to the terminal is printable text or one
// of the renderer's own sequences.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "ledger/month_file.h"
#include "tests/support/browse_ledger.h"
#include "tests/support/build_kind.h"
#include "tests/support/environment.h"
#include "tests/support/fixtures.h"
#include "tests/support/sjis_literal.h"
#include "tests/support/startup_fixtures.h"
#include "tests/support/terminal_bytes.h"
#include "tests/support/tmux_session.h"
#include "tests/support/viewer_oracle.h"
#include "tests/support/viewer_pane.h"

namespace {

using namespace std::chrono_literals;
using terminal_bytes::first_foreign_byte;
using terminal_bytes::LineControls;
using namespace std::string_literals;

constexpr unsigned RANDOM_SEED = 20261220;
constexpr uid_t UNPRIVILEGED_ID = 65534;  // nobody
// The month of millions of entries: five million (200,000,000 bytes), one
// million in the sanitizer build.
constexpr long long MANY_ENTRIES = SANITIZER_BUILD ? 1'000'000 : 5'000'000;

std::string random_bytes(std::mt19937& random, std::size_t size) {
  std::string bytes(size, '\0');
  for (char& byte : bytes) byte = static_cast<char>(random() & 0xFF);
  return bytes;
}

// A month file of `entries` identical entries.
std::string repeated_entry(const std::string& entry, int entries) {
  std::string bytes;
  bytes.reserve(entry.size() * static_cast<std::size_t>(entries));
  for (int i = 0; i < entries; ++i) bytes += entry;
  return bytes;
}

bool on_path(const std::string& program) {
  const std::string command = "command -v " + program + " > /dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

// A file of `size` zero bytes that takes no room on the disk.
void make_sparse_file(const TempDir& dir, const std::string& name, off_t size) {
  dir.write(name, "");
  ASSERT_EQ(truncate(dir.file(name).c_str(), size), 0) << name;
}

void make_fifo(const TempDir& dir, const std::string& name) {
  dir.remove(name);
  ASSERT_EQ(mkfifo(dir.file(name).c_str(), 0644), 0) << name;
}

void make_link(const TempDir& dir, const std::string& name, const std::string& target) {
  dir.remove(name);
  ASSERT_EQ(symlink(target.c_str(), dir.file(name).c_str()), 0) << name;
}

using LedgerChange = std::function<void(const TempDir&, const BrowseLedger&)>;

struct HostileSet {
  std::string name;
  // Turns the browse ledger, written in full, into the hostile one.
  LedgerChange damage;
  // Turns it into the plain ledger the hostile one must show like; without
  // one the test host reads the hostile files themselves.
  LedgerChange equivalent;
  // The keys; every_view_steps() when empty.
  std::vector<KeyStep> steps;
  bool unprivileged = false;  // the program runs as a user that cannot read what the owner locked
  // What the rules define beyond "shows like the test host", on the test
  // host's screens (screens[i] after key i).
  std::function<void(const OracleRun&)> spot_check;
};

std::ostream& operator<<(std::ostream& out, const HostileSet& set) { return out << set.name; }

// --- the sets -----------------------------------------------------------------

HostileSet hostile_set(std::string name, LedgerChange damage, LedgerChange equivalent = nullptr) {
  HostileSet set;
  set.name = std::move(name);
  set.damage = std::move(damage);
  set.equivalent = std::move(equivalent);
  return set;
}

std::vector<HostileSet> hostile_sets() {
  std::vector<HostileSet> sets;

  sets.push_back(hostile_set(
      "RandomBytesInEveryMonth",
      [](const TempDir& d, const BrowseLedger& l) {
        std::mt19937 random(RANDOM_SEED);
        d.write(l.target.file, random_bytes(random, 4000));
        d.write(l.newest.file, random_bytes(random, 1203));
        d.write(l.previous.file, random_bytes(random, 333));
      },
      nullptr));

  sets.push_back(hostile_set(
      "RandomBytesWithValidEntries",
      [](const TempDir& d, const BrowseLedger& l) {
        // Valid entries with random notes, dates and reserved bytes.
        std::mt19937 random(RANDOM_SEED + 1);
        std::string bytes = l.target_entries;
        for (std::size_t i = 0; i < bytes.size(); ++i) {
          const std::size_t field = i % LEDGER_RECORD_BYTES;
          if (field < 4 || field >= 17) bytes[i] = static_cast<char>(random() & 0xFF);
        }
        d.write(l.target.file, bytes);
      },
      nullptr));

  sets.push_back(hostile_set(
      "EntriesCutShort",
      [](const TempDir& d, const BrowseLedger& l) {
        d.write(l.target.file, l.target_entries.substr(0, l.target_entries.size() - 17));
        d.write(l.newest.file, l.newest_entries + "0425");
        d.write(l.previous.file, l.previous_entries.substr(0, 39));
      },
      [](const TempDir& d, const BrowseLedger& l) {
        // A fragment shorter than an entry is ignored.
        d.write(l.target.file, l.target_entries.substr(0, l.target_entries.size() - 40));
        d.write(l.previous.file, "");
      }));

  const LedgerChange without_target = [](const TempDir& d, const BrowseLedger& l) { d.remove(l.target.file); };

  sets.push_back(hostile_set(
      "MonthFileIsADirectory",
      [](const TempDir& d, const BrowseLedger& l) {
        d.remove(l.target.file);
        d.make_directory(l.target.file + "/inside");
      },
      without_target));

  sets.push_back(hostile_set(
      "MonthFilesAreFifos",
      [](const TempDir& d, const BrowseLedger& l) {
        make_fifo(d, l.target.file);
        make_fifo(d, l.previous.file);
      },
      [](const TempDir& d, const BrowseLedger& l) {
        d.remove(l.target.file);
        d.remove(l.previous.file);
      }));

  sets.push_back(hostile_set(
      "MonthFilesLinkToDevicesAndNowhere",
      [](const TempDir& d, const BrowseLedger& l) {
        make_link(d, l.target.file, "/dev/zero");
        make_link(d, l.previous.file, d.file("missing/nothing"));
        // A loop, in a month the year reads but no search finds.
        const LedgerMonth later = month_from_now(1);
        make_link(d, later.file, later.file);
      },
      [](const TempDir& d, const BrowseLedger& l) {
        d.remove(l.target.file);
        d.remove(l.previous.file);
      }));

  sets.push_back(hostile_set(
      "UnreadableMonthFile",
      [](const TempDir& d, const BrowseLedger& l) { ASSERT_EQ(chmod(d.file(l.target.file).c_str(), 0), 0); },
      without_target));
  sets.back().unprivileged = true;

  sets.push_back(hostile_set(
      "MillionsOfEntries",
      [](const TempDir& d, const BrowseLedger& l) {
        // Entries of zero bytes, without using the disk.
        make_sparse_file(d, l.target.file, MANY_ENTRIES * 40);
      },
      nullptr));
  sets.back().steps = {{"C-Enter", "C-RETURN"}, {"C-Down", "C-DOWN"}, {"Escape", "ESC"}};
  sets.back().spot_check = [](const OracleRun& run) {
    // The count includes every entry beyond the 800 listed (its
    // closing parenthesis falls past the screen's edge).
    ASSERT_GE(run.screens.size(), 2u);
    const std::string count = ":(" + std::to_string(MANY_ENTRIES) + " data(s).";
    EXPECT_NE(screen_rows(run.screens[1].text)[2].find(count), std::string::npos) << run.screens[1].text;
  };

  sets.push_back(hostile_set(
      "TwentyFiveCategories",
      [](const TempDir& d, const BrowseLedger& l) {
        CategoryLines categories;
        for (int k = 1; k <= 25; ++k) {
          categories.push_back({(k == 1 ? "+C" : "-C") + std::to_string(k), "a" + std::to_string(k) + ",b"});
        }
        d.write("LEDGRIX.DAT", category_file(categories));
        std::string profile;
        for (int k = 1; k <= 25; ++k) profile += "0,";
        d.write("HIMOKSUM.PRF", profile + "\r\n");
        std::string entries = l.target_entries;
        for (int k = 1; k <= 25; ++k) entries += ledger_record(l.target.month, 2, k, 1, -100 * k);
        d.write(l.target.file, entries);
      },
      nullptr));
  sets.back().spot_check = [](const OracleRun& run) {
    // The pop-up: twenty categories fill rows 5 to 24, the
    // prompt stands alone on row 25.
    std::size_t popup = 0;
    while (popup < run.screens.size() && screen_rows(run.screens[popup].text)[24] != "復帰_<del>:") ++popup;
    ASSERT_LT(popup, run.screens.size());
    const std::vector<std::string> rows = screen_rows(run.screens[popup].text);
    for (int k = 1; k <= 20; ++k) {
      char head[8];
      std::snprintf(head, sizeof head, "%04d ", k * 100);
      EXPECT_EQ(rows[static_cast<std::size_t>(k + 3)].rfind(head, 0), 0u) << rows[static_cast<std::size_t>(k + 3)];
    }
    EXPECT_EQ(rows[24], "復帰_<del>:");
  };

  sets.push_back(hostile_set(
      "OverlongNamesAndLines",
      [](const TempDir& d, const BrowseLedger& l) {
        // 30 sub-category names of 40 bytes; a name of twenty
        // double-byte characters; a category line and two
        // sub-category lines of 100 KB.
        std::string thirty;
        for (int s = 1; s <= 30; ++s) {
          const std::string name = (s < 10 ? "sub0" : "sub") + std::to_string(s);
          thirty += (s > 1 ? "," : "") + name + std::string(35, 'x');
        }
        std::string many;
        for (int s = 1; many.size() < 100'000; ++s) many += (s > 1 ? "," : "") + std::string(18, 'n') + "9";
        std::string text = "+" + std::string(40, 'N') + "\r\n" + thirty + "\r\n" + "-" +
                           sjis("漢字漢字漢字漢字漢字漢字漢字漢字漢字漢字") + "\r\na,b\r\n" + "-" +
                           std::string(100'000, 'L') + "\r\nc\r\n" + "-" + sjis("預金") + "\r\n" + many + "\r\n" + "-" +
                           sjis("雑費") + "\r\n" + std::string(100'000, 'z') + "\r\n\r\n";
        d.write("LEDGRIX.DAT", text);
        std::string entries = l.target_entries;
        for (int s = 1; s <= 30; ++s) entries += ledger_record(l.target.month, 3, 1, s, 1000 * s);
        d.write(l.target.file, entries);
      },
      nullptr));
  sets.back().spot_check = [](const OracleRun& run) {
    // Names are cut to the ten bytes of their field, and a
    // category keeps 20 sub-categories.
    const std::vector<std::string> first = screen_rows(run.screens[0].text);
    EXPECT_EQ(first[7].substr(0, 15), "0100 NNNNNNNNNN") << first[7];
    EXPECT_EQ(first[8].substr(0, 15), "0101 sub01xxxxx") << first[8];
    const std::vector<KeyStep> steps = every_view_steps();
    std::size_t end = 0;  // after the summary's CTRL+DOWN
    for (std::size_t i = 0; i + 1 < steps.size(); ++i) {
      if (steps[i].host == "SPACE" && steps[i + 1].host == "S-DOWN") end = i + 3;
    }
    ASSERT_GT(end, 0u);
    const std::vector<std::string> last = screen_rows(run.screens[end].text);
    EXPECT_EQ(last[19].substr(0, 5), "0420 ") << run.screens[end].text;
    EXPECT_EQ(last[22].substr(0, 15), "0501 zzzzzzzzzz") << run.screens[end].text;
  };

  sets.push_back(hostile_set(
      "ControlBytesAndEscapesInNamesAndNotes",
      [](const TempDir& d, const BrowseLedger& l) {
        // Names of at most ten bytes: a title change, a reset, a
        // clear, a C1 CSI, the alternate screen, mouse reporting.
        const std::string names =
            "+\x1b]0;pwn\x07\r\n\x1b"
            "c,\x1b[2J,\x9b"
            "2J,\x1b[?1049h\r\n"
            "-\x1b[?1000h\r\n\x07\x08\x7f\x0e\x0f,\x1bP+q\x1b\\,\x1b[6n\r\n"
            "-\x9d"
            "0;x\x9c\r\n\x1b(0lqk,\x1b#8\r\n"
            "-\x1b[31m"
            "\x1b[5m\r\n\x1b[?25h,\x1b[?7h\r\n"
            "-\x1b[H\x1b[J\r\n\x90q\x9c,\x1b[3J\r\n\r\n";
        d.write("LEDGRIX.DAT", names);
        const std::string notes[] = {
            "\x1b]0;pwned\x07\x1b"
            "c\x1b[2J\x9b"
            "31m"s,
            "\x1b[?1049h\x1b[?1000h\x1b[?2004h"s,
            "\x1bP+q544e\x1b\\\x1b]52;c;eA==\x07"s,
            "\r\n\t\b\x07\x7f\x00\x1b\x1b[\x9b"s,
            "\x90\x9b\x9d\x9c\x84\x85\x8d\x8e\x8f\x9f"s,
            "\x1b[6n\x1b[c\x1b[>c\x1b[?u\x1b[21t"s,
            "\x0e\x1b(0lqqk\x0f\x1b#8\x1b"
            "7\x1b"
            "8"s,
            "\x1b[1;24r\x1b[99;99H\x1b[K\x1b[?25h"s,
        };
        std::string entries;
        for (int i = 0; i < 30; ++i) {
          std::string record = ledger_record(l.target.month, i % 28 + 1, i % 5 + 1, 1, -100 * (i + 1));
          const std::string note = notes[i % 8].substr(0, 22);
          record.replace(17, note.size(), note);
          if (i % 7 == 0) record.replace(0, 4, "\x1b[\x9b\x07");  // the date fields, shown as stored
          if (i % 9 == 0) record.replace(39, 1, "\x1b");
          entries += record;
        }
        d.write(l.target.file, entries);
      },
      nullptr));

  sets.push_back(hostile_set(
      "AmountsTooLargeForTheirColumns",
      [](const TempDir& d, const BrowseLedger& l) {
        // 5,000 entries of 999,999,999 in each of two months:
        // sums far beyond 32 bits, figures wider than any field.
        const int t = l.target.month;
        const int n = l.newest.month;
        d.write(l.target.file, repeated_entry(ledger_record(t, 1, 1, 1, 999999999), 2500) +
                                   repeated_entry(ledger_record(t, 2, 5, 1, 999999999), 1500) +
                                   repeated_entry(ledger_record(t, 3, 2, 1, -99999999), 1000));
        d.write(l.newest.file, repeated_entry(ledger_record(n, 4, 1, 2, 999999999), 5000));
        d.write(l.previous.file, repeated_entry(ledger_record(l.previous.month, 5, 4, 1, -99999999), 5000));
      },
      nullptr));
  return sets;
}

class HostileData : public ::testing::TestWithParam<HostileSet> {
 protected:
  void SetUp() override {
    if (utf8_locale_name().empty()) SKIP_FOR_MISSING_TOOL(UTF8_LOCALE_TOOL, NO_UTF8_LOCALE_MESSAGE);
  }

  TempDir data_;
};

// Where a set runs: for one the program must see as an unprivileged user
// (the test runs as root, who reads every file), a directory every user can
// reach, with a copy of the program in it - the build tree may lie below a
// directory other users cannot enter - and the program started through
// setpriv.
struct Place {
  std::unique_ptr<TempDir> reachable;
  std::vector<std::string> launcher;
  std::string executable = LEDGRIX_EXECUTABLE;
  std::string skip_reason;
};

Place place_for(const HostileSet& set) {
  Place place;
  if (!set.unprivileged || geteuid() != 0) return place;
  if (!on_path("setpriv")) {
    place.skip_reason = "running as root without setpriv: cannot run the program as a user that cannot read the file";
    return place;
  }
  place.reachable = std::make_unique<TempDir>("/tmp");
  chmod(place.reachable->path().c_str(), 0755);
  place.executable = place.reachable->file("ledgrix-summary");
  place.reachable->write("ledgrix-summary", read_text_file(LEDGRIX_EXECUTABLE));
  chmod(place.executable.c_str(), 0755);
  place.launcher = {"setpriv", "--reuid=" + std::to_string(UNPRIVILEGED_ID),
                    "--regid=" + std::to_string(UNPRIVILEGED_ID), "--clear-groups", "--"};
  return place;
}

TEST_P(HostileData, EveryViewShowsWhatTheTestHostShows) {
  const HostileSet& set = GetParam();
  RecordProperty("random_seed", static_cast<int>(RANDOM_SEED));
  const Place place = place_for(set);
  if (!place.skip_reason.empty()) GTEST_SKIP() << place.skip_reason;
  const std::vector<std::string>& launcher = place.launcher;
  const TempDir& data = place.reachable ? *place.reachable : data_;

  const BrowseLedger ledger = browse_ledger();
  const std::vector<KeyStep> steps = set.steps.empty() ? every_view_steps() : set.steps;
  std::vector<std::string> keys = host_keys_of(steps);
  keys.push_back("ESC");

  // The oracle reads the equivalent plain ledger in the same directory (the
  // savings list's search prints its paths), then the ledger turns hostile.
  write_browse_ledger(data, ledger);
  if (set.equivalent) set.equivalent(data, ledger);
  else set.damage(data, ledger);
  const OracleRun oracle = run_oracle(data.path(), {ledger.start_month}, keys);
  if (set.equivalent) {
    write_browse_ledger(data, ledger);
    set.damage(data, ledger);
  }
  ASSERT_TRUE(oracle.ended) << "the test host's run did not end; it read " << oracle.keys_read << " keys";
  ASSERT_EQ(oracle.keys_read, keys.size()) << "the steps do not fit this ledger: the program ended early";
  EXPECT_EQ(oracle.exit_status, 0);
  if (set.spot_check) set.spot_check(oracle);

  ViewerPaneOptions options;
  options.data_dir = data.path();
  options.arguments = {ledger.start_month};
  options.launcher = launcher;
  options.executable = place.executable;
  ViewerPane pane(options);
  ASSERT_TRUE(pane.ok()) << pane.error();
  ASSERT_TRUE(pane.tmux().wait_for_screen(oracle.screens[0], 30s))
      << "terminal shows:\n"
      << describe(pane.tmux().last_screen()) << "\nexpected:\n"
      << describe(oracle.screens[0]) << "\nstandard error:\n"
      << pane.standard_error();

  if (!launcher.empty()) {
    EXPECT_EQ(process_user(pane.program_pid()), static_cast<long>(UNPRIVILEGED_ID))
        << "the program runs as another user";
  }

  const std::string failure = play_steps(pane, steps, oracle, 0, 30s);
  EXPECT_EQ(failure, "");
  if (failure.empty()) {
    pane.tmux().send_keys({"Escape"});
    EXPECT_EQ(pane.exit_status(30s), 0);
    EXPECT_EQ(describe(pane.tmux().capture()), describe(oracle.screens.back()));
  } else {
    pane.tmux().send_keys({"C-c"});
    pane.exit_status(30s);
  }
  EXPECT_EQ(terminal_given_back(pane), "");
  EXPECT_EQ(pane.tmux().query("#{pane_title}"), pane.title_at_start()) << "the data changed the terminal's title";
  const std::string output = pane.terminal_output();
  EXPECT_NE(output.find("\x1b[2J"), std::string::npos) << "the capture holds no frame of the program";
  EXPECT_EQ(first_foreign_byte(output, LineControls::ALLOWED), "");
  EXPECT_EQ(pane.standard_error(), "");
}

// --- figures and their fields -----------------------------------------------------

bool is_figure(const std::string& text) {
  // -?d{1,3}(,ddd){0,2}, no leading zero unless it is 0.
  if (text.empty()) return false;
  std::size_t i = text[0] == '-' ? 1 : 0;
  const std::size_t lead_start = i;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  const std::size_t lead = i - lead_start;
  if (lead < 1 || lead > 3 || (lead > 1 && text[lead_start] == '0')) return false;
  int groups = 0;
  while (i < text.size()) {
    if (text[i] != ',' || i + 4 > text.size()) return false;
    for (std::size_t k = 1; k <= 3; ++k)
      if (text[i + k] < '0' || text[i + k] > '9') return false;
    i += 4;
    ++groups;
  }
  return groups <= 2;
}

// A figure field of a row's cells, `width` cells from column `first`: blank,
// or its width of "*", or a figure right-aligned in it with at least one
// blank cell before it when `keep_first_blank` (a 12-cell field whose left
// neighbour ends where it starts).
bool field_holds_a_figure(const std::vector<std::string>& cells, int first, int width, bool keep_first_blank) {
  std::string text;
  for (int c = first; c < first + width; ++c) {
    const std::string& cell = cells[static_cast<std::size_t>(c - 1)];
    text += cell.empty() || cell.size() > 1 ? std::string("\x01") : cell;  // nothing but ASCII belongs here
  }
  if (text.find_first_not_of(' ') == std::string::npos) return true;
  if (text.find_first_not_of('*') == std::string::npos) return true;
  const std::size_t start = text.find_first_not_of(' ');
  if (keep_first_blank && start == 0) return false;
  return is_figure(text.substr(start));
}

bool blank(const std::vector<std::string>& cells, int first, int last) {
  for (int c = first; c <= last; ++c)
    if (cells[static_cast<std::size_t>(c - 1)] != " ") return false;
  return true;
}

// The summary's layout: five 12-cell fields from column 16, each figure
// with a blank before it (the first field overlaps the name's last cell).
bool summary_field(const std::vector<std::string>& cells, int k) {
  return field_holds_a_figure(cells, 16 + 12 * k, 12, true);
}

// The pop-up's: five 11-cell fields from column 17, a blank column before
// each.
bool popup_field(const std::vector<std::string>& cells, int k) {
  const int first = 17 + 12 * k;
  return blank(cells, first - 1, first - 1) && field_holds_a_figure(cells, first, 11, false);
}

// Columns 76 to 80 right of the summary's figures: blank, or the end of
// the savings search's line, which stays until the next full repaint and
// reaches column 79 when the data directory is long, where the rows that a
// total switch redraws (up to column 75) leave it. That end is the end of
// a month file's name ("LEDGRIX.015"), then blanks.
bool right_of_the_figures(const std::vector<std::string>& cells) {
  if (blank(cells, 76, 80)) return true;
  std::string text;
  for (int c = 76; c <= 80; ++c) text += cells[static_cast<std::size_t>(c - 1)];
  while (!text.empty() && text.back() == ' ') text.pop_back();
  // Aligned with the end of "LEDGRIX." and three digits.
  const std::string name = "LEDGRIX.###";
  if (text.size() > name.size()) return false;
  const std::size_t from = name.size() - text.size();
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char expected = name[from + i];
    if (expected == '#' ? text[i] < '0' || text[i] > '9' : text[i] != expected) return false;
  }
  return true;
}

bool summary_layout(const std::vector<std::string>& cells) {
  for (int k = 0; k < 5; ++k)
    if (!summary_field(cells, k)) return false;
  return right_of_the_figures(cells);
}

// A row the pop-up took over from the summary: each column as the one or
// the other last wrote it.
bool popup_or_summary_layout(const std::vector<std::string>& cells) {
  for (int k = 0; k < 5; ++k)
    if (!summary_field(cells, k) && !popup_field(cells, k)) return false;
  return right_of_the_figures(cells);
}

// What is wrong with the figures of whichever view the screen shows; ""
// when nothing is.
std::string screen_figure_faults(const Screen& screen) {
  const std::vector<std::string> rows = screen_rows(screen.text);
  std::string faults;
  auto check = [&](int row, bool (*layout)(const std::vector<std::string>&)) {
    // The savings list's search line stays where it was printed when the
    // search found nothing; it is no figure.
    if (rows[static_cast<std::size_t>(row - 1)].find(" Read ") != std::string::npos) return;
    if (!layout(screen_row_cells(rows[static_cast<std::size_t>(row - 1)]))) {
      faults += "row " + std::to_string(row) + ": " + rows[static_cast<std::size_t>(row - 1)] + "\n";
    }
  };
  const std::string& prompt = rows[24];
  if (prompt.rfind("終了_<esc>:", 0) == 0) {  // the summary
    for (int row : {3, 4, 5}) check(row, summary_layout);
    for (int row = 7; row <= 23; ++row) check(row, summary_layout);
  } else if (prompt == "復帰_<del>:") {
    // The pop-up over the summary: its own rows, or the summary's moved
    // about, in whichever layout last wrote them.
    for (int row = 2; row <= 24; ++row) check(row, popup_or_summary_layout);
  } else if (prompt == "復帰_<cr>:") {  // the detail viewer
    check(3, [](const std::vector<std::string>& cells) {
      return field_holds_a_figure(cells, 50, 12, true) && blank(cells, 62, 62);
    });
    for (int row = 6; row <= 23; ++row) {
      check(row, [](const std::vector<std::string>& cells) {
        return field_holds_a_figure(cells, 56, 12, true) && field_holds_a_figure(cells, 68, 12, true) &&
               blank(cells, 80, 80);
      });
    }
  } else if (prompt == "復帰_<tab>:") {  // the savings list
    for (int row = 4; row <= 23; ++row) {
      check(row, [](const std::vector<std::string>& cells) {
        return blank(cells, 29, 29) && field_holds_a_figure(cells, 30, 11, false) && blank(cells, 41, 80);
      });
    }
  }
  return faults;
}

// On the test host alone (the terminal shows the same, as the test above
// checks): in every view a figure has a blank column before it and stays
// inside its field, or shows as its field's width of "*"; no stale digit
// stays beside a figure.
class HostileFigures : public HostileData {};

TEST_P(HostileFigures, FiguresStayInsideTheirFields) {
  const HostileSet& set = GetParam();
  const BrowseLedger ledger = browse_ledger();
  const std::vector<KeyStep> steps = set.steps.empty() ? every_view_steps() : set.steps;
  write_browse_ledger(data_, ledger);
  set.damage(data_, ledger);
  const OracleRun oracle = run_oracle(data_.path(), {ledger.start_month}, host_keys_of(steps));
  ASSERT_EQ(oracle.screens.size(), steps.size() + 1);
  for (std::size_t i = 0; i < oracle.screens.size(); ++i) {
    const std::string faults = screen_figure_faults(oracle.screens[i]);
    EXPECT_EQ(faults, "") << "after " << i << " keys (last " << (i > 0 ? steps[i - 1].host : "none") << "):\n"
                          << oracle.screens[i].text;
  }
}

// The sets that browse every view (not the one of millions of entries).
std::vector<HostileSet> sets_of_every_view() {
  std::vector<HostileSet> sets;
  for (const HostileSet& set : hostile_sets())
    if (set.steps.empty()) sets.push_back(set);
  return sets;
}

INSTANTIATE_TEST_SUITE_P(Sets, HostileData, ::testing::ValuesIn(hostile_sets()),
                         [](const ::testing::TestParamInfo<HostileSet>& test) { return test.param.name; });
INSTANTIATE_TEST_SUITE_P(Sets, HostileFigures, ::testing::ValuesIn(sets_of_every_view()),
                         [](const ::testing::TestParamInfo<HostileSet>& test) { return test.param.name; });

// --- files that change while the program runs ------------------------------------

struct FileChange {
  std::string name;
  LedgerChange change;
  bool read_again;  // the changed file is one the sub-views read again
};

std::ostream& operator<<(std::ostream& out, const FileChange& change) { return out << change.name; }

class ChangingFiles : public ::testing::TestWithParam<FileChange> {
 protected:
  void SetUp() override {
    if (utf8_locale_name().empty()) SKIP_FOR_MISSING_TOOL(UTF8_LOCALE_TOOL, NO_UTF8_LOCALE_MESSAGE);
  }
  TempDir data_;
};

// The summary keeps the figures it read; the detail viewer and the savings
// list read the month files again, each time they open, as they are then.
TEST_P(ChangingFiles, TheSubViewsReadTheFilesAsTheyAreWhenTheyOpen) {
  const FileChange& change = GetParam();
  const BrowseLedger ledger = browse_ledger();
  write_browse_ledger(data_, ledger);
  const OracleRun before = run_oracle(data_.path(), {ledger.start_month}, {"C-RETURN", "ESC", "TAB", "TAB", "ESC"});
  ASSERT_TRUE(before.ended);
  ASSERT_EQ(before.screens.size(), 6u);

  ViewerPaneOptions options;
  options.data_dir = data_.path();
  options.arguments = {ledger.start_month};
  ViewerPane pane(options);
  ASSERT_TRUE(pane.ok()) << pane.error();
  ASSERT_TRUE(pane.tmux().wait_for_screen(before.screens[0])) << describe(pane.tmux().last_screen());

  change.change(data_, ledger);
  OracleRun expected = before;
  if (change.read_again) {
    const OracleRun detail = run_oracle(data_.path(), {ledger.start_month}, {"C-RETURN"});
    const OracleRun savings = run_oracle(data_.path(), {ledger.start_month}, {"TAB"});
    ASSERT_EQ(detail.screens.size(), 2u);
    ASSERT_EQ(savings.screens.size(), 2u);
    expected.screens[1] = detail.screens[1];
    expected.screens[3] = savings.screens[1];
  }
  const std::vector<KeyStep> steps = {{"C-Enter", "C-RETURN"}, {"Escape", "ESC"}, {"Tab", "TAB"}, {"Tab", "TAB"}};
  EXPECT_EQ(play_steps(pane, steps, expected), "");
  pane.tmux().send_keys({"Escape"});
  EXPECT_EQ(pane.exit_status(), 0);
  EXPECT_EQ(describe(pane.tmux().capture()), describe(before.screens.back()));
  EXPECT_EQ(terminal_given_back(pane), "");
  EXPECT_EQ(first_foreign_byte(pane.terminal_output(), LineControls::ALLOWED), "");
  EXPECT_EQ(pane.standard_error(), "");
}

std::vector<FileChange> file_changes() {
  return {
      {"MonthVanishes", [](const TempDir& d, const BrowseLedger& l) { d.remove(l.target.file); }, true},
      {"MonthGrows",
       [](const TempDir& d, const BrowseLedger& l) {
         std::string more;
         for (int i = 0; i < 40; ++i) more += ledger_record(l.target.month, 28, 4, i % 2 + 1, -1000 - i, sjis("追加"));
         d.write(l.target.file, l.target_entries + more);
       },
       true},
      {"MonthTurnsIntoAFifo", [](const TempDir& d, const BrowseLedger& l) { make_fifo(d, l.target.file); }, true},
      {"MonthTurnsIntoADirectory",
       [](const TempDir& d, const BrowseLedger& l) {
         d.remove(l.target.file);
         d.make_directory(l.target.file);
       },
       true},
      // Read once at start-up, never again.
      {"CategoryFileAndProfileVanish",
       [](const TempDir& d, const BrowseLedger&) {
         d.remove("LEDGRIX.DAT");
         d.remove("HIMOKSUM.PRF");
       },
       false},
  };
}

INSTANTIATE_TEST_SUITE_P(Changes, ChangingFiles, ::testing::ValuesIn(file_changes()),
                         [](const ::testing::TestParamInfo<FileChange>& test) { return test.param.name; });

// --- a month file of several gigabytes ----------------------------------------------

constexpr off_t SEVERAL_GIGABYTES = 8LL << 30;

struct LongRead {
  std::string name;
  // The keys that start the read, none for the read of the first year at
  // start-up; the month file that grows before they are sent.
  std::vector<std::string> keys;
  bool previous_year;
};

std::ostream& operator<<(std::ostream& out, const LongRead& read) { return out << read.name; }

class LongReads : public ::testing::TestWithParam<LongRead> {
 protected:
  void SetUp() override {
    if (utf8_locale_name().empty()) SKIP_FOR_MISSING_TOOL(UTF8_LOCALE_TOOL, NO_UTF8_LOCALE_MESSAGE);
  }
  TempDir data_;
};

using LongReadsOfOneView = LongReads;

// Ctrl+C ends the program within a fraction of a second from any read, with
// the terminal given back and the status of an interrupt.
TEST_P(LongReads, CtrlCEndsTheProgramWhileAMonthOfSeveralGigabytesIsRead) {
  const LongRead& read = GetParam();
  const BrowseLedger ledger = browse_ledger();
  write_browse_ledger(data_, ledger);
  const std::string& huge = read.previous_year ? ledger.previous.file : ledger.target.file;
  if (read.keys.empty()) make_sparse_file(data_, huge, SEVERAL_GIGABYTES);

  ViewerPaneOptions options;
  options.data_dir = data_.path();
  options.arguments = {ledger.start_month};
  ViewerPane pane(options);
  ASSERT_TRUE(pane.ok()) << pane.error();
  ASSERT_GT(pane.program_pid(), 0);
  if (read.keys.empty()) {
    // Full-screen mode is on (the cursor hidden) before the year is read.
    ASSERT_TRUE(wait_until([&] { return pane.tmux().query("#{cursor_flag}") == "0"; }, 10s));
  } else {
    ASSERT_TRUE(pane.tmux().wait_for_text("こもれびやの家計簿.集計")) << describe(pane.tmux().last_screen());
    make_sparse_file(data_, huge, SEVERAL_GIGABYTES);
    pane.tmux().send_keys(read.keys);
    ASSERT_TRUE(pane.wait_input_read());
  }
  // Well into the file of several gigabytes.
  ASSERT_TRUE(wait_for_reading(pane.program_pid(), 64ll << 20)) << "the read did not begin";
  ASSERT_TRUE(pane.ended() == false) << "the read ended before the test could interrupt it";
  const auto sent = std::chrono::steady_clock::now();
  pane.tmux().send_keys({"C-c"});
  const int status = pane.exit_status(60s);
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - sent);
  EXPECT_EQ(status, 130);
  // Far less than the read of the whole file would take, with room for a
  // loaded machine.
  EXPECT_LE(took, scaled_limit(2s)) << "Ctrl+C took " << took.count() << " ms to end the program";
  EXPECT_EQ(terminal_given_back(pane), "");
  EXPECT_EQ(first_foreign_byte(pane.terminal_output(), LineControls::ALLOWED), "");
}

// The list of every entry of a month reads no further than its last row:
// the entries past it, only counted, are counted from the file's size, up
// to the limit of a month file, without a read of several gigabytes.
TEST_F(LongReadsOfOneView, EveryEntryOfAHugeMonthIsCountedWithoutReadingIt) {
  const BrowseLedger ledger = browse_ledger();
  write_browse_ledger(data_, ledger);
  ViewerPaneOptions options;
  options.data_dir = data_.path();
  options.arguments = {ledger.start_month};
  ViewerPane pane(options);
  ASSERT_TRUE(pane.ok()) << pane.error();
  ASSERT_TRUE(pane.tmux().wait_for_text("こもれびやの家計簿.集計")) << describe(pane.tmux().last_screen());
  make_sparse_file(data_, ledger.target.file, SEVERAL_GIGABYTES);
  const long long before = viewer_bytes_read(pane.program_pid());
  if (before < 0) GTEST_SKIP() << "no /proc here to count the bytes read";
  pane.tmux().send_keys({"C-Enter"});
  const std::string count = ":(" + std::to_string(MONTH_FILE_MAX_RECORDS) + " data(s).";
  ASSERT_TRUE(pane.tmux().wait_for_text(count, 30s)) << describe(pane.tmux().last_screen());
  EXPECT_LT(viewer_bytes_read(pane.program_pid()) - before, 1ll << 20);
}

INSTANTIATE_TEST_SUITE_P(Reads, LongReads,
                         // The detail viewer of a category sifts the whole month; the
                         // list of every entry reads no further than its last row.
                         ::testing::Values(LongRead{"TheFirstYear", {}, false},
                                           LongRead{"TheDetailViewer", {"Down", "Enter"}, false},
                                           LongRead{"TheSavingsSearch", {"Tab"}, false},
                                           LongRead{"TheYearBefore", {"PageUp"}, true}),
                         [](const ::testing::TestParamInfo<LongRead>& test) { return test.param.name; });

}  // namespace

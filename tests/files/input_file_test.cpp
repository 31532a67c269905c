// Opening the host ledger's files by their Shift-JIS, DOS-style names, and
// reading them: only regular files, case-insensitive names, buffered reads.
#include "files/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "files/encoding.h"
#include "host/test/test_host.h"
#include "tests/support/environment.h"
#include "tests/support/fixtures.h"
#include "tests/support/sjis_literal.h"

namespace {

// The whole content of the named file, or "<closed>" when it does not open.
std::string content_of(const std::string& cp932_name) {
  InputFile file;
  if (!file.open(cp932_name.c_str())) return "<closed>";
  std::string bytes;
  for (int byte; (byte = file.get_byte()) != INPUT_END;) bytes += static_cast<char>(byte);
  EXPECT_FALSE(file.failed());
  return bytes;
}

TEST(InputFileOpen, DosNamesThroughADriveVariable) {
  TempDir dir;
  dir.make_directory("dos/KAKEI");
  dir.write("dos/KAKEI/LEDGRIX.DAT", "categories");
  ScopedVariable drive("LEDGRIX_DRIVE_C", dir.file("dos").c_str());
  EXPECT_EQ(content_of("C:\\KAKEI\\LEDGRIX.DAT"), "categories");
  EXPECT_EQ(content_of("c:\\KAKEI\\LEDGRIX.DAT"), "categories");
  EXPECT_EQ(content_of("C:/KAKEI/LEDGRIX.DAT"), "categories");
  EXPECT_EQ(content_of("C:KAKEI\\LEDGRIX.DAT"), "categories");
  {
    ScopedVariable other("LEDGRIX_DRIVE_D", nullptr);
    EXPECT_EQ(content_of("D:\\KAKEI\\LEDGRIX.DAT"), "<closed>");
  }
  // A backslash in an absolute name of this machine is a separator as well.
  EXPECT_EQ(content_of(dir.path() + "\\dos\\KAKEI\\LEDGRIX.DAT"), "categories");
}

TEST(InputFileOpen, ShiftJisNamesWithBackslashTrailBytes) {
  TempDir dir;
  // "表" and "ソ" end in 0x5C; on disk the names are in the locale's UTF-8.
  dir.make_directory("表/ソフト");
  dir.write("表/ソフト/LEDGRIX.DAT", "found");
  EXPECT_EQ(content_of(dir.path() + "/" + sjis("表") + "\\" + sjis("ソフト") + "\\LEDGRIX.DAT"), "found");
  ScopedVariable drive("LEDGRIX_DRIVE_X", dir.path().c_str());
  EXPECT_EQ(content_of("X:\\" + sjis("表") + "\\" + sjis("ソフト") + "\\LEDGRIX.DAT"), "found");
}

TEST(InputFileOpen, NamesMatchIgnoringTheCaseOfAsciiLetters) {
  TempDir dir;
  dir.make_directory("Kakei");
  dir.write("Kakei/ledgrix.dat", "lower");
  dir.write("Kakei/Ledgrix.048", "mixed");
  dir.write("Kakei/" + std::string("家計.prf"), "kanji");
  dir.write("Kakei/ア.txt", "a-kana");
  EXPECT_EQ(content_of(dir.path() + "/KAKEI/LEDGRIX.DAT"), "lower");
  EXPECT_EQ(content_of(dir.path() + "/kakei/LEDGRIX.048"), "mixed");
  EXPECT_EQ(content_of(dir.path() + "/KAKEI/" + sjis("家計") + ".PRF"), "kanji");
  // "ヂ" differs from "ア" only in a trail byte that reads as "a" against "A".
  EXPECT_EQ(content_of(dir.path() + "/KAKEI/" + sjis("ヂ") + ".TXT"), "<closed>");
  EXPECT_EQ(content_of(dir.path() + "/KAKEI/LEDGRIX.038"), "<closed>");
}

TEST(InputFileOpen, TwoMatchesAreAsGoodAsNone) {
  TempDir dir;
  dir.write("ledgrix.dat", "one");
  dir.write("Ledgrix.dat", "two");
  EXPECT_EQ(content_of(dir.path() + "/LEDGRIX.DAT"), "<closed>");
  // The name as written wins over its case-insensitive relatives.
  EXPECT_EQ(content_of(dir.path() + "/ledgrix.dat"), "one");
  dir.write("LEDGRIX.DAT", "exact");
  EXPECT_EQ(content_of(dir.path() + "/LEDGRIX.DAT"), "exact");

  dir.make_directory("data");
  dir.make_directory("DATA");
  dir.write("data/LEDGRIX.048", "lower directory");
  EXPECT_EQ(content_of(dir.path() + "/Data/LEDGRIX.048"), "<closed>");
  EXPECT_EQ(content_of(dir.path() + "/data/LEDGRIX.048"), "lower directory");
}

// Sets the directory's modification time back an hour, so that a listing
// read now is one the matching may keep.
void settle_directory(const std::string& path) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  const timespec times[2] = {now, {now.tv_sec - 3600, now.tv_nsec}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

TEST(InputFileOpen, ChangesToADirectoryAreSeenThoughItsListingIsKept) {
  TempDir dir;
  dir.write("ledgrix.048", "april");
  settle_directory(dir.path());
  EXPECT_EQ(content_of(dir.path() + "/LEDGRIX.048"), "april");
  EXPECT_EQ(content_of(dir.path() + "/LEDGRIX.058"), "<closed>");

  // The host ledger adds a month while the viewer runs.
  dir.write("Ledgrix.058", "may");
  EXPECT_EQ(content_of(dir.path() + "/LEDGRIX.058"), "may");

  // A second name of other case makes the match ambiguous; renaming the
  // first away makes it single again. Each change is seen at once, also
  // after the directory's time is set back to what it was.
  settle_directory(dir.path());
  EXPECT_EQ(content_of(dir.path() + "/LEDGRIX.058"), "may");
  dir.write("LEDGRIX.058x", "");  // a name that matches nothing asked for
  dir.write("ledgrix.058", "may again");
  settle_directory(dir.path());
  EXPECT_EQ(content_of(dir.path() + "/LEDGRIX.058"), "<closed>");
  ASSERT_EQ(std::rename(dir.file("Ledgrix.058").c_str(), dir.file("old.058").c_str()), 0);
  settle_directory(dir.path());
  EXPECT_EQ(content_of(dir.path() + "/LEDGRIX.058"), "may again");
  dir.remove("ledgrix.048");
  EXPECT_EQ(content_of(dir.path() + "/LEDGRIX.048"), "<closed>");
}

// A crowded directory: among thousands of other names (many of one length
// and shape, so that lookups walk long probe chains) a name is still found
// in any case, a pair of the same name in two cases is still ambiguous, and
// a name that differs only past what a short comparison would look at is
// no match.
TEST(InputFileOpen, AmongThousandsOfOtherNamesEveryMatchIsSeen) {
  TempDir dir;
  for (int i = 0; i < 3000; ++i) dir.write("ledgrix." + std::to_string(1000 + i), "");
  dir.write("ledgrix.048", "april");
  dir.write("Ledgrix.058", "may");
  dir.write("ledgrix.058", "may too");
  dir.write("Ledgrix.0480", "longer");
  dir.write(std::string("ア.048"), "kana");
  settle_directory(dir.path());
  for (int round = 0; round < 2; ++round) {  // read, then kept
    EXPECT_EQ(content_of(dir.path() + "/LEDGRIX.048"), "april");
    EXPECT_EQ(content_of(dir.path() + "/LEDGRIX.058"), "<closed>");
    EXPECT_EQ(content_of(dir.path() + "/LEDGRIX.068"), "<closed>");
    EXPECT_EQ(content_of(dir.path() + "/LEDGRIX.2999"), "");
    EXPECT_EQ(content_of(dir.path() + "/lEDGRIX.04800"), "<closed>");
    EXPECT_EQ(content_of(dir.path() + "/" + sjis("ア") + ".048"), "kana");
    EXPECT_EQ(content_of(dir.path() + "/" + sjis("ヂ") + ".048"), "<closed>");
  }
}

TEST(InputFileOpen, OnlyRegularFilesOpen) {
  TempDir dir;
  dir.make_directory("LEDGRIX.048");
  ASSERT_EQ(mkfifo(dir.file("LEDGRIX.058").c_str(), 0600), 0);
  ASSERT_EQ(mkfifo(dir.file("ledgrix.068").c_str(), 0600), 0);
  auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(content_of(dir.file("LEDGRIX.048")), "<closed>");
  // A FIFO without a writer would block an ordinary open for ever.
  EXPECT_EQ(content_of(dir.file("LEDGRIX.058")), "<closed>");
  EXPECT_EQ(content_of(dir.file("LEDGRIX.068")), "<closed>");
  EXPECT_EQ(content_of("/dev/null"), "<closed>");
  EXPECT_EQ(content_of(dir.path()), "<closed>");
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));

  // Nothing is created by trying, and a read-only file opens.
  EXPECT_EQ(content_of(dir.file("LEDGRIX.078")), "<closed>");
  EXPECT_NE(access(dir.file("LEDGRIX.078").c_str(), F_OK), 0);
  dir.write("LEDGRIX.088", "kept");
  ASSERT_EQ(chmod(dir.file("LEDGRIX.088").c_str(), 0444), 0);
  EXPECT_EQ(content_of(dir.file("LEDGRIX.088")), "kept");
}

TEST(FileModificationMonth, TheMonthOfWhatOpenWouldOpen) {
  // Found as open() finds a file, without regard to case where the name as
  // written is missing; nothing but a regular file counts, and a FIFO is
  // never opened (it would wait for a writer).
  TempDir dir;
  dir.write("LEDGRIX.016", "x");
  dir.write("ledgrix.026", "x");
  dir.make_directory("LEDGRIX.036");
  ASSERT_EQ(mkfifo(dir.file("LEDGRIX.046").c_str(), 0600), 0);
  ASSERT_TRUE(dir.last_changed_in("LEDGRIX.016", 2019, 3));
  ASSERT_TRUE(dir.last_changed_in("ledgrix.026", 2024, 11));
  struct Case {
    const char* name;
    bool found;
    HostDate month;
  };
  const Case cases[] = {
      {"LEDGRIX.016", true, {119, 3}}, {"LEDGRIX.026", true, {124, 11}}, {"LEDGRIX.036", false, {}},
      {"LEDGRIX.046", false, {}},      {"LEDGRIX.056", false, {}},
  };
  for (const Case& c : cases) {
    HostDate month{};
    EXPECT_EQ(file_modification_month(dir.file(c.name).c_str(), month), c.found) << c.name;
    if (!c.found) continue;
    EXPECT_EQ(month.year_since_1900, c.month.year_since_1900) << c.name;
    EXPECT_EQ(month.month, c.month.month) << c.name;
  }
}

TEST(InputFileRead, BytesAndBlocksAcrossTheBuffer) {
  TempDir dir;
  std::string bytes;
  // Two and a half buffers, so that blocks straddle both refills.
  for (std::size_t i = 0; i < INPUT_BUFFER_BYTES * 5 / 2; ++i) bytes += static_cast<char>((i * 7 + i / 256) & 0xFF);
  dir.write("big", bytes);

  // Mixed single bytes and blocks, with blocks that straddle the buffer:
  // blocks through the buffer, blocks read straight into place once the
  // buffer is spent, and the whole file in one read.
  for (const std::size_t block_bytes : {std::size_t{1000}, std::size_t{5000}, bytes.size() + 1}) {
    SCOPED_TRACE(std::to_string(block_bytes) + "-byte blocks");
    InputFile file;
    ASSERT_TRUE(file.open(dir.file("big").c_str()));
    std::string back;
    std::vector<char> block(block_bytes);
    for (int round = 0; back.size() < bytes.size(); ++round) {
      if (round % 3 == 0) {
        int byte = file.get_byte();
        ASSERT_NE(byte, INPUT_END);
        back += static_cast<char>(byte);
      } else {
        std::size_t got = file.read(block.data(), block.size());
        back.append(block.data(), got);
        if (got < block.size()) break;
      }
    }
    EXPECT_EQ(back, bytes);
    EXPECT_EQ(file.get_byte(), INPUT_END);
    char rest[8];
    EXPECT_EQ(file.read(rest, sizeof rest), 0u);
    EXPECT_FALSE(file.failed());
  }

  InputFile file;

  // Nothing buffered from a closed file is read afterwards.
  ASSERT_TRUE(file.open(dir.file("big").c_str()));
  EXPECT_EQ(file.get_byte(), static_cast<unsigned char>(bytes[0]));
  file.close();
  EXPECT_FALSE(file.is_open());
  EXPECT_EQ(file.get_byte(), INPUT_END);
}

TEST(InputFileRead, BlocksInPlaceAcrossRefills) {
  // Blocks that never end where a buffer ends, shorter than the gap before
  // the place a read fills (a ledger entry) and longer (their start then
  // moves to the front); the fragment after the last whole block is never
  // handed out.
  TempDir dir;
  std::string bytes;
  for (std::size_t i = 0; i < INPUT_BUFFER_BYTES * 3 + 20; ++i) bytes += static_cast<char>((i * 13 + i / 999) & 0xFF);
  dir.write("blocks", bytes);

  for (const std::size_t block_bytes : {std::size_t{37}, INPUT_READ_ALIGNMENT + 1, std::size_t{4001}}) {
    for (bool in_runs : {false, true}) {
      SCOPED_TRACE(std::to_string(block_bytes) + (in_runs ? "-byte blocks in runs" : "-byte blocks one by one"));
      InputFile file;
      ASSERT_TRUE(file.open(dir.file("blocks").c_str()));
      std::string back;
      for (;;) {
        std::size_t count = 1;
        const unsigned char* block = in_runs ? file.next_blocks(block_bytes, count) : file.next_block(block_bytes);
        if (block == nullptr) break;
        ASSERT_GE(count, 1u);
        back.append(reinterpret_cast<const char*>(block), count * block_bytes);
      }
      EXPECT_EQ(back, bytes.substr(0, bytes.size() / block_bytes * block_bytes));
      EXPECT_FALSE(file.failed());
      EXPECT_EQ(file.next_block(block_bytes), nullptr);  // and stays at the end
    }
  }

  // A block larger than the buffer is never handed out, not even in part.
  InputFile file;
  ASSERT_TRUE(file.open(dir.file("blocks").c_str()));
  EXPECT_EQ(file.next_block(INPUT_BLOCK_MAX + 1), nullptr);
}

TEST(InputFileRead, TheHostIsAskedBeforeEveryBuffer) {
  // So that Ctrl+C can stop a read of a huge file: at least one look per
  // 64 KiB read through the buffer, and per part read straight into place.
  TempDir dir;
  const std::size_t size = 3 * INPUT_DIRECT_PART;
  dir.write("big", std::string(size, 'x'));
  {
    InputFile file;
    ASSERT_TRUE(file.open(dir.file("big").c_str()));
    const long before = test_poll_count();
    std::size_t total = 0;
    char block[40];
    while (file.read(block, sizeof block) == sizeof block) total += sizeof block;
    EXPECT_EQ(total, size / sizeof block * sizeof block);
    EXPECT_GE(test_poll_count() - before, static_cast<long>(size / 65536));
  }
  InputFile file;
  ASSERT_TRUE(file.open(dir.file("big").c_str()));
  const long before = test_poll_count();
  std::vector<char> whole(size);
  EXPECT_EQ(file.read(whole.data(), whole.size()), size);
  EXPECT_GE(test_poll_count() - before, static_cast<long>(size / INPUT_DIRECT_PART));
}

TEST(InputFileRead, TheEndIsTheSizeItHadWhenOpened) {
  // A short read that reaches the size the file had when it opened is the
  // end, with no read after it; one before it, or of a file that says it
  // is empty, is not.
  TempDir dir;
  struct Case {
    const char* what;
    std::size_t size_at_open;
    long size_when_read;  // by appending or truncating after the open
    long reads;           // the looks at the host, one before each read
  };
  const Case cases[] = {
      {"a small file", 1000, 1000, 1},
      {"an empty file", 0, 0, 1},
      {"a file that grew after it opened", 1000, 3000, 1},
      {"a file cut short after it opened", 1000, 300, 2},
      {"a file of one buffer exactly", INPUT_BUFFER_BYTES, INPUT_BUFFER_BYTES, 2},
      {"a file of a buffer and a bit", INPUT_BUFFER_BYTES + 7, INPUT_BUFFER_BYTES + 7, 2},
  };
  for (const Case& c : cases) {
    std::string bytes;
    for (std::size_t i = 0; i < c.size_at_open; ++i) bytes += static_cast<char>('a' + i % 26);
    dir.write("month", bytes);
    InputFile file;
    ASSERT_TRUE(file.open(dir.file("month").c_str())) << c.what;
    const auto when_read = static_cast<std::size_t>(c.size_when_read);
    if (when_read > bytes.size()) {
      for (std::size_t i = bytes.size(); i < when_read; ++i) bytes += static_cast<char>('A' + i % 26);
      dir.write("month", bytes);
    } else {
      bytes.resize(when_read);
      ASSERT_EQ(truncate(dir.file("month").c_str(), c.size_when_read), 0);
    }
    const long before = test_poll_count();
    std::string back;
    for (int byte; (byte = file.get_byte()) != INPUT_END;) back += static_cast<char>(byte);
    EXPECT_EQ(back, bytes) << c.what;
    EXPECT_FALSE(file.failed()) << c.what;
    EXPECT_EQ(test_poll_count() - before, c.reads) << c.what;
  }
}

TEST(InputFileRead, AReadErrorIsNotTheEnd) {
  // Linux's /proc/self/mem is a regular file whose first bytes (address 0)
  // cannot be read.
  InputFile file;
  if (!file.open("/proc/self/mem")) GTEST_SKIP() << "no /proc/self/mem here";
  EXPECT_EQ(file.get_byte(), INPUT_END);
  EXPECT_TRUE(file.failed());
}

}  // namespace

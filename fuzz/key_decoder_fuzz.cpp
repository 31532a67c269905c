// Any bytes as terminal input, fed to the key decoder in parts, with the
// pause after some parts that makes the host time out an unfinished
// sequence, and with the type-ahead flush after others:
// - how the bytes arrive does not matter: each part fed whole gives the
//   same events as the part fed byte by byte;
// - every event is a key the program knows, with SHIFT and CTRL only;
// - a pause leaves nothing behind: from there on the decoder gives what a
//   fresh decoder gives for the same bytes, and after the last pause three
//   plain keys decode as exactly those keys (no earlier byte can eat them);
// - a flush leaves no key waiting.
//
// Input: parts of a control byte and up to 31 bytes. Control bits 0..4 the
// part's length, bit 5 a pause after it, bit 6 a flush after it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "base/scan_codes.h"
#include "fuzz/fuzz_check.h"
#include "tty/key_decoder.h"

namespace {

constexpr uint8_t LENGTH_BITS = 0x1F;
constexpr uint8_t PAUSE_BIT = 0x20;
constexpr uint8_t FLUSH_BIT = 0x40;

bool known_scan(uint8_t scan) {
  switch (scan) {
    case SCAN_ESC:
    case SCAN_TAB:
    case SCAN_RETURN:
    case SCAN_SPACE:
    case SCAN_ROLL_UP:
    case SCAN_ROLL_DOWN:
    case SCAN_DEL:
    case SCAN_UP:
    case SCAN_LEFT:
    case SCAN_RIGHT:
    case SCAN_DOWN:
    case SCAN_F1:
    case SCAN_QUESTION_MARK:
    case SCAN_F2:
    case SCAN_BACKSPACE:
    case SCAN_TEXT:
      return true;
    default:
      return false;
  }
}

bool same(const DecodedEvent& a, const DecodedEvent& b) {
  if (a.kind != b.kind) return false;
  if (a.kind != DECODED_KEY) return true;
  if (a.key.scan != b.key.scan || a.key.shift != b.key.shift || a.char_length != b.char_length) return false;
  for (int i = 0; i < a.char_length; ++i) {
    if (a.char_bytes[i] != b.char_bytes[i]) return false;
  }
  return true;
}

// The events of one part: at most a full queue and the two that bypass it.
struct Events {
  DecodedEvent list[KEY_QUEUE_CAPACITY + 2];
  int count;
};

// Everything waiting, checked one by one.
Events drain(KeyDecoder& decoder) {
  Events events{};
  DecodedEvent event{};
  while (key_decoder_next(decoder, event)) {
    FUZZ_CHECK(event.kind == DECODED_KEY || event.kind == DECODED_INTERRUPT || event.kind == DECODED_SUSPEND);
    if (event.kind == DECODED_KEY) {
      FUZZ_CHECK(known_scan(event.key.scan));
      FUZZ_CHECK((event.key.shift & ~(SHIFT_BIT | CTRL_BIT)) == 0);
      // A typed character comes whole with its bytes, every other key without.
      FUZZ_CHECK(event.key.scan == SCAN_TEXT ? event.char_length >= 1 && event.char_length <= TEXT_CHARACTER_MAX
                                             : event.char_length == 0);
    }
    FUZZ_CHECK(events.count < KEY_QUEUE_CAPACITY + 2);
    events.list[events.count++] = event;
  }
  FUZZ_CHECK(decoder.queue_count == 0);
  return events;
}

void expect_same(const Events& a, const Events& b) {
  FUZZ_CHECK(a.count == b.count);
  for (int i = 0; i < a.count; ++i) FUZZ_CHECK(same(a.list[i], b.list[i]));
}

// What the host does after a part: the pause times out an unfinished
// sequence; the flush drops what waits.
void after_part(KeyDecoder& decoder, uint8_t control) {
  if ((control & PAUSE_BIT) != 0) {
    if (key_decoder_incomplete(decoder)) key_decoder_timeout(decoder);
    FUZZ_CHECK(!key_decoder_incomplete(decoder));
  }
  if ((control & FLUSH_BIT) != 0) {
    // Only Ctrl+C and Ctrl+Z outlive a flush.
    key_decoder_drop_keys(decoder);
    FUZZ_CHECK(decoder.queue_count == 0);
  }
}

KeyDecoder whole;
KeyDecoder bytewise;
KeyDecoder fresh;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  key_decoder_reset(whole);
  key_decoder_reset(bytewise);
  bool fresh_running = false;
  std::size_t at = 0;
  // The first byte chooses the code set's form of the typed characters.
  if (size > 0) {
    const auto form = static_cast<TextForm>(data[at++] % 4);
    key_decoder_set_text_form(whole, form);
    key_decoder_set_text_form(bytewise, form);
    key_decoder_set_text_form(fresh, form);
  }
  while (at < size) {
    const uint8_t control = data[at++];
    std::size_t length = control & LENGTH_BITS;
    if (length > size - at) length = size - at;
    const uint8_t* part = data + at;
    at += length;

    key_decoder_feed(whole, part, length);
    for (std::size_t i = 0; i < length; ++i) key_decoder_feed(bytewise, part + i, 1);
    if (fresh_running) key_decoder_feed(fresh, part, length);
    FUZZ_CHECK(whole.queue_count <= KEY_QUEUE_CAPACITY);
    FUZZ_CHECK(key_decoder_incomplete(whole) == key_decoder_incomplete(bytewise));

    after_part(whole, control);
    after_part(bytewise, control);
    if (fresh_running) after_part(fresh, control);
    const Events events = drain(whole);
    expect_same(events, drain(bytewise));
    if (fresh_running) expect_same(events, drain(fresh));

    if ((control & PAUSE_BIT) != 0) {
      key_decoder_reset(fresh);
      fresh_running = true;
    }
  }

  // After a pause, three plain keys are exactly those keys.
  if (key_decoder_incomplete(whole)) key_decoder_timeout(whole);
  drain(whole);
  static const uint8_t keys[] = {0x1B, '[', 'B', '\r', 0x1B, '[', '3', ';', '6', '~'};
  key_decoder_feed(whole, keys, sizeof keys);
  const Events last = drain(whole);
  FUZZ_CHECK(last.count == 3);
  const KeyEvent& down = last.list[0].key;
  const KeyEvent& enter = last.list[1].key;
  const KeyEvent& del = last.list[2].key;
  FUZZ_CHECK(last.list[0].kind == DECODED_KEY && down.scan == SCAN_DOWN && down.shift == 0);
  FUZZ_CHECK(last.list[1].kind == DECODED_KEY && enter.scan == SCAN_RETURN && enter.shift == 0);
  FUZZ_CHECK(last.list[2].kind == DECODED_KEY && del.scan == SCAN_DEL && del.shift == (SHIFT_BIT | CTRL_BIT));
  return 0;
}

// Turns the bytes a terminal sends for key presses into the keys of the
// original keyboard: a scan code and the SHIFT / CTRL state held with it.
// Terminals disagree on how they report modified keys (xterm, rxvt, the
// kitty protocol, xterm's modifyOtherKeys, the Linux console), so every form
// they use for the keys the program knows is understood here, and anything
// else is consumed whole and dropped, so that the tail of an unknown
// sequence can never be read as keys of its own.
//
// Mouse reports are consumed whole and dropped too, in every form (X10 and
// its UTF-8 form, SGR, urxvt), although the program never asks for them. The
// terminal's answer to the kitty keyboard protocol question is never a key:
// it tells the decoder that Escape will arrive as "CSI 27 u", so that a lone
// Escape byte is the start of a key, whose rest may come late.
//
// The decoder does no I/O and keeps no clock: the host feeds it whatever
// bytes arrive, pulls events, and says when no byte has arrived for
// key_decoder_wait_ms() while a sequence was incomplete.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/host.h"

// An Escape byte with nothing after it for this long is the ESC key, and an
// unfinished sequence is abandoned.
inline constexpr int KEY_ESCAPE_TIMEOUT_MS = 50;
// Once the terminal has confirmed the kitty keyboard protocol its Escape key
// is "CSI 27 u" and no key is a prefix of another: a lone Escape byte, or any
// unfinished sequence, is a key that a slow link split, and its rest is
// waited for this long.
inline constexpr int KEY_SPLIT_SEQUENCE_TIMEOUT_MS = 1000;

enum DecodedKind : uint8_t {
  DECODED_KEY,        // `key` holds a key the program knows
  DECODED_INTERRUPT,  // Ctrl+C: the host ends the program
  DECODED_SUSPEND,    // Ctrl+Z: the host suspends the program
};

struct DecodedEvent {
  DecodedKind kind;
  KeyEvent key;
};

// Keys beyond this many waiting are dropped, as a full type-ahead buffer
// drops keys; Ctrl+C and Ctrl+Z are never lost to a full queue.
inline constexpr int KEY_QUEUE_CAPACITY = 64;

// Longest sequence whose parameters are kept; longer ones are still consumed
// to their end, then dropped.
inline constexpr int KEY_SEQUENCE_MAX = 32;

enum DecoderState : uint8_t {
  DECODER_GROUND,
  DECODER_ESCAPE,       // after ESC
  DECODER_CSI,          // after ESC [
  DECODER_SS3,          // after ESC O
  DECODER_CSI_BRACKET,  // after ESC [ [ (Linux console function keys)
  DECODER_MOUSE,        // after ESC [ M: the three values of an X10 mouse report
};

// Values of an X10 mouse report: button, column, row.
inline constexpr uint8_t MOUSE_REPORT_VALUES = 3;

struct KeyDecoder {
  DecoderState state = DECODER_GROUND;
  // Parameter and intermediate bytes of the sequence being read.
  uint8_t sequence[KEY_SEQUENCE_MAX] = {};
  int sequence_length = 0;
  bool sequence_overflow = false;
  // The key that the sequence being read will give is dropped (it was
  // typed ahead of a flush).
  bool discard_current = false;
  // An Escape came before the Escape that started the sequence being read:
  // Alt for Enter and Delete, the ESC key before anything else.
  bool escape_prefix = false;
  // Mouse report values still to come, and whether the byte before was the
  // first of a two-byte UTF-8 value (mode 1005).
  uint8_t mouse_values_left = 0;
  bool mouse_utf8_lead = false;
  // The terminal answered the kitty keyboard protocol question.
  bool kitty_confirmed = false;

  DecodedEvent queue[KEY_QUEUE_CAPACITY] = {};
  int queue_head = 0;
  int queue_count = 0;
  bool interrupt_pending = false;
  bool suspend_pending = false;
};

void key_decoder_reset(KeyDecoder& decoder);

// Bytes in the order the terminal sent them; a sequence may be split over
// any number of calls.
void key_decoder_feed(KeyDecoder& decoder, const uint8_t* bytes, std::size_t length);

// True while the bytes fed so far end inside a sequence (a lone ESC
// included): the host waits at most key_decoder_wait_ms for more, then
// calls key_decoder_timeout.
bool key_decoder_incomplete(const KeyDecoder& decoder);

// How long the host waits for the rest of an incomplete sequence: -1 when
// nothing is incomplete, KEY_SPLIT_SEQUENCE_TIMEOUT_MS once the terminal has
// confirmed the kitty protocol, KEY_ESCAPE_TIMEOUT_MS otherwise.
int key_decoder_wait_ms(const KeyDecoder& decoder);

// No byte came for key_decoder_wait_ms: a lone ESC is the ESC key, any other
// unfinished sequence is abandoned.
void key_decoder_timeout(KeyDecoder& decoder);

// The next event, oldest first, except that a pending Ctrl+C, then a pending
// Ctrl+Z, comes before any key. False when there is none.
bool key_decoder_next(KeyDecoder& decoder, DecodedEvent& event);

// A pending Ctrl+C, then a pending Ctrl+Z, leaving every key queued (for a
// look at the keyboard in the middle of a long read). False when neither is
// pending.
bool key_decoder_next_control(KeyDecoder& decoder, DecodedEvent& event);

// Drops every key waiting. A sequence still arriving is read to its end and
// dropped as well; Ctrl+C and Ctrl+Z stay pending, since the user meant them
// whatever was typed ahead.
void key_decoder_drop_keys(KeyDecoder& decoder);

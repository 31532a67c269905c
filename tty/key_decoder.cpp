// Key decoding: a small state machine over the bytes of the terminal's
// input. Sequences follow the ECMA-48 shape (ESC [ parameters intermediates
// final, ESC O final), with the few exceptions real terminals need: rxvt ends
// its shifted keys with '$', the Linux console sends its function keys as
// ESC [ [ letter, and an X10 mouse report is ESC [ M and three raw values.
#include "tty/key_decoder.h"

#include <string>
#include <string_view>

#include "base/scan_codes.h"

namespace {

constexpr uint8_t ESC = 0x1B;
constexpr uint8_t BYTE_NUL = 0x00;
constexpr uint8_t BYTE_CTRL_C = 0x03;
constexpr uint8_t BYTE_BACKSPACE = 0x08;
constexpr uint8_t BYTE_TAB = 0x09;
constexpr uint8_t BYTE_LINE_FEED = 0x0A;
constexpr uint8_t BYTE_RETURN = 0x0D;
constexpr uint8_t BYTE_CTRL_Z = 0x1A;
constexpr uint8_t BYTE_SPACE = 0x20;
constexpr uint8_t BYTE_QUESTION_MARK = 0x3F;
constexpr uint8_t BYTE_DELETE = 0x7F;

// Code points that the kitty protocol and modifyOtherKeys report.
constexpr unsigned CODE_TAB = 9;
constexpr unsigned CODE_RETURN = 13;
constexpr unsigned CODE_ESCAPE = 27;
constexpr unsigned CODE_SPACE = 32;
constexpr unsigned CODE_QUESTION_MARK = 63;
constexpr unsigned CODE_LETTER_C = 'c';
constexpr unsigned CODE_LETTER_J = 'j';
constexpr unsigned CODE_LETTER_Z = 'z';

// "CSI n ~" key numbers.
constexpr unsigned TILDE_HOME = 1;
constexpr unsigned TILDE_END = 4;
constexpr unsigned TILDE_RXVT_HOME = 7;
constexpr unsigned TILDE_RXVT_END = 8;
constexpr unsigned TILDE_DELETE = 3;
constexpr unsigned TILDE_PAGE_UP = 5;
constexpr unsigned TILDE_PAGE_DOWN = 6;
constexpr unsigned TILDE_F1 = 11;  // VT220 and rxvt
constexpr unsigned TILDE_MODIFY_OTHER_KEYS = 27;
constexpr unsigned TILDE_F2 = 12;

// The kitty protocol's event type for a key release (only sent when asked
// for, but a release is never a key press).
constexpr unsigned KITTY_RELEASE = 3;

// xterm's modifier parameter is 1 + a bit set: 1 shift, 2 alt, 4 ctrl and
// higher bits the program has no use for.
constexpr unsigned MODIFIER_SHIFT = 0x01;
constexpr unsigned MODIFIER_ALT = 0x02;
constexpr unsigned MODIFIER_CTRL = 0x04;

// A mouse report value of mode 1005 beyond 95 is two bytes of UTF-8.
constexpr uint8_t UTF8_TWO_BYTE_LEAD_FIRST = 0xC2;
constexpr uint8_t UTF8_TWO_BYTE_LEAD_LAST = 0xDF;
constexpr uint8_t UTF8_CONTINUATION_FIRST = 0x80;
constexpr uint8_t UTF8_CONTINUATION_LAST = 0xBF;

constexpr int MAX_PARAMETERS = 4;
constexpr unsigned PARAMETER_LIMIT = 0xFFFFF;  // larger values saturate; no key has one

struct Parameters {
  unsigned value[MAX_PARAMETERS];      // first sub-parameter of each; 0 when empty
  unsigned sub_value[MAX_PARAMETERS];  // second sub-parameter (kitty's event type)
  int count;
  bool private_marker;  // '<', '=', '>' or '?' first: a report, not a key
  bool intermediate;    // bytes 0x20..0x2F: nothing a key sends
};

Parameters parse_parameters(const KeyDecoder& decoder) {
  Parameters p{};
  int sub = 0;
  bool any = false;
  for (int i = 0; i < decoder.sequence_length; ++i) {
    uint8_t byte = decoder.sequence[i];
    if (byte >= '0' && byte <= '9') {
      if (p.count < MAX_PARAMETERS) {
        unsigned& slot = sub == 0 ? p.value[p.count] : p.sub_value[p.count];
        if (sub <= 1) slot = slot > PARAMETER_LIMIT / 10 ? PARAMETER_LIMIT : slot * 10 + (byte - '0');
      }
      any = true;
    } else if (byte == ';') {
      ++p.count;
      sub = 0;
      any = true;
    } else if (byte == ':') {
      ++sub;
      any = true;
    } else if (byte >= 0x3C && byte <= 0x3F) {
      if (i == 0) p.private_marker = true;
      else p.intermediate = true;  // misplaced: not a form any terminal sends for a key
    } else {
      p.intermediate = true;
    }
  }
  if (any) ++p.count;
  return p;
}

uint8_t shift_state_of(unsigned modifier_parameter) {
  if (modifier_parameter == 0) return 0;
  unsigned bits = modifier_parameter - 1;
  uint8_t state = 0;
  if (bits & MODIFIER_SHIFT) state |= SHIFT_BIT;
  if (bits & MODIFIER_CTRL) state |= CTRL_BIT;
  return state;
}

bool has_alt(unsigned modifier_parameter) {
  return modifier_parameter != 0 && ((modifier_parameter - 1) & MODIFIER_ALT) != 0;
}

// Alt stands in for modifiers that some terminals cannot report: Alt+Enter
// is SHIFT+RETURN (urxvt and VTE send no Shift with Enter), Alt+Delete is
// SHIFT+CTRL+DEL (kitty takes Shift+Ctrl+Delete for itself). Alt with any
// other key is no modifier of the program.
uint8_t with_alt(uint8_t scan, uint8_t shift) {
  if (scan == SCAN_RETURN) return static_cast<uint8_t>(shift | SHIFT_BIT);
  if (scan == SCAN_DEL) return static_cast<uint8_t>(shift | SHIFT_BIT | CTRL_BIT);
  return shift;
}

void push(KeyDecoder& decoder, DecodedEvent event) {
  if (event.kind == DECODED_INTERRUPT) {
    decoder.interrupt_pending = true;
    return;
  }
  if (event.kind == DECODED_SUSPEND) {
    decoder.suspend_pending = true;
    return;
  }
  if (decoder.discard_current) return;
  if (decoder.queue_count == KEY_QUEUE_CAPACITY) {
    // A paste fills the queue with typed characters, and the rest of it is
    // dropped; a key after it (Backspace, Enter, ESC) takes the place of
    // the last character queued, so that a paste never swallows the key
    // that edits or ends the text.
    DecodedEvent& last = decoder.queue[(decoder.queue_head + decoder.queue_count - 1) % KEY_QUEUE_CAPACITY];
    if (event.key.scan != SCAN_TEXT && last.key.scan == SCAN_TEXT) last = event;
    return;
  }
  decoder.queue[(decoder.queue_head + decoder.queue_count) % KEY_QUEUE_CAPACITY] = event;
  ++decoder.queue_count;
}

// An Escape held back to see what follows it turns out to be the ESC key.
void settle_escape_prefix(KeyDecoder& decoder) {
  if (!decoder.escape_prefix) return;
  decoder.escape_prefix = false;
  push(decoder, DecodedEvent{DECODED_KEY, KeyEvent{SCAN_ESC, 0}});
}

void push_key(KeyDecoder& decoder, uint8_t scan, uint8_t shift) {
  if (decoder.escape_prefix && (scan == SCAN_RETURN || scan == SCAN_DEL)) {
    decoder.escape_prefix = false;  // Alt, sent as an Escape before the key
    shift = with_alt(scan, shift);
  }
  settle_escape_prefix(decoder);
  push(decoder, DecodedEvent{DECODED_KEY, KeyEvent{scan, shift}});
}

void push_control(KeyDecoder& decoder, DecodedKind kind) {
  settle_escape_prefix(decoder);
  push(decoder, DecodedEvent{kind, {}});
}

// A key reported by its code point (kitty "CSI code;mods u", modifyOtherKeys
// "CSI 27;mods;code ~"): the plain key or control byte it stands for.
void push_code_point(KeyDecoder& decoder, unsigned code, unsigned modifiers) {
  const uint8_t shift = shift_state_of(modifiers);
  if (code >= 'A' && code <= 'Z') code += 'a' - 'A';  // modifyOtherKeys reports Ctrl+Shift+C as 'C'
  switch (code) {
    case CODE_RETURN:
      push_key(decoder, SCAN_RETURN, has_alt(modifiers) ? with_alt(SCAN_RETURN, shift) : shift);
      return;
    case CODE_TAB:
      push_key(decoder, SCAN_TAB, shift);
      return;
    case CODE_ESCAPE:
      push_key(decoder, SCAN_ESC, shift);
      return;
    case CODE_SPACE:
      push_key(decoder, SCAN_SPACE, shift);
      return;
    case CODE_QUESTION_MARK:
      push_key(decoder, SCAN_QUESTION_MARK, shift);
      return;
    default:
      break;
  }
  if ((shift & CTRL_BIT) == 0) return;
  if (code == CODE_LETTER_C) push_control(decoder, DECODED_INTERRUPT);
  else if (code == CODE_LETTER_Z) push_control(decoder, DECODED_SUSPEND);
  else if (code == CODE_LETTER_J) push_key(decoder, SCAN_RETURN, shift);  // Ctrl+J is a line feed
}

bool cursor_scan(uint8_t final, uint8_t& scan) {
  switch (final | 0x20) {  // upper and lower case alike
    case 'a':
      scan = SCAN_UP;
      return true;
    case 'b':
      scan = SCAN_DOWN;
      return true;
    case 'c':
      scan = SCAN_RIGHT;
      return true;
    case 'd':
      scan = SCAN_LEFT;
      return true;
    default:
      return false;
  }
}

// Home and End are the top and the bottom: CTRL+UP and CTRL+DOWN, whatever
// modifier the terminal reports with them.
void push_home(KeyDecoder& decoder) { push_key(decoder, SCAN_UP, CTRL_BIT); }
void push_end(KeyDecoder& decoder) { push_key(decoder, SCAN_DOWN, CTRL_BIT); }

// F1 with whatever modifiers: the help window takes none.
void push_f1(KeyDecoder& decoder, unsigned modifiers) { push_key(decoder, SCAN_F1, shift_state_of(modifiers)); }

void dispatch_csi(KeyDecoder& decoder, uint8_t final) {
  const Parameters p = parse_parameters(decoder);
  if (p.private_marker && decoder.sequence[0] == '?' && final == 'u' && !p.intermediate) {
    decoder.kitty_confirmed = true;  // "CSI ? flags u": the answer, no key
    return;
  }
  if (p.private_marker || p.intermediate) return;
  uint8_t scan = 0;
  if (final == 'H') {
    push_home(decoder);
  } else if (final == 'F') {
    push_end(decoder);
  } else if (final >= 'A' && final <= 'D' && cursor_scan(final, scan)) {
    push_key(decoder, scan, shift_state_of(p.value[1]));
  } else if (final >= 'a' && final <= 'd' && cursor_scan(final, scan)) {
    push_key(decoder, scan, SHIFT_BIT);  // rxvt: Shift+cursor
  } else if (final == 'P' && p.value[0] <= 1) {
    // F1 in xterm's form with modifiers ("CSI 1;5P") and kitty's ("CSI P",
    // "CSI 1;1:1P"); a release is no key press.
    if (p.count >= 2 && p.sub_value[1] == KITTY_RELEASE) return;
    push_f1(decoder, p.value[1]);
  } else if (final == 'Z') {
    push_key(decoder, SCAN_TAB, SHIFT_BIT | shift_state_of(p.value[1]));  // back tab
  } else if (final == 'Q' && p.value[0] <= 1) {
    // F2 in xterm's form with modifiers ("CSI 1;2Q") and kitty's ("CSI Q").
    if (p.count >= 2 && p.sub_value[1] == KITTY_RELEASE) return;
    push_key(decoder, SCAN_F2, shift_state_of(p.value[1]));
  } else if (final == 'u') {
    if (p.count >= 2 && p.sub_value[1] == KITTY_RELEASE) return;
    push_code_point(decoder, p.value[0], p.value[1]);
  } else if (final == '~' || final == '^' || final == '$' || final == '@') {
    uint8_t shift = 0;
    switch (final) {
      case '~':
        shift = shift_state_of(p.value[1]);
        break;
      case '^':
        shift = CTRL_BIT;
        break;  // rxvt
      case '$':
        shift = SHIFT_BIT;
        break;
      case '@':
        shift = SHIFT_BIT | CTRL_BIT;
        break;
      default:
        break;
    }
    switch (p.value[0]) {
      case TILDE_HOME:
      case TILDE_RXVT_HOME:
        push_home(decoder);
        break;
      case TILDE_END:
      case TILDE_RXVT_END:
        push_end(decoder);
        break;
      case TILDE_DELETE:
        push_key(decoder, SCAN_DEL, final == '~' && has_alt(p.value[1]) ? with_alt(SCAN_DEL, shift) : shift);
        break;
      case TILDE_PAGE_UP:
        push_key(decoder, SCAN_ROLL_DOWN, shift);
        break;
      case TILDE_PAGE_DOWN:
        push_key(decoder, SCAN_ROLL_UP, shift);
        break;
      case TILDE_F1:
        if (p.count >= 2 && p.sub_value[1] == KITTY_RELEASE) break;
        push_key(decoder, SCAN_F1, shift);
        break;
      case TILDE_F2:
        if (p.count >= 2 && p.sub_value[1] == KITTY_RELEASE) break;
        push_key(decoder, SCAN_F2, shift);
        break;
      case TILDE_MODIFY_OTHER_KEYS:
        if (final == '~' && p.count == 3) push_code_point(decoder, p.value[2], p.value[1]);
        break;
      default:
        break;
    }
  }
}

void dispatch_ss3(KeyDecoder& decoder, uint8_t final) {
  const Parameters p = parse_parameters(decoder);
  if (p.private_marker || p.intermediate) return;
  // Old terminals put the modifier alone: ESC O 5 A.
  const unsigned modifiers = p.count >= 2 ? p.value[1] : p.value[0];
  uint8_t scan = 0;
  if (final == 'H') {
    push_home(decoder);
  } else if (final == 'F') {
    push_end(decoder);
  } else if (final >= 'A' && final <= 'D' && cursor_scan(final, scan)) {
    push_key(decoder, scan, shift_state_of(modifiers));
  } else if (final >= 'a' && final <= 'd' && cursor_scan(final, scan)) {
    push_key(decoder, scan, CTRL_BIT);  // rxvt: Ctrl+cursor
  } else if (final == 'M') {
    push_key(decoder, SCAN_RETURN, shift_state_of(modifiers));  // keypad Enter in application mode
  } else if (final == 'P') {
    push_f1(decoder, modifiers);
  } else if (final == 'Q') {
    push_key(decoder, SCAN_F2, shift_state_of(modifiers));
  }
}

void end_sequence(KeyDecoder& decoder) {
  settle_escape_prefix(decoder);
  decoder.state = DECODER_GROUND;
  decoder.sequence_length = 0;
  decoder.sequence_overflow = false;
  decoder.discard_current = false;
  decoder.char_length = 0;
  decoder.char_bytes_left = 0;
}

// How many bytes follow `lead` in a character of the code set: 0 for a
// character of one byte, -1 for a byte that begins none.
int bytes_after_lead(TextForm form, uint8_t lead) {
  switch (form) {
    case TEXT_UTF8:
      if (lead < 0x80) return 0;
      if (lead >= 0xC2 && lead <= 0xDF) return 1;
      if (lead >= 0xE0 && lead <= 0xEF) return 2;
      if (lead >= 0xF0 && lead <= 0xF4) return 3;
      return -1;
    case TEXT_SHIFT_JIS:
      if ((lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC)) return 1;
      return lead >= 0x80 && lead <= 0xA0 ? -1 : 0;
    case TEXT_EUC_JP:
      if (lead == 0x8F) return 2;
      if (lead == 0x8E || (lead >= 0xA1 && lead <= 0xFE)) return 1;
      return lead < 0x80 ? 0 : -1;
    case TEXT_SINGLE_BYTE:
      return 0;
  }
  return -1;
}

// Whether `byte` may follow the bytes of the character read so far.
bool continues_character(TextForm form, uint8_t byte) {
  switch (form) {
    case TEXT_UTF8:
      return byte >= 0x80 && byte <= 0xBF;
    case TEXT_SHIFT_JIS:
      return byte >= 0x40 && byte <= 0xFC && byte != 0x7F;
    case TEXT_EUC_JP:
      return byte >= 0xA1 && byte <= 0xFE;
    case TEXT_SINGLE_BYTE:
      return false;
  }
  return false;
}

void push_character(KeyDecoder& decoder) {
  DecodedEvent event{DECODED_KEY, KeyEvent{SCAN_TEXT, 0}};
  event.char_length = decoder.char_length;
  for (int i = 0; i < decoder.char_length; ++i) event.char_bytes[i] = decoder.char_bytes[i];
  settle_escape_prefix(decoder);
  push(decoder, event);
  decoder.char_length = 0;
  decoder.char_bytes_left = 0;
}

// The first byte of a typed character: one byte is the whole character,
// a lead byte waits for the rest.
void start_character(KeyDecoder& decoder, uint8_t byte) {
  const int after = bytes_after_lead(decoder.text_form, byte);
  if (after < 0) return;  // no character begins so: dropped
  decoder.char_bytes[0] = byte;
  decoder.char_length = 1;
  decoder.char_bytes_left = static_cast<uint8_t>(after);
  if (after == 0) {
    push_character(decoder);
  } else {
    decoder.state = DECODER_TEXT;
  }
}

void ground_byte(KeyDecoder& decoder, uint8_t byte) {
  switch (byte) {
    case ESC:
      decoder.state = DECODER_ESCAPE;
      break;
    case BYTE_RETURN:
      push_key(decoder, SCAN_RETURN, 0);
      break;
    case BYTE_LINE_FEED:
      push_key(decoder, SCAN_RETURN, CTRL_BIT);
      break;  // Ctrl+J, or Ctrl+Enter
    case BYTE_TAB:
      push_key(decoder, SCAN_TAB, 0);
      break;
    case BYTE_SPACE:
      push_key(decoder, SCAN_SPACE, 0);
      break;
    case BYTE_NUL:
      push_key(decoder, SCAN_SPACE, CTRL_BIT);
      break;  // Ctrl+Space
    case BYTE_QUESTION_MARK:
      push_key(decoder, SCAN_QUESTION_MARK, 0);
      break;
    case BYTE_CTRL_C:
      push_control(decoder, DECODED_INTERRUPT);
      break;
    case BYTE_CTRL_Z:
      push_control(decoder, DECODED_SUSPEND);
      break;
    // 0x7F is Backspace on every terminal in the table, 0x08 on a few.
    case BYTE_DELETE:
    case BYTE_BACKSPACE:
      push_key(decoder, SCAN_BACKSPACE, 0);
      break;
    default:
      // Other control bytes are keys the program lacks; everything else is
      // a typed character (a paste arrives as the same bytes).
      if (byte > BYTE_SPACE) start_character(decoder, byte);
      break;
  }
}

void collect(KeyDecoder& decoder, uint8_t byte) {
  if (decoder.sequence_length < KEY_SEQUENCE_MAX) decoder.sequence[decoder.sequence_length++] = byte;
  else decoder.sequence_overflow = true;
}

void start_mouse_report(KeyDecoder& decoder) {
  decoder.state = DECODER_MOUSE;
  decoder.mouse_values_left = MOUSE_REPORT_VALUES;
  decoder.mouse_utf8_lead = false;
}

void end_mouse_value(KeyDecoder& decoder) {
  if (--decoder.mouse_values_left == 0) end_sequence(decoder);
}

void feed_byte(KeyDecoder& decoder, uint8_t byte);

// Mode 1000 sends each value as one byte (32 + value, any byte up to 255);
// mode 1005 sends a value beyond 95 as two bytes of UTF-8. A UTF-8 lead byte
// followed by a continuation byte is taken as one value; the program never
// asks for either mode, so it only has to find the report's end.
void mouse_byte(KeyDecoder& decoder, uint8_t byte) {
  if (decoder.mouse_utf8_lead) {
    decoder.mouse_utf8_lead = false;
    const bool continuation = byte >= UTF8_CONTINUATION_FIRST && byte <= UTF8_CONTINUATION_LAST;
    end_mouse_value(decoder);
    if (continuation) return;
    // The lead was a one-byte value after all: this byte is the next one,
    // or the first after the report.
    if (decoder.state != DECODER_MOUSE) {
      feed_byte(decoder, byte);
      return;
    }
  }
  if (byte >= UTF8_TWO_BYTE_LEAD_FIRST && byte <= UTF8_TWO_BYTE_LEAD_LAST) decoder.mouse_utf8_lead = true;
  else end_mouse_value(decoder);
}

void feed_byte(KeyDecoder& decoder, uint8_t byte) {
  switch (decoder.state) {
    case DECODER_GROUND:
      ground_byte(decoder, byte);
      return;

    case DECODER_ESCAPE:
      if (byte == '[') {
        decoder.state = DECODER_CSI;
      } else if (byte == 'O') {
        decoder.state = DECODER_SS3;
      } else if (byte == ESC) {
        // The first Escape is the ESC key unless this one is Alt for a key
        // that gives Alt a meaning; which, the bytes after it tell.
        settle_escape_prefix(decoder);
        decoder.escape_prefix = true;
      } else if (byte == BYTE_RETURN) {
        settle_escape_prefix(decoder);  // only the Escape just before Enter is Alt
        push_key(decoder, SCAN_RETURN, with_alt(SCAN_RETURN, 0));
        end_sequence(decoder);
      } else if (byte == BYTE_CTRL_C || byte == BYTE_CTRL_Z) {
        end_sequence(decoder);  // Alt+Ctrl+C is Ctrl+C: it must never be lost
        ground_byte(decoder, byte);
      } else {
        end_sequence(decoder);  // Alt + a key: not a key of the program
      }
      return;

    case DECODER_CSI:
    case DECODER_SS3:
      if (byte < 0x20 || byte >= 0x80) {
        // A key's report never holds these: the sequence was cut short.
        end_sequence(decoder);
        ground_byte(decoder, byte);
      } else if (byte == BYTE_DELETE) {
        // ignored inside a sequence
      } else if (decoder.state == DECODER_CSI && byte == '[' && decoder.sequence_length == 0) {
        decoder.state = DECODER_CSI_BRACKET;
      } else if (decoder.state == DECODER_CSI && byte == 'M' && decoder.sequence_length == 0) {
        start_mouse_report(decoder);
      } else if (byte >= 0x40 || (decoder.state == DECODER_CSI && byte == '$')) {
        if (!decoder.sequence_overflow) {
          if (decoder.state == DECODER_CSI) dispatch_csi(decoder, byte);
          else dispatch_ss3(decoder, byte);
        }
        end_sequence(decoder);
      } else {
        collect(decoder, byte);
      }
      return;

    case DECODER_MOUSE:
      mouse_byte(decoder, byte);
      return;

    case DECODER_TEXT:
      if (!continues_character(decoder.text_form, byte)) {
        // A character cut short is dropped; the byte starts afresh.
        end_sequence(decoder);
        ground_byte(decoder, byte);
        return;
      }
      decoder.char_bytes[decoder.char_length++] = byte;
      if (--decoder.char_bytes_left == 0) {
        push_character(decoder);
        end_sequence(decoder);
      }
      return;

    case DECODER_CSI_BRACKET:
      // ESC [ [ A .. E: F1..F5 on the Linux console; F1 and F2 are keys here.
      if (byte == 'A') push_f1(decoder, 0);
      if (byte == 'B') push_key(decoder, SCAN_F2, 0);
      end_sequence(decoder);
      if (byte < 0x20) ground_byte(decoder, byte);
      return;
  }
}

}  // namespace

void key_decoder_reset(KeyDecoder& decoder) {
  const TextForm form = decoder.text_form;
  decoder = KeyDecoder{};
  decoder.text_form = form;
}

void key_decoder_set_text_form(KeyDecoder& decoder, TextForm form) { decoder.text_form = form; }

TextForm text_form_of_codeset(const char* codeset) {
  std::string_view name = codeset == nullptr ? std::string_view() : std::string_view(codeset);
  // Compared without case and without '-' and '_', as code set names vary.
  std::string folded;
  for (const char c : name) {
    if (c == '-' || c == '_') continue;
    folded.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
  }
  if (folded == "UTF8") return TEXT_UTF8;
  if (folded == "SHIFTJIS" || folded == "SJIS" || folded == "CP932" || folded == "WINDOWS31J" || folded == "MSKANJI") {
    return TEXT_SHIFT_JIS;
  }
  if (folded == "EUCJP" || folded == "EUCJPMS" || folded == "EUCJISX0213" || folded == "UJIS") return TEXT_EUC_JP;
  return TEXT_SINGLE_BYTE;
}

void key_decoder_feed(KeyDecoder& decoder, const uint8_t* bytes, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i) feed_byte(decoder, bytes[i]);
}

bool key_decoder_incomplete(const KeyDecoder& decoder) { return decoder.state != DECODER_GROUND; }

int key_decoder_wait_ms(const KeyDecoder& decoder) {
  if (decoder.state == DECODER_GROUND) return -1;
  if (decoder.kitty_confirmed) return KEY_SPLIT_SEQUENCE_TIMEOUT_MS;
  return KEY_ESCAPE_TIMEOUT_MS;
}

void key_decoder_timeout(KeyDecoder& decoder) {
  if (decoder.state == DECODER_ESCAPE) {
    settle_escape_prefix(decoder);
    push_key(decoder, SCAN_ESC, 0);
  }
  end_sequence(decoder);
}

bool key_decoder_next_control(KeyDecoder& decoder, DecodedEvent& event) {
  if (decoder.interrupt_pending) {
    decoder.interrupt_pending = false;
    event = DecodedEvent{DECODED_INTERRUPT, {}};
    return true;
  }
  if (decoder.suspend_pending) {
    decoder.suspend_pending = false;
    event = DecodedEvent{DECODED_SUSPEND, {}};
    return true;
  }
  return false;
}

bool key_decoder_next(KeyDecoder& decoder, DecodedEvent& event) {
  if (key_decoder_next_control(decoder, event)) return true;
  if (decoder.queue_count == 0) return false;
  event = decoder.queue[decoder.queue_head];
  decoder.queue_head = (decoder.queue_head + 1) % KEY_QUEUE_CAPACITY;
  --decoder.queue_count;
  return true;
}

void key_decoder_drop_keys(KeyDecoder& decoder) {
  decoder.queue_head = 0;
  decoder.queue_count = 0;
  if (decoder.state != DECODER_GROUND) decoder.discard_current = true;
}

"""The fewest bytes a change of the terminal's screen can be sent in.

A small model of the terminal the viewer draws on (80 x 25, auto-wrap off,
back colour erase) reads what the program sent; for each change it then
works out the least a renderer could have sent under the host's rules:
the changed cells' text, every colour change with the explicit black
background, the shortest cursor moves by escape sequences (the saved
cursor among them), an
explicit position after each character of ambiguous width, erasing, and
moving blocks of rows where the terminal does that itself (in a scroll
region, by deleting or inserting lines).
"""
import unicodedata

ROWS, COLUMNS = 25, 80
UNKNOWN = None
BLANK = ("blank",)  # what a blank cell needs: any colour without reverse
SYNC_BYTES = 16     # CSI ? 2026 h and l around a frame of 256 bytes or more
SYNC_MIN = 256


def digits(n):
    return len(str(n))


def width_of(ch):
    # The grid's width: every character beyond ASCII is double-byte in
    # Shift-JIS but the half-width katakana.
    return 1 if ord(ch) < 0x80 or 0xFF61 <= ord(ch) <= 0xFF9F else 2


def ambiguous(ch):
    return width_of(ch) == 2 and unicodedata.east_asian_width(ch) not in ("W", "F")


class Terminal:
    def __init__(self):
        self.clear()
        self.saved = None
        self.style = UNKNOWN
        self.top, self.bottom = 1, ROWS

    def clear(self):
        self.grid = [[(" ", (7, False)) for _ in range(COLUMNS)] for _ in range(ROWS)]
        self.row, self.column = 1, 1

    def blank_row(self):
        fg = self.style[0] if self.style else 7
        return [(" ", (fg, False)) for _ in range(COLUMNS)]

    def scroll(self, top, bottom, count):  # count > 0: up
        for _ in range(abs(count)):
            if count > 0:
                del self.grid[top - 1]
                self.grid.insert(bottom - 1, self.blank_row())
            else:
                del self.grid[bottom - 1]
                self.grid.insert(top - 1, self.blank_row())

    def sgr(self, params):
        fg, rev = self.style if self.style else (7, False)
        for p in (params.split(";") if params else ["0"]):
            p = int(p or 0)
            if p == 0:
                fg, rev = 7, False
            elif 30 <= p <= 37:
                fg = p - 30
            elif p == 7:
                rev = True
            elif p == 27:
                rev = False
            elif p in (1, 4, 22, 24, 39, 40, 49):
                pass
            else:
                raise ValueError("SGR %d" % p)
        self.style = (fg, rev)

    def put(self, ch):
        w = width_of(ch)
        r, c = self.row, self.column
        line = self.grid[r - 1]
        for at in (c, c + w - 1):  # a half of a double-byte character left over is blank
            if at <= COLUMNS and line[at - 1][0] == "" and at > 1:
                line[at - 2] = (" ", line[at - 2][1])
            if at < COLUMNS and width_of(line[at - 1][0] or " ") == 2:
                line[at] = (" ", line[at][1])
        line[c - 1] = (ch, self.style or (7, False))
        if w == 2 and c < COLUMNS:
            line[c] = ("", self.style or (7, False))
        self.column = min(COLUMNS, c + w)

    def feed(self, data):
        text = data.decode("utf-8")
        i = 0
        while i < len(text):
            ch = text[i]
            if ch == "\x1b":
                nxt = text[i + 1]
                if nxt == "[":
                    j = i + 2
                    while not ("\x40" <= text[j] <= "\x7e"):
                        j += 1
                    self.csi(text[i + 2:j], text[j])
                    i = j + 1
                    continue
                if nxt == "7":
                    self.saved = (self.row, self.column, self.style)
                elif nxt == "8":
                    if self.saved:
                        self.row, self.column, self.style = self.saved
                elif nxt == "D":
                    self.line_feed()
                elif nxt == "M":
                    if self.row == self.top:
                        self.scroll(self.top, self.bottom, -1)
                    elif self.row > 1:
                        self.row -= 1
                else:
                    raise ValueError("ESC %r" % nxt)
                i += 2
                continue
            if ch == "\r":
                self.column = 1
            elif ch == "\n":
                self.line_feed()
            elif ch == "\b":
                self.column = max(1, self.column - 1)
            elif ch >= " ":
                self.put(ch)
            i += 1

    def line_feed(self):
        if self.row == self.bottom:
            self.scroll(self.top, self.bottom, 1)
        elif self.row < ROWS:
            self.row += 1

    def csi(self, params, final):
        if params[:1] in ("?", ">", "<", "="):
            return  # modes and keyboard protocols
        args = [int(p) if p else 0 for p in params.split(";")] if params else []
        n = (args[0] if args else 0) or 1
        if final in "Hf":
            self.row = min(ROWS, (args[0] if args else 0) or 1)
            self.column = min(COLUMNS, (args[1] if len(args) > 1 else 0) or 1)
        elif final == "A":
            self.row = max(1, self.row - n)
        elif final == "B":
            self.row = min(ROWS, self.row + n)
        elif final == "C":
            self.column = min(COLUMNS, self.column + n)
        elif final == "D":
            self.column = max(1, self.column - n)
        elif final == "G":
            self.column = min(COLUMNS, n)
        elif final == "d":
            self.row = min(ROWS, n)
        elif final == "m":
            self.sgr(params)
        elif final == "J":
            mode = args[0] if args else 0
            rows = range(1, ROWS + 1) if mode == 2 else range(self.row + 1, ROWS + 1)
            for r in rows:
                self.grid[r - 1] = self.blank_row()
            if mode == 0:
                self.erase(self.row, self.column, COLUMNS)
        elif final == "K":
            mode = args[0] if args else 0
            self.erase(self.row, 1 if mode else self.column, self.column if mode == 1 else COLUMNS)
        elif final == "X":
            self.erase(self.row, self.column, min(COLUMNS, self.column + n - 1))
        elif final == "r":
            self.top = args[0] if args and args[0] else 1
            self.bottom = args[1] if len(args) > 1 and args[1] else ROWS
            self.row, self.column = 1, 1
        elif final in "LM":
            if self.top <= self.row <= self.bottom:
                self.scroll(self.row, self.bottom, -n if final == "L" else n)
        elif final == "S":
            self.scroll(self.top, self.bottom, n)
        elif final == "T":
            self.scroll(self.top, self.bottom, -n)
        else:
            raise ValueError("CSI %r%s" % (params, final))

    def erase(self, row, first, last):
        blank = self.blank_row()
        for c in range(first, last + 1):
            self.grid[row - 1][c - 1] = blank[c - 1]


def look(cell):
    """What a cell shows: a blank looks the same in any colour without reverse."""
    ch, (fg, rev) = cell
    if ch == " " and not rev:
        return (" ",)
    return (ch, fg, rev)


def need_of(cell):
    ch, style = cell
    return BLANK if ch == " " and not style[1] else style


def sgr_cost(have, need):
    if need == BLANK:
        if have is UNKNOWN:
            return 10, (7, False)
        return (0, have) if not have[1] else (5, (have[0], False))
    if have == need:
        return 0, need
    if have is UNKNOWN:
        return 10 + (2 if need[1] else 0), need
    colour = have[0] != need[0]
    reverse = have[1] != need[1]
    cost = 3 + (2 if colour else 0) + ((1 if need[1] else 2) if reverse else 0) + (1 if colour and reverse else 0)
    return cost, need


def step(n):
    return 3 + (digits(n) if n > 1 else 0)


def move_cost(frm, to):
    """Bytes of the shortest move from frm (row, column, column known) to to,
    by escape sequences only: the renderer sends no control bytes, whose
    meaning (a line feed's) would hang on the line discipline's settings."""
    r0, c0, known = frm
    r, c = to
    if (r0, c0) == (r, c) and known:
        return 0
    cup = 3 + (digits(r) if (r, c) != (1, 1) else 0) + (1 + digits(c) if c != 1 else 0)
    if r == r0:
        vertical = 0
    else:
        n = abs(r - r0)
        vertical = min(2 if n == 1 else 99, step(n), 3 + (digits(r) if r > 1 else 0))  # IND/RI, CUD/CUU, VPA
    horizontal = 0 if (known and c == c0) else min(
        3 + (digits(c) if c > 1 else 0),         # CHA
        step(abs(c - c0)) if known else 99)      # CUF, CUB
    return min(cup, vertical + horizontal)


def units_of(line):
    """The glyphs of a row: (column, width, cell)."""
    out = []
    c = 1
    while c <= COLUMNS:
        ch = line[c - 1][0]
        w = 2 if ch and width_of(ch) == 2 and c < COLUMNS else 1
        out.append((c, w, (ch or " ", line[c - 1][1])))
        c += w
    return out


def changed_glyphs(shown, wanted):
    """The glyphs of `wanted` that differ from `shown`, in screen order."""
    changed = []
    for r in range(1, ROWS + 1):
        for c, w, cell in units_of(wanted[r - 1]):
            if any(look(shown[r - 1][x - 1]) != look(wanted[r - 1][x - 1]) for x in range(c, c + w)):
                changed.append((r, c, w, cell))
    return changed


def rewrite_cost(wanted_line, c0, c, have):
    """Bytes of writing again the unchanged single-width cells c0..c-1 of a
    row, and the colours they leave in force; None where one is wide."""
    cost, style = 0, have
    for x in range(c0, c):
        cell = wanted_line[x - 1]
        if cell[0] == "" or width_of(cell[0]) == 2:
            return None, None
        extra, style = sgr_cost(style, need_of(cell))
        cost += extra + 1
    return cost, style


def paint_cost(shown, wanted, cursor, style, saved, explain=None):
    """The least bytes that turn `shown` into `wanted`: a walk over the
    changed glyphs in screen order, choosing for each how to reach it (a
    move, the saved cursor, writing again what lies between) and in which
    colours, with erasing for runs of blanks."""
    changed = changed_glyphs(shown, wanted)
    n = len(changed)
    if n == 0:
        return 0
    # by_index[i]: (row, column, column known, style) -> least bytes with
    # the first i changed glyphs drawn.
    by_index = [dict() for _ in range(n + 1)]
    by_index[0][(cursor[0], cursor[1], True, style)] = 0

    came_from = {}

    def offer(index, key, cost, how=None):
        if cost < by_index[index].get(key, 1 << 30):
            by_index[index][key] = cost
            came_from[(index, key)] = how

    for i in range(n):
        r, c, w, cell = changed[i]
        need = need_of(cell)
        # The changed blanks that one erase from here covers: up to the last
        # before a cell of the row that is not to be blank.
        j = i
        if need == BLANK:
            while j + 1 < n and changed[j + 1][0] == r and need_of(changed[j + 1][3]) == BLANK and \
                    all(look(x) == (" ",) for x in wanted[r - 1][changed[j][1] - 1:changed[j + 1][1] - 1]):
                j += 1
        count = changed[j][1] + changed[j][2] - c
        tail_blank = all(look(x) == (" ",) for x in wanted[r - 1][c - 1:])
        for (r0, c0, known, have), base in by_index[i].items():
            ways = [(move_cost((r0, c0, known), (r, c)), have, "move")]
            if saved is not None:
                sr, sc, sstyle = saved
                ways.append((2 + move_cost((sr, sc, True), (r, c)), sstyle, "restore+move"))
            if known and r0 == r and c0 < c and c - c0 <= 12:
                cost, s = rewrite_cost(wanted[r - 1], c0, c, have)
                if cost is not None:
                    ways.append((cost, s, "rewrite"))
            for move, s, way in ways:
                extra, s2 = sgr_cost(s, need)
                text = len(cell[0].encode("utf-8"))
                state = (i, (r0, c0, known, have))
                offer(i + 1, (r, min(COLUMNS, c + w), not ambiguous(cell[0]), s2), base + move + extra + text,
                      (state, "%s %d, sgr %d, text %r at %d;%d" % (way, move, extra, cell[0], r, c)))
                if need == BLANK:
                    erase = 3 if tail_blank else step(count)  # EL, or ECH
                    offer(j + 1, (r, c, True, s2), base + move + extra + erase,
                          (state, "%s %d, sgr %d, erase %d cells at %d;%d" % (way, move, extra, count, r, c)))
    best = min(by_index[n].values())
    if explain is not None:
        key = min(by_index[n], key=by_index[n].get)
        at = (n, key)
        while came_from.get(at):
            at, how = came_from[at]
            explain.insert(0, how)
    return best


def minimum(shown, wanted, cursor, style, saved):
    best = paint_cost(shown, wanted, cursor, style, saved)
    # Rows that the terminal can move as a block, within a scroll region.
    for shift in (1, -1, 2, -2, 3, -3):
        r = 1
        while r <= ROWS:
            src = r + shift
            if not (1 <= src <= ROWS) or [look(x) for x in wanted[r - 1]] != [look(x) for x in shown[src - 1]] \
                    or [look(x) for x in wanted[r - 1]] == [look(x) for x in shown[r - 1]]:
                r += 1
                continue
            first = r
            while r <= ROWS and 1 <= r + shift <= ROWS and \
                    [look(x) for x in wanted[r - 1]] == [look(x) for x in shown[r + shift - 1]]:
                r += 1
            last = r - 1
            top, bottom = (first, last + shift) if shift > 0 else (first + shift, last)
            t = Terminal()
            t.grid = [list(line) for line in shown]
            t.style = (7, False)
            t.scroll(top, bottom, shift)
            # The means the host names: a scroll region (DECSTBM, which homes
            # the cursor; CSI r resets it) and lines deleted or inserted at
            # its top (DL, IL), with the background black and reverse off.
            whole = (top, bottom) == (1, ROWS)
            region = 0 if whole else 4 + digits(top) + digits(bottom) + 3
            to_top = move_cost((cursor[0], cursor[1], True) if whole else (1, 1, True), (top, 1))
            # Any colour without reverse fills the new lines alike: the one
            # that suits what is drawn next.
            for fg in sorted({7, 6, 3, 2} | ({style[0]} if style else set())):
                extra, s = sgr_cost(style, (fg, False))
                cost = region + extra + to_top + step(abs(shift))
                cost += paint_cost(t.grid, wanted, (top, 1) if whole else (1, 1), s, saved)
                best = min(best, cost)
    return best + (SYNC_BYTES if best >= SYNC_MIN else 0)


def ratios(dump_lines):
    """For each labelled change: (label, our bytes, minimum bytes)."""
    term = Terminal()
    out = []
    start = bytes.fromhex(dump_lines["start"])
    frame = bytes.fromhex(dump_lines["frame"])
    before_frame = start[:len(start) - len(frame)]
    term.feed(before_frame)
    shown = [list(line) for line in term.grid]
    state = ((term.row, term.column), term.style, term.saved)
    term.feed(frame)
    out.append(("frame", len(frame), minimum(shown, term.grid, *state)))
    term.feed(bytes.fromhex(dump_lines.get("settle", "")))
    for label, hexed in dump_lines["steps"]:
        data = bytes.fromhex(hexed)
        shown = [list(line) for line in term.grid]
        state = ((term.row, term.column), term.style, term.saved)
        term.feed(data)
        out.append((label, len(data), minimum(shown, term.grid, *state)))
    return out


def read_dump(path):
    lines = {"steps": []}
    for line in open(path).read().splitlines():
        label, _, hexed = line.partition(" ")
        if label in ("start", "frame", "settle"):
            lines[label] = hexed
        else:
            lines["steps"].append((label, hexed))
    return lines


if __name__ == "__main__":
    import sys
    for label, ours, least in ratios(read_dump(sys.argv[1])):
        print(label, ours, least, "%.2f" % (ours / least if least else float("inf")))

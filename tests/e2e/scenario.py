"""The scenario files of the end-to-end runs, read into steps: the format
(tests/e2e/README.md) and every refusal of a malformed scenario, with
nothing of Wine.  run_scenario.py carries the steps out."""

import datetime
import os
import re

BUTTONS = ("OK", "CANCEL", "ABORT", "RETRY", "IGNORE", "YES", "NO", "TRYAGAIN", "CONTINUE",
           "HELP")
ICONS = ("none", "warning", "question", "error", "information")
OWNERS = ("none", "desktop", "driver")

# the lines under a 'box' that describe it
BOX_LINES = ("text", "buttons", "default", "icon", "owner", "press", "from")
# the lines under a 'check' that add to it, and the kind of check each goes with
CHECK_LINES = {"value": "key", "target": "link", "workdir": "link", "same": "file"}
# steps that take their line as it is; run_scenario.py reads the rest of it
PLAIN_STEPS = ("folder", "in", "put", "file", "timeout", "restart", "delete", "dlls")


class ScenarioError(Exception):
    pass


def fail(where, text):
    raise ScenarioError("%s: %s" % (where, text))


class Line:
    def __init__(self, path, number, keyword, rest):
        self.where = "%s:%d" % (os.path.basename(path), number)
        self.keyword = keyword
        self.rest = rest
        self.content = []  # the "|" lines that follow


class Box:
    def __init__(self, line):
        self.line = line
        self.caption = line.rest
        self.text = ""
        self.buttons = ["OK"]
        self.default = None  # not checked unless given
        self.icon = "none"
        self.owner = "none"
        self.press = None
        self.program = None  # the program that shows it: not checked unless given


class Run:
    def __init__(self, line):
        self.line = line
        self.command = line.rest
        self.boxes = []
        self.exits = []  # (program, code, line)


class Check:
    def __init__(self, what, negative, target):
        self.what = what
        self.negative = negative
        self.target = target
        self.lines = []  # (keyword or value name, text, line) of the lines under it

    def details(self):
        return self.what, self.negative, self.target, self.lines


def read_lines(path):
    lines = []
    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            raw = raw.rstrip("\n")
            text = raw.lstrip(" ")
            if not text.strip() or text.startswith("#"):
                continue
            if text.startswith("|"):
                if not lines:
                    fail("%s:%d" % (os.path.basename(path), number),
                         "a '|' line must follow a file or check")
                piece = text[1:]
                lines[-1].content.append(piece[1:] if piece.startswith(" ") else piece)
                continue
            keyword, _, rest = text.partition(" ")
            lines.append(Line(path, number, keyword, rest))
    return lines


# ---- one line at a time -------------------------------------------------------

def read_box_line(box, line):
    """A line under a 'box': text, buttons, default, icon, owner, press, from."""
    k, rest = line.keyword, line.rest
    if box is None:
        fail(line.where, "'%s' belongs to a box" % k)
    if k == "text":
        box.text = rest
    elif k == "buttons":
        box.buttons = rest.split()
        for b in box.buttons:
            if b not in BUTTONS:
                fail(line.where, "unknown button %s" % b)
    elif k in ("default", "press"):
        if rest not in BUTTONS:
            fail(line.where, "unknown button %s" % rest)
        setattr(box, k, rest)
    elif k == "from":
        box.program = rest
    elif k == "icon":
        if rest not in ICONS:
            fail(line.where, "icon is one of %s" % ", ".join(ICONS))
        box.icon = rest
    else:
        if rest not in OWNERS:
            fail(line.where, "owner is one of %s" % ", ".join(OWNERS))
        box.owner = rest


def read_check_line(check, line):
    """A line under a 'check': value (key), target and workdir (link), same
    (file)."""
    k, rest = line.keyword, line.rest
    if k == "value":
        if check is None or check.what != "key":
            fail(line.where, "'value' belongs to 'check key'")
        name, sep, data = rest.partition(" = ")
        if not sep:
            fail(line.where, "write: value NAME = DATA")
        check.lines.append((name, data, line))
        return
    if k == "same":
        if check is None or check.what != "file" or check.negative:
            fail(line.where, "'same' belongs to 'check file'")
        if not rest:
            fail(line.where, "write: same NAME or same PATH")
    else:
        if check is None or check.what != "link":
            fail(line.where, "'%s' belongs to 'check link'" % k)
        if not rest:
            fail(line.where, "write: %s PATH" % k)
    check.lines.append((k, rest, line))


def read_exit(run, line):
    """exit PROGRAM CODE, under a 'run'."""
    if run is None:
        fail(line.where, "'exit' belongs to a run")
    program, _, code = line.rest.rpartition(" ")
    if not program or not re.fullmatch(r"[0-9]+|0x[0-9A-Fa-f]+", code):
        fail(line.where, "write: exit PROGRAM CODE")
    run.exits.append((program, int(code, 0), line))


def read_check(line):
    """check [no] file|folder|key|pending PATH, or check link PATH."""
    what, _, target = line.rest.partition(" ")
    negative = what == "no"
    if negative:
        what, _, target = target.partition(" ")
    if what not in ("file", "folder", "key", "link", "pending") or not target or \
            negative and what == "link":
        fail(line.where, "write: check [no] file|folder|key|pending PATH, or check link PATH")
    return Check(what, negative, target)


def parse_clock(line):
    """clock YYYY-MM-DD HH:MM:SS[.FFF] +HHMM [when PROGRAM starts]: the
    moment the clock is set to, as seconds since 1970 (the offset from UTC
    keeps the hour of a change of summer time unambiguous), and the program
    whose start during the next run sets it (None: at once)."""
    text, _, program = line.rest.partition(" when ")
    if program:
        if not program.endswith(" starts") or not program[:-7].strip():
            fail(line.where, "write: clock ... when PROGRAM starts")
        program = program[:-7].strip()
    for form in ("%Y-%m-%d %H:%M:%S %z", "%Y-%m-%d %H:%M:%S.%f %z"):
        try:
            return datetime.datetime.strptime(text, form).timestamp(), program or None
        except ValueError:
            pass
    fail(line.where, "write: clock YYYY-MM-DD HH:MM:SS[.FFF] +HHMM [when PROGRAM starts] "
                     "(the offset from UTC)")


# ---- the whole file --------------------------------------------------------

def read_steps(lines):
    """The lines as steps, each line checked where it stands: a box or an
    exit belongs to the run above it, a box's lines to the box, a check's
    lines to the check."""
    steps = []
    run = box = check = None
    for line in lines:
        k = line.keyword
        if line.content and k not in ("file", "check"):
            fail(line.where, "'|' lines belong to 'file' or 'check'")
        if k in BOX_LINES:
            read_box_line(box, line)
            continue
        if k in CHECK_LINES:
            read_check_line(check, line)
            continue
        box = check = None
        if k == "box":
            if run is None:
                fail(line.where, "a box belongs to a run")
            box = Box(line)
            run.boxes.append(box)
            continue
        if k == "exit":
            read_exit(run, line)
            continue
        run = None
        if k == "run":
            run = Run(line)
            steps.append(("run", line, run))
        elif k == "check":
            check = read_check(line)
            steps.append(("check", line, check.details()))
        elif k in PLAIN_STEPS:
            if k == "file" and not line.rest:
                fail(line.where, "write: file NAME")
            steps.append((k, line, None))
        elif k == "clock":
            steps.append((k, line, parse_clock(line)))
        else:
            fail(line.where, "unknown line '%s'" % k)
    return steps


def check_run(run, line):
    """A run whole: the button each box is answered with, and its exits."""
    for b in run.boxes:
        if b.press is None:
            if len(b.buttons) != 1:
                fail(b.line.where, "a box with several buttons needs 'press'")
            b.press = b.buttons[0]
        if b.press not in b.buttons:
            fail(b.line.where, "press %s: the box has no such button" % b.press)
    if not run.exits:
        fail(line.where, "a run lists the processes it ends with ('exit PROGRAM CODE')")


def check_content(details, line):
    """The "|" lines of a check: the bytes of a file or the names in a
    folder, and nothing else checked beside them."""
    what, negative, _, lines = details
    if line.content and (what not in ("file", "folder") or negative or lines):
        fail(line.where, "'|' lines go with 'check file' or 'check folder' alone")


def check_clocks(steps):
    """A clock set when a program starts belongs to the run that follows it."""
    waiting = None
    for kind, line, details in steps:
        if kind == "run":
            waiting = None
        elif kind == "clock" and waiting:
            fail(waiting.where, "no run follows this clock setting")
        elif kind == "clock" and details[1]:
            waiting = line
    if waiting:
        fail(waiting.where, "no run follows this clock setting")


def parse(path):
    """The scenario as a list of steps: (kind, line, details); details are
    a Run for 'run', (what, negative, target, lines) for 'check', (moment,
    program) for 'clock', and None for the others."""
    steps = read_steps(read_lines(path))
    for kind, line, details in steps:
        if kind == "run":
            check_run(details, line)
        elif kind == "check":
            check_content(details, line)
    check_clocks(steps)
    return steps

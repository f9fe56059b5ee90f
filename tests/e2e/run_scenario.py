#!/usr/bin/env python3
"""Runs one scenario of the Windows programs in the Wine session: prepares
folders and files in the prefix, runs command lines under the box driver,
compares every box with the boxes expected and checks files and registry
values afterwards.  The format of the scenario files is described in
tests/e2e/README.md; scenario.py reads them.

    run_scenario.py SCENARIO --session DIR --driver BOXDRIVER.EXE \\
        --tables DIR --file NAME=PATH ... [--own-session [--local DIR2 --template DIR3]]

With --own-session it starts the session in DIR itself, after the
scenario's first clock setting, and ends it when the scenario is over.  A
scenario that sets the clock ('clock') runs only in the virtual machine
(guest.py), whose clock is the scenario's to set; the clock goes back to the
true time at the end.
"""

import argparse
import datetime
import fnmatch
import os
import re
import shutil
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import daily_table  # noqa: E402
from scenario import ScenarioError, fail, parse  # noqa: E402
import shell_link  # noqa: E402
import wine_session  # noqa: E402

# the viewer's weekday names and abbreviations, Sunday first, as the
# reminder boxes show them
WEEKDAY_NAMES = ("Neděle", "Pondělí", "Úterý", "Středa", "Čtvrtek", "Pátek", "Sobota")
WEEKDAY_ABBREVIATIONS = ("NE", "PO", "UT", "ST", "CT", "PA", "SO")
SHELL_FOLDERS = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders"
# where the system keeps the deletions and renamings due at its next start
SESSION_MANAGER = r"HKLM\System\CurrentControlSet\Control\Session Manager"
NAMED_BYTES = {"CR": b"\r", "LF": b"\n", "CRLF": b"\r\n", "TAB": b"\t", "BLANK": b" ",
               "NBSP": b"\xa0", "CTRL-Z": b"\x1a"}


def show(data):
    """Bytes of Windows-1250 as a readable line, control bytes in braces."""
    names = {13: "{CR}", 10: "{LF}", 9: "{TAB}", 0xA0: "{NBSP}", 0x1A: "{CTRL-Z}"}
    out = []
    for b in data:
        if b in names:
            out.append(names[b])
        elif b < 32 or b in (0x81, 0x83, 0x88, 0x90, 0x98):
            out.append("{x%02X}" % b)
        else:
            out.append(bytes([b]).decode("cp1250"))
    return '"' + "".join(out) + '"'


def local_text(moment):
    """A moment as the guest's local time, with the zone's name."""
    return time.strftime("%Y-%m-%d %H:%M:%S", time.localtime(moment)) + \
        (".%03d " % (round(moment * 1000) % 1000)) + time.strftime("%Z", time.localtime(moment))


def in_guest():
    return bool(os.environ.get("ORVOLA_GUEST"))


class Clock:
    """The guest's clock: set by the scenario, back to the true time when it
    is over (the true time runs on meanwhile)."""

    def __init__(self):
        self.offset = None  # true time minus the monotonic clock, before the first setting

    def set(self, moment, where, quiet=False):
        if not in_guest():
            fail(where, "'clock' sets the clock of the whole system: such a scenario runs "
                        "only in the virtual machine (guest.py)")
        if self.offset is None:
            self.offset = time.time() - time.monotonic()
        time.clock_settime(time.CLOCK_REALTIME, moment)
        if not quiet:
            print("%s: the clock is now %s" % (where, local_text(moment)), flush=True)

    def when_started(self, moment, program, where):
        """Sets the clock at the moment a process of `program` starts (the
        guest's Wine processes are the guest's processes, found by their
        command line); a thread watches until `done` is set.  Returns the
        thread and a record of what it saw."""
        if not in_guest():
            self.set(moment, where)  # fails
        record = {"program": program.lower().encode("cp1250")}
        done = threading.Event()

        def watch():
            # a new process runs its parent's program until it loads its
            # own: each is looked at again for a while
            first_seen = {}
            while not done.is_set():
                now = time.monotonic()
                for name in os.listdir("/proc"):
                    if not name.isdigit() or now - first_seen.setdefault(name, now) > 3:
                        continue
                    try:
                        with open("/proc/%s/cmdline" % name, "rb") as f:
                            command = f.read().lower()
                    except OSError:
                        continue
                    if record["program"] in command:
                        record["started"] = time.monotonic()
                        self.set(moment, where, quiet=True)
                        record["set"] = time.monotonic()
                        while os.path.exists("/proc/" + name) and not done.is_set():
                            time.sleep(0.005)
                        record["ended"] = time.monotonic()
                        return
                time.sleep(0.005)
        thread = threading.Thread(target=watch, daemon=True)
        thread.start()
        return thread, done, record

    def restore(self):
        if self.offset is not None:
            time.clock_settime(time.CLOCK_REALTIME, time.monotonic() + self.offset)
            self.offset = None


# ---- the prefix -----------------------------------------------------------

class Prefix:
    def __init__(self, state, driver, tables, files):
        self.state = state
        self.driver = driver
        self.env = wine_session.wine_environment(state)
        self.tables = tables
        self.files = files
        self.folder = None
        self.timeout = 30
        self.work = os.path.join(state["dir"], "work")
        self.log = os.path.join(state["dir"], "runs.log")
        self.system = state["system"]
        self.clock = None
        self.pending_clock = None  # (moment, program, where): set when the program starts
        os.makedirs(self.work, exist_ok=True)

    # -- paths
    def unix_path(self, windows_path, where):
        """The Unix path of a path in the prefix.  Wine finds names without
        regard to case; a name that is not there yet is taken as written."""
        m = re.match(r"^([A-Za-z]):\\?(.*)$", windows_path)
        if not m:
            fail(where, "not a full Windows path: %s" % windows_path)
        drive = os.path.join(self.state["prefix"], "dosdevices", m.group(1).lower() + ":")
        path = os.path.realpath(drive)
        for part in [p for p in m.group(2).split("\\") if p]:
            candidate = os.path.join(path, part)
            if not os.path.exists(candidate) and os.path.isdir(path):
                for name in os.listdir(path):
                    if name.lower() == part.lower():
                        candidate = os.path.join(path, name)
                        break
            path = candidate
        return path

    # -- registry, through Wine's own reg.exe
    def reg_query(self, key, value=None):
        """(type, data) of a value, True for a key that is there, or None."""
        command = ["wine", "reg", "query", key] + (["/v", value] if value is not None else [])
        result = subprocess.run(command, env=self.env, stdin=subprocess.DEVNULL,
                                capture_output=True, timeout=60)
        if result.returncode != 0:
            return None
        if value is None:
            return True
        # reg.exe writes to a pipe in the OEM code page
        output = result.stdout.decode("cp%d" % self.system["oemcp"], errors="replace")
        for line in output.splitlines():
            m = re.match(r"^    (.*?)    (REG_\w+)    (.*)$", line) or \
                re.match(r"^    (.*?)    (REG_\w+)()$", line)
            if m and m.group(1).lower() == value.lower():
                return m.group(2), m.group(3)
        return None

    def pending_deletions(self):
        """The paths that the system deletes at its next start (MoveFileEx
        with MOVEFILE_DELAY_UNTIL_REBOOT): entries of the list of pending
        renamings without a new name."""
        found = self.reg_query(SESSION_MANAGER, "PendingFileRenameOperations")
        if not isinstance(found, tuple):
            return []
        # reg shows a REG_MULTI_SZ value as its strings joined by "\0"
        items = found[1].split("\\0")
        paths = []
        for old, new in zip(items[0::2], items[1::2]):
            if not new:
                paths.append(old[4:] if old.startswith("\\??\\") else old)
        return paths

    # -- texts of the scenario
    def expand(self, text, where, encoding="cp1250"):
        """Scenario text (UTF-8 with {placeholders}) as Windows-1250 bytes
        (or those of another encoding; placeholders stay as they are)."""
        out = b""
        pos = 0
        for m in re.finditer(r"\{([^{}]*)\}", text):
            out += self.encode(text[pos:m.start()], where, encoding)
            out += self.placeholder(m.group(1), where)
            pos = m.end()
        return out + self.encode(text[pos:], where, encoding)

    @staticmethod
    def encode(text, where, encoding="cp1250"):
        try:
            return text.encode(encoding)
        except UnicodeEncodeError as e:
            fail(where, "%r cannot be written in Windows-1250" % e.object[e.start:e.end])

    def placeholder(self, name, where):
        words = name.split(" ")
        if name in NAMED_BYTES:
            return NAMED_BYTES[name]
        if re.fullmatch(r"x[0-9A-Fa-f]{2}", name):
            return bytes([int(name[1:], 16)])
        if name == "window":  # the driver puts in its window's handle
            return b"{window}"
        if name == "folder":
            return self.encode(self.folder or "", where)
        if words[0] == "table" and len(words) == 4:
            return self.table_text(words[1], words[2], words[3], where)
        if words[0] in ("today", "tomorrow") and len(words) == 2 and \
                words[1] in ("weekday", "abbr"):
            day = datetime.date.today() + datetime.timedelta(days=words[0] == "tomorrow")
            index = (day.weekday() + 1) % 7  # Sunday first
            table = WEEKDAY_NAMES if words[1] == "weekday" else WEEKDAY_ABBREVIATIONS
            return table[index].encode("cp1250")
        if words[0] == "env" and len(words) == 2:
            value = self.system["env"].get(words[1].upper())
            if value is None:
                fail(where, "the prefix has no variable %s" % words[1])
            return bytes.fromhex(value)
        if words[0] == "shell" and len(words) == 2:
            return self.registry_text(SHELL_FOLDERS, words[1], where)
        if words[0] == "reg":
            key, sep, value = name[4:].rpartition("|")
            if not sep:
                fail(where, "write: {reg KEY|VALUE}")
            return self.registry_text(key, value, where)
        fail(where, "unknown placeholder {%s}" % name)

    def registry_text(self, key, value, where):
        found = self.reg_query(key, value)
        if not isinstance(found, tuple):
            fail(where, "the registry has no value %s under %s" % (value, key))
        return self.encode(found[1], where)

    def table_text(self, year, date, kind, where):
        m = re.fullmatch(r"(\d+)\.(\d+)\.?", date)
        if not m or kind not in ("SZ", "NZ"):
            fail(where, "write: {table YEAR DAY.MONTH. SZ|NZ}")
        path = os.path.join(self.tables, "daily_text_table_%s.bin" % year)
        try:
            return daily_table.table_text(path, int(m.group(1)), int(m.group(2)), kind)
        except ValueError as e:
            fail(where, str(e))

    # -- steps
    def step_folder(self, line):
        folder = self.expand(line.rest, line.where).decode("cp1250")
        path = self.unix_path(folder, line.where)
        shutil.rmtree(path, ignore_errors=True)
        os.makedirs(path)
        self.folder = folder

    def step_in(self, line):
        folder = self.expand(line.rest, line.where).decode("cp1250")
        if not os.path.isdir(self.unix_path(folder, line.where)):
            fail(line.where, "no folder %s" % folder)
        self.folder = folder

    def current_folder(self, where):
        if self.folder is None:
            fail(where, "no folder yet ('folder PATH' or 'in PATH' first)")
        return self.unix_path(self.folder, where)

    def step_put(self, line):
        name, _, target = line.rest.partition(" as ")
        if name not in self.files:
            fail(line.where, "no built file %s (known: %s)" % (name, ", ".join(sorted(self.files))))
        target = self.expand(target or name, line.where).decode("cp1250")
        shutil.copyfile(self.files[name], os.path.join(self.current_folder(line.where), target))

    def step_file(self, line):
        # "file NAME in UTF-8 [with BOM]": the text in UTF-8, as today's
        # editors save it
        m = re.fullmatch(r"(.*) in UTF-8( with BOM)?", line.rest)
        encoding = "utf-8" if m else "cp1250"
        name = self.expand(m.group(1) if m else line.rest, line.where).decode("cp1250")
        data = b"\xef\xbb\xbf" if m and m.group(2) else b""
        data += b"".join(self.expand(piece, line.where, encoding) for piece in line.content)
        with open(os.path.join(self.current_folder(line.where), name), "wb") as f:
            f.write(data)

    def step_delete(self, line):
        name = self.expand(line.rest, line.where).decode("cp1250")
        path = os.path.join(self.current_folder(line.where), name)
        if not os.path.isfile(path):
            fail(line.where, "no file %s to delete" % name)
        os.remove(path)

    def step_dlls(self, line):
        # Wine's choice between its own DLLs and files of their names
        # ("uxtheme=n,b": a file first), for the runs that follow
        if not re.fullmatch(r"[\w.,=;-]+", line.rest):
            fail(line.where, "write: dlls NAME=n,b[;...]")
        self.env = dict(self.env)
        self.env["WINEDLLOVERRIDES"] = self.env.get("WINEDLLOVERRIDES", "") + ";" + line.rest

    def step_timeout(self, line):
        if not line.rest.isdigit():
            fail(line.where, "write: timeout SECONDS")
        self.timeout = int(line.rest)

    def step_clock(self, line, details):
        moment, program = details
        if program:
            self.pending_clock = (moment, program, line.where)
        else:
            self.clock.set(moment, line.where)

    def step_restart(self, line):
        # Windows' restart: among others, WININIT.INI is carried out
        wine_session.run_logged(["wineboot", "-r"], self.env, self.log, 300)
        print("%s: restarted" % line.where, flush=True)

    def step_check(self, line, details):
        what, negative, target, values = details
        if what == "key":
            key = self.expand(target, line.where).decode("cp1250")
            found = self.reg_query(key)
            if negative:
                if found:
                    fail(line.where, "the key %s is there" % key)
                return
            if not found:
                fail(line.where, "no key %s" % key)
            for name, data, vline in values:
                value = self.reg_query(key, name)
                expected = self.expand(data, vline.where).decode("cp1250")
                if not isinstance(value, tuple):
                    fail(vline.where, "no value %s under %s" % (name, key))
                # "dword N": a REG_DWORD value, which reg shows in hex
                m = re.fullmatch(r"dword (\d+)", expected)
                want = ("REG_DWORD", "0x%x" % int(m.group(1))) if m else ("REG_SZ", expected)
                if value != want:
                    fail(vline.where, "value %s is %s %r, not %s %r"
                         % (name, value[0], value[1], want[0], want[1]))
            return
        windows_path = self.expand(target, line.where).decode("cp1250")
        if what == "pending":
            below = [p for p in self.pending_deletions()
                     if (p + "\\").lower().startswith(windows_path.rstrip("\\").lower() + "\\")]
            if negative and below:
                fail(line.where, "deleted at the next start: %s" % ", ".join(below))
            if not negative and not below:
                fail(line.where, "nothing at or below %s is deleted at the next start"
                     % windows_path)
            return
        if negative and "*" in windows_path.rpartition("\\")[2]:
            # a pattern in the last name: nothing of a matching name is there
            folder, _, pattern = windows_path.rpartition("\\")
            path = self.unix_path(folder, line.where)
            names = os.listdir(path) if os.path.isdir(path) else []
            found = [n for n in names if fnmatch.fnmatch(n.lower(), pattern.lower())]
            if found:
                fail(line.where, "%s holds %s" % (folder, ", ".join(found)))
            return
        path = self.unix_path(windows_path, line.where)
        if negative:
            if os.path.lexists(path):
                fail(line.where, "%s is there" % windows_path)
            return
        if what == "folder":
            if not os.path.isdir(path):
                fail(line.where, "no folder %s" % windows_path)
            if line.content:  # exactly these names in it
                expected = sorted(self.expand(piece, line.where).decode("cp1250").lower()
                                  for piece in line.content)
                actual = sorted(name.lower() for name in os.listdir(path))
                if actual != expected:
                    fail(line.where, "%s holds %s, not %s" % (
                        windows_path, ", ".join(actual) or "nothing",
                        ", ".join(expected) or "nothing"))
            return
        if not os.path.isfile(path):
            fail(line.where, "no file %s" % windows_path)
        with open(path, "rb") as f:
            actual = f.read()
        if what == "link":
            self.check_link(windows_path, actual, line, values)
            return
        if line.content:
            expected = b"".join(self.expand(piece, line.where) for piece in line.content)
            if actual != expected:
                fail(line.where, "%s holds\n  %s\nnot\n  %s"
                     % (windows_path, show(actual), show(expected)))
        for _, name, sline in values:  # same NAME|PATH
            expected, source = self.file_bytes(name, sline.where)
            if actual != expected:
                at = next((i for i, (a, b) in enumerate(zip(actual, expected)) if a != b),
                          min(len(actual), len(expected)))
                fail(sline.where, "%s (%d bytes) is not %s (%d bytes): they differ from "
                     "byte %d on" % (windows_path, len(actual), source, len(expected), at))

    def file_bytes(self, name, where):
        """The bytes of a built file (as 'put' knows them) or of a file in
        the prefix, and what it is."""
        if name in self.files:
            with open(self.files[name], "rb") as f:
                return f.read(), "the built %s" % name
        windows_path = self.expand(name, where).decode("cp1250")
        if not re.match(r"^[A-Za-z]:\\", windows_path):
            fail(where, "no built file %s (known: %s)" % (name, ", ".join(sorted(self.files))))
        path = self.unix_path(windows_path, where)
        if not os.path.isfile(path):
            fail(where, "no file %s" % windows_path)
        with open(path, "rb") as f:
            return f.read(), windows_path

    def check_link(self, windows_path, data, line, values):
        """A shortcut file: a well-formed shell link whose target and working
        folder are those given."""
        try:
            link = shell_link.read(data, self.system["acp"])
        except shell_link.LinkError as e:
            fail(line.where, "%s is no shell link: %s" % (windows_path, e))
        problems = []
        for kind, text, vline in values:
            expected = self.expand(text, vline.where).decode("cp1250")
            if kind == "workdir":
                if link.workdir != expected:
                    problems.append("working folder %r, not %r" % (link.workdir, expected))
                continue
            if link.target != expected:
                problems.append("target %r, not %r" % (link.target, expected))
            # the shell finds the target by the ID list first
            if link.id_list and link.id_list_path != expected:
                problems.append("the ID list names %r, not %r" % (link.id_list_path, expected))
        if problems:
            fail(line.where, "%s: %s\n  the link: %s"
                 % (windows_path, "; ".join(problems), link.describe()))

    def step_run(self, line, run):
        where = line.where
        self.current_folder(where)
        name = re.sub(r"[^A-Za-z0-9]+", "_", where)
        plan_path = os.path.join(self.work, name + ".plan")
        records_path = os.path.join(self.work, name + ".records")
        expected = []
        command = self.expand(run.command, where)  # once: a {reg ...} may go with the run
        plan = ["folder " + hex_or_dash(self.encode(self.folder, where)),
                "command " + hex_or_dash(command),
                "timeout %d" % (self.timeout * 1000)]
        for box in run.boxes:
            caption = self.expand(box.caption, box.line.where)
            text = self.expand(box.text, box.line.where)
            if box.program:
                box.shown_by = self.expand(box.program, box.line.where).decode("cp1250")
            expected.append((box, caption, text))
            plan.append("box %s %s %s" % (box.press, hex_or_dash(caption), hex_or_dash(text)))
        exits = [(self.expand(p, l.where).decode("cp1250"), c) for p, c, l in run.exits]
        with open(plan_path, "w", encoding="ascii") as f:
            f.write("\n".join(plan) + "\n")
        if os.path.exists(records_path):
            os.remove(records_path)
        limit = self.timeout * (len(run.boxes) + 2) + 30
        watcher = None
        if self.pending_clock:
            moment, program, clock_where = self.pending_clock
            self.pending_clock = None
            watcher = self.clock.when_started(moment, program, clock_where)
        try:
            code = wine_session.run_logged(
                ["wine", wine_session.unix_to_windows(self.driver), wine_session.unix_to_windows(
                    plan_path), wine_session.unix_to_windows(records_path)],
                self.env, self.log, limit, check=False)
        except subprocess.TimeoutExpired:
            fail(where, "the box driver did not end within %d s; see %s" % (limit, self.log))
        finally:
            if watcher:
                watcher[1].set()
                watcher[0].join()
        if watcher:
            record = watcher[2]
            if "set" not in record:
                fail(clock_where, "%s did not start during the run: the clock was not set"
                     % program)
            print("%s: the clock set to %s when %s started; it ran %.2f s after that" % (
                clock_where, local_text(moment), program, record["ended"] - record["set"]),
                flush=True)
        records = read_records(records_path) if os.path.exists(records_path) else []
        compare_run(where, expected, exits, records, code, self.log)
        print("%s: %s: %d boxes, processes %s" % (
            where, show(command), len(run.boxes),
            ", ".join("%s %d" % (p, c) for p, c in exits)), flush=True)


def hex_or_dash(data):
    return data.hex() if data else "-"


def read_records(path):
    records = []
    with open(path, "rb") as f:
        for raw in f.read().decode("ascii").splitlines():
            kind, *fields = raw.split(" ")
            records.append((kind, dict(field.split("=", 1) for field in fields)))
    return records


def unhex(value):
    return b"" if value in ("", "-") else bytes.fromhex(value)


def describe_box(fields, owners):
    owner = int(fields["owner"])
    return "%s %s [%s, icon %s, owner %s, from %s]" % (
        show(unhex(fields["caption"])), show(unhex(fields["text"])), fields["buttons"],
        fields["icon"], owners.get(owner, "window %d" % owner),
        fields.get("image", "?").rsplit("\\", 1)[-1])


def compare_run(where, expected, want_exits, records, driver_code, logfile):
    drivers = [f for k, f in records if k == "driver"]
    boxes = [f for k, f in records if k == "box"]
    errors = [unhex(f["text"]).decode("ascii") for k, f in records if k == "error"]
    exits = [f for k, f in records if k == "exit"]
    if not drivers:
        fail(where, "the box driver wrote nothing (exit code %d); see %s" % (driver_code, logfile))
    driver = drivers[0]
    if driver["acp"] != "1250":
        fail(where, "the ANSI code page is %s, not 1250" % driver["acp"])
    if driver["hook"] != "1":
        fail(where, "the box driver could not install its icon hook")
    problems = ["the box driver: " + e for e in errors]
    want = {"none": 0, "desktop": int(driver["desktop"]), "driver": int(driver["window"])}
    owners = {v: n for n, v in want.items()}
    # the program of each process; a process id may be used again later,
    # and each box is shown while its process runs
    images = {}
    for kind, fields in records:
        if kind in ("start", "process"):
            images[fields["pid"]] = unhex(fields["image"]).decode("cp1250") or "?"
        if kind == "exit" and fields["image"] != "-":  # the boxes' processes are known by now
            for box in boxes:
                if box["pid"] == fields["pid"] and box["image"] == "?":
                    box["image"] = unhex(fields["image"]).decode("cp1250")
        if kind == "box":
            fields["image"] = images.get(fields["pid"], "?")

    def same(program, image):
        if "\\" in program:
            return program.lower() == image.lower()
        return program.lower() == image.rsplit("\\", 1)[-1].lower()

    for i, fields in enumerate(boxes):
        if i >= len(expected):
            problems.append("box %d was not expected: %s" % (i + 1, describe_box(fields, owners)))
            continue
        box, caption, text = expected[i]
        caption = caption.replace(b"{window}", driver["windowarg"].encode())
        text = text.replace(b"{window}", driver["windowarg"].encode())
        got_caption, got_text = unhex(fields["caption"]), unhex(fields["text"])
        mine = []
        if got_caption != caption:
            mine.append("caption %s, not %s" % (show(got_caption), show(caption)))
        if got_text != text:
            mine.append("text %s, not %s" % (show(got_text), show(text)))
        # what the user reads: the bytes as the system took them, in Unicode
        for name, data, wide in (("caption", caption, "captionw"), ("text", text, "textw")):
            if mine:
                break
            try:
                unicode = data.decode("cp1250")
            except UnicodeDecodeError:
                continue
            if unhex(fields[wide]).decode("utf-16-le", errors="replace") != unicode:
                mine.append("%s shown as %r, not %r" % (
                    name, unhex(fields[wide]).decode("utf-16-le", errors="replace"), unicode))
        buttons = fields["buttons"].split(",") if fields["buttons"] != "-" else []
        if sorted(buttons) != sorted(box.buttons):
            mine.append("buttons %s, not %s" % (" ".join(buttons) or "none", " ".join(box.buttons)))
        if box.default and fields["default"] != box.default:
            mine.append("default button %s, not %s" % (fields["default"], box.default))
        if fields["icon"] != box.icon:
            mine.append("icon %s, not %s" % (fields["icon"], box.icon))
        owner = int(fields["owner"])
        if owner != want[box.owner]:
            mine.append("owner %s, not %s" % (owners.get(owner, "window %d" % owner), box.owner))
        if box.program:
            image = fields["image"]
            if not same(box.shown_by, image):
                mine.append("shown by %s, not %s" % (image, box.shown_by))
        if mine:
            problems.append("%s: box %d: %s" % (box.line.where, i + 1, "; ".join(mine)))
    if len(boxes) < len(expected):
        for box, caption, text in expected[len(boxes):]:
            problems.append("%s: box %d did not come: %s %s" % (
                box.line.where, expected.index((box, caption, text)) + 1, show(caption),
                show(text)))
    # "?": a process that ended before its program could be told
    got = [(unhex(f["image"]).decode("cp1250") or "?", f["code"]) for f in exits]
    want_exits = [(p, str(c)) for p, c in want_exits]
    # after a failure the driver has ended the processes itself
    if not errors and (len(got) != len(want_exits) or not all(
            same(p, image) and c == code for (p, c), (image, code) in zip(want_exits, got))):
        problems.append("processes and exit codes: %s, not %s" % (
            ", ".join("%s %s" % e for e in got) or "none",
            ", ".join("%s %s" % e for e in want_exits)))
    if driver_code != 0 and not errors:
        problems.append("the box driver ended with %d" % driver_code)
    if problems:
        shown = "".join("\n  seen: box %s" % describe_box(f, owners) for f in boxes)
        fail(where, "\n  ".join([""] + problems) + shown)


def carrier_name():
    if in_guest():
        return "guest (Wine in the virtual machine, guest.py)"
    return "host (Wine on this machine)"


def main():
    p = argparse.ArgumentParser(description=__doc__,
                                formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("scenario")
    p.add_argument("--session", required=True, help="the session's folder (wine_session.py)")
    p.add_argument("--driver", required=True, help="boxdriver.exe")
    p.add_argument("--tables", required=True, help="folder of the daily_text_table_YEAR.bin")
    p.add_argument("--file", action="append", default=[], metavar="NAME=PATH",
                   help="a built file that 'put NAME' copies")
    p.add_argument("--own-session", action="store_true",
                   help="start the session in --session and end it afterwards")
    p.add_argument("--local", help="with --own-session: the folder of the prefix")
    p.add_argument("--template", help="with --own-session: copy the prefix made there")
    args = p.parse_args()
    files = dict(item.split("=", 1) for item in args.file)
    began = time.monotonic()
    print("%s: carrier %s" % (os.path.basename(args.scenario), carrier_name()), flush=True)
    clock = Clock()
    started = False
    try:
        steps = parse(args.scenario)
        # the clock settings before anything else come before the session
        while args.own_session and steps and steps[0][0] == "clock" and not steps[0][2][1]:
            kind, line, (moment, _) = steps.pop(0)
            clock.set(moment, line.where)
        if args.own_session:
            started = True
            wine_session.start(args.session, args.driver, None, args.local, args.template)
        prefix = Prefix(wine_session.load(args.session), args.driver, args.tables, files)
        prefix.clock = clock
        for kind, line, details in steps:
            if kind in ("run", "check", "clock"):
                getattr(prefix, "step_" + kind)(line, details)
            else:
                getattr(prefix, "step_" + kind)(line)
    except (ScenarioError, wine_session.SessionError, subprocess.TimeoutExpired) as e:
        print("FAILED %s" % e, file=sys.stderr)
        return 1
    finally:
        if started:
            wine_session.stop(args.session)
        clock.restore()
    print("%s: passed in %.1f s" % (os.path.basename(args.scenario), time.monotonic() - began))
    return 0


if __name__ == "__main__":
    sys.exit(main())

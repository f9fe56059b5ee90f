#!/usr/bin/env python3
"""What the scenario reader refuses, and at which line: each malformed
scenario below is refused with its reason, and a scenario that uses every
kind of line is read.  Needs neither Wine nor a built program.

    python3 tests/e2e/test_scenario.py
"""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import scenario  # noqa: E402

RUN = "run DV2.EXE\nbox Verdika\nexit DV2.EXE 0\n"


def box(line):
    """A run whose one box has the line."""
    return "run DV2.EXE\nbox Verdika\n%s\nexit DV2.EXE 0\n" % line

# (what is wrong, the scenario, its line that is named, the reason given)
REFUSALS = [
    ("a '|' line first", "| text\n", 1, "a '|' line must follow a file or check"),
    ("'|' lines under a run", "folder C:\\a\nrun DV2.EXE\n| x\nexit DV2.EXE 0\n", 2,
     "'|' lines belong to 'file' or 'check'"),
    ("'|' lines under check link", "check link C:\\a.lnk\n| x\n", 1,
     "'|' lines go with 'check file' or 'check folder' alone"),
    ("'|' lines under check link with a target", "check link C:\\a.lnk\n| x\ntarget C:\\b\n", 1,
     "'|' lines go with 'check file' or 'check folder' alone"),
    ("'|' lines under check key", "check key HKCU\\A\n| x\n", 1,
     "'|' lines go with 'check file' or 'check folder' alone"),
    ("'|' lines under check no file", "check no file C:\\a\n| x\n", 1,
     "'|' lines go with 'check file' or 'check folder' alone"),
    ("'|' lines beside 'same'", "check file C:\\a\n| x\nsame DV2.EXE\n", 1,
     "'|' lines go with 'check file' or 'check folder' alone"),
    ("a box's line without a box", "folder C:\\a\ntext x\n", 2, "'text' belongs to a box"),
    ("a box's line under a check", RUN + "check file C:\\a\nicon none\n", 5,
     "'icon' belongs to a box"),
    ("an unknown button", box("buttons OK MAYBE"), 3, "unknown button MAYBE"),
    ("an unknown button to press", box("press MAYBE"), 3, "unknown button MAYBE"),
    ("an unknown default button", box("default ok"), 3, "unknown button ok"),
    ("an unknown icon", box("icon stop"), 3, "icon is one of"),
    ("an unknown owner", box("owner parent"), 3, "owner is one of"),
    ("a value without check key", "check file C:\\a\nvalue A = b\n", 2,
     "'value' belongs to 'check key'"),
    ("a value without ' = '", "check key HKCU\\A\nvalue A=b\n", 2, "write: value NAME = DATA"),
    ("a target under check file", "check file C:\\a\ntarget C:\\b\n", 2,
     "'target' belongs to 'check link'"),
    ("a workdir without a path", "check link C:\\a.lnk\nworkdir\n", 2, "write: workdir PATH"),
    ("'same' under check no file", "check no file C:\\a\nsame DV2.EXE\n", 2,
     "'same' belongs to 'check file'"),
    ("'same' without a name", "check file C:\\a\nsame\n", 2, "write: same NAME or same PATH"),
    ("a box without a run", "folder C:\\a\nbox Verdika\n", 2, "a box belongs to a run"),
    ("a box after the run's check", RUN + "check file C:\\a\nbox Verdika\n", 5,
     "a box belongs to a run"),
    ("an exit without a run", "exit DV2.EXE 0\n", 1, "'exit' belongs to a run"),
    ("an exit without a code", "run DV2.EXE\nexit DV2.EXE\n", 2, "write: exit PROGRAM CODE"),
    ("an exit code in words", "run DV2.EXE\nexit DV2.EXE zero\n", 2,
     "write: exit PROGRAM CODE"),
    ("an unknown kind of check", "check registry HKCU\\A\n", 1, "write: check [no]"),
    ("check no link", "check no link C:\\a.lnk\n", 1, "write: check [no]"),
    ("a check without a path", "check file\n", 1, "write: check [no]"),
    ("an unknown line", "wait 5\n", 1, "unknown line 'wait'"),
    ("a file without a name", "folder C:\\a\nfile\n| x\n", 2, "write: file NAME"),
    ("several buttons, none to press", "run DV2.EXE\nbox Verdika\nbuttons YES NO\n"
     "exit DV2.EXE 0\n", 2, "a box with several buttons needs 'press'"),
    ("a button to press that the box lacks", "run DV2.EXE\nbox Verdika\npress YES\n"
     "exit DV2.EXE 0\n", 2, "press YES: the box has no such button"),
    ("a run without its exits", "run DV2.EXE\nbox Verdika\n", 1,
     "a run lists the processes it ends with"),
    ("a clock without an offset", "clock 2002-03-15 08:00:00\n", 1,
     "write: clock YYYY-MM-DD HH:MM:SS[.FFF] +HHMM"),
    ("a clock 'when' without 'starts'", "clock 2002-03-15 08:00:00 +0100 when DV2.EXE\n", 1,
     "write: clock ... when PROGRAM starts"),
    ("a clock at a start with no run after it",
     RUN + "clock 2002-03-15 08:00:00 +0100 when DV2.EXE starts\n", 4,
     "no run follows this clock setting"),
    ("two clocks at a start before one run",
     "clock 2002-03-15 08:00:00 +0100 when DV2.EXE starts\n"
     "clock 2002-03-16 08:00:00 +0100 when DV2.EXE starts\n" + RUN, 1,
     "no run follows this clock setting"),
]

# every kind of line, each where it belongs
GOOD = """\
# a comment
clock 2002-03-15 08:00:00 +0100
folder C:\\a
in C:\\a
put DV2.EXE as DV3.EXE
file DIAR.TXT
| 15.3. Text{CRLF}
delete OLD.TXT
dlls uxtheme=n,b
timeout 10
clock 2002-03-15 23:59:59.500 +0100 when DV2.EXE starts
run DV2.EXE 15.3.2002
box Verdika 15.3.2002 SZ
  text {table 2002 15.3. SZ}
  buttons YES NO
  default NO
  icon question
  owner desktop
  from DV2.EXE
  press YES
exit DV2.EXE 0
exit ? 0xC0000135
check file C:\\a\\DIAR.TXT
| 15.3. Text{CRLF}
check file C:\\a\\DV3.EXE
  same DV2.EXE
check folder C:\\a
| DIAR.TXT
check link C:\\a\\DV2.lnk
  target C:\\a\\DV2.EXE
  workdir C:\\a
check key HKCU\\A
  value B = dword 1
check no file C:\\a\\OLD.TXT
restart
"""


class ScenarioReader(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.folder.cleanup)

    def parse(self, text):
        path = os.path.join(self.folder.name, "case.scenario")
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
        return scenario.parse(path)

    def test_refusals(self):
        for what, text, number, reason in REFUSALS:
            with self.subTest(what):
                with self.assertRaises(scenario.ScenarioError) as caught:
                    self.parse(text)
                where, _, said = str(caught.exception).partition(": ")
                self.assertEqual(where, "case.scenario:%d" % number)
                self.assertTrue(said.startswith(reason), said)

    def test_a_scenario_with_every_kind_of_line_is_read(self):
        steps = self.parse(GOOD)
        self.assertEqual([kind for kind, _, _ in steps],
                         ["clock", "folder", "in", "put", "file", "delete", "dlls", "timeout",
                          "clock", "run", "check", "check", "check", "check", "check", "check",
                          "restart"])
        run = steps[9][2]
        box = run.boxes[0]
        self.assertEqual((box.caption, box.buttons, box.default, box.icon, box.owner, box.program,
                          box.press),
                         ("Verdika 15.3.2002 SZ", ["YES", "NO"], "NO", "question", "desktop",
                          "DV2.EXE", "YES"))
        self.assertEqual([(program, code) for program, code, _ in run.exits],
                         [("DV2.EXE", 0), ("?", 0xC0000135)])
        link = steps[13][2]
        self.assertEqual([(k, text) for k, text, _ in link[3]],
                         [("target", "C:\\a\\DV2.EXE"), ("workdir", "C:\\a")])
        self.assertEqual(steps[8][2][1], "DV2.EXE")  # the clock set when it starts


if __name__ == "__main__":
    unittest.main()

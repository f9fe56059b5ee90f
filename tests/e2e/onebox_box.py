#!/usr/bin/env python3
"""Writes the header of onebox.cpp: the caption and text of the box that the
viewer shows first for a date of its table, as C string constants.

    onebox_box.py --table daily_text_table_2002.bin --date 15.3.2002 --output onebox_box.h"""

import argparse
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import daily_table  # noqa: E402


def c_string(data):
    return '"' + "".join("\\x%02x" % b for b in data) + '"'


def main():
    p = argparse.ArgumentParser(description=__doc__,
                                formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--table", required=True, help="the table's bytes, as the build writes them")
    p.add_argument("--date", required=True, help="DAY.MONTH.YEAR")
    p.add_argument("--output", required=True)
    args = p.parse_args()
    m = re.fullmatch(r"(\d+)\.(\d+)\.(\d+)", args.date)
    if not m:
        sys.exit("onebox_box: --date wants DAY.MONTH.YEAR, not %s" % args.date)
    try:
        text = daily_table.table_text(args.table, int(m.group(1)), int(m.group(2)), "SZ")
    except ValueError as e:
        sys.exit("onebox_box: %s" % e)
    if not text:
        sys.exit("onebox_box: %s has no text for %s" % (args.table, args.date))
    caption = b"Verdika " + args.date.encode("ascii") + b" SZ"
    with open(args.output, "w", encoding="ascii") as f:
        f.write("// Made by onebox_box.py from %s: the viewer's first box of %s.\n"
                % (args.table.rsplit("/", 1)[-1], args.date))
        f.write("#define ONEBOX_CAPTION %s\n" % c_string(caption))
        f.write("#define ONEBOX_TEXT %s\n" % c_string(text))
    return 0


if __name__ == "__main__":
    sys.exit(main())

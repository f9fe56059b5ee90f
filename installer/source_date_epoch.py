#!/usr/bin/env python3
"""Writes the time that the release gives its files: the time of the
commit that is checked out (git log -1 --format=%ct), in seconds since
1970, or 0 where the sources are not a git checkout of their own.  The file
is written only when the time changes, so that a build of the same commit
makes nothing again."""

import argparse
import os
import subprocess
import sys


def git(source, *arguments):
    try:
        return subprocess.run(("git", "-C", source) + arguments, capture_output=True,
                              text=True, check=True).stdout.strip()
    except (OSError, subprocess.CalledProcessError):
        return ""


def source_date_epoch(source):
    """The commit's time and what it is, or 0 and why."""
    # sources unpacked inside another project's checkout are not that
    # project's commit
    top = git(source, "rev-parse", "--show-toplevel")
    if not top or os.path.realpath(top) != os.path.realpath(source):
        return 0, "not a git checkout"
    epoch = git(source, "log", "-1", "--format=%ct %h")
    if not epoch:
        return 0, "a git checkout without a commit"
    seconds, commit = epoch.split()
    return int(seconds), "the time of commit " + commit


def main():
    p = argparse.ArgumentParser(description=__doc__)
    p.add_argument("--source", required=True, help="the project's folder")
    p.add_argument("--output", required=True)
    args = p.parse_args()
    epoch, what = source_date_epoch(args.source)
    text = "%d\n" % epoch
    try:
        with open(args.output, encoding="ascii") as f:
            if f.read() == text:
                return 0
    except OSError:
        pass
    with open(args.output, "w", encoding="ascii") as f:
        f.write(text)
    print("SOURCE_DATE_EPOCH %d: %s" % (epoch, what))
    return 0


if __name__ == "__main__":
    sys.exit(main())

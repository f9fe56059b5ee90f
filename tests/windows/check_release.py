#!/usr/bin/env python3
"""Checks the release as built: the install image dist/Orvola/ holds exactly
the programs and the manuals of this build (the editions of 2002 and 2001,
the tool), and the setup program
dist/orvola-2002-setup.exe is a 32-bit GUI program that asks for
administrator rights and carries the product's version, and unpacks no
plug-in at run time (a plug-in is a DLL written into a temporary folder
and loaded into the setup, which runs as administrator), compresses
nothing solid (its stub would keep all unpacked data in a file in TEMP)
and creates no folder but the install folder; the size that the
uninstall entry gives for an installation fits what the release installs;
SHA256SUMS gives the right sums of the setup and the image's files.
Prints the sizes."""

import argparse
import hashlib
import os
import re
import sys

from check_program import check, run

SETUP = "orvola-2002-setup.exe"
SUMS = "SHA256SUMS"
# what an installation holds besides the image: two shortcuts and the log
SHORTCUTS_AND_LOG_KIB = 4


def main():
    p = argparse.ArgumentParser(description=__doc__)
    p.add_argument("--dist", required=True, help="the release folder")
    p.add_argument("--file", action="append", default=[], metavar="NAME=BUILT",
                   help="a file of the image and the build output it must equal")
    p.add_argument("--product", required=True,
                   help="the tool's product.h, which holds EstimatedSizeKiB")
    p.add_argument("--objdump", required=True)
    p.add_argument("--windres", required=True)
    p.add_argument("--makensis-log", required=True, help="makensis's output at -V4")
    args = p.parse_args()

    problems = []
    image = os.path.join(args.dist, "Orvola")
    expected = dict(f.split("=", 1) for f in args.file)
    present = sorted(os.listdir(image)) if os.path.isdir(image) else []
    if sorted(expected) != present:
        problems.append("%s holds %s, not %s" % (image, present or "nothing", sorted(expected)))
    for name, built in sorted(expected.items()):
        path = os.path.join(image, name)
        if not os.path.isfile(path):
            continue
        with open(path, "rb") as a, open(built, "rb") as b:
            if a.read() != b.read():
                problems.append("%s is not the %s of this build" % (path, built))
        print("%-40s %8d bytes" % (path, os.path.getsize(path)))

    # the uninstall entry's EstimatedSize: at least what is installed, and
    # not more than a quarter above it
    with open(args.product, encoding="utf-8") as f:
        m = re.search(r"EstimatedSizeKiB = (\d+);", f.read())
    installed = sum(os.path.getsize(os.path.join(image, n)) for n in present) // 1024 + \
        SHORTCUTS_AND_LOG_KIB
    if not m:
        problems.append("%s gives no EstimatedSizeKiB" % args.product)
    elif not installed <= int(m.group(1)) <= installed * 5 // 4:
        problems.append("EstimatedSizeKiB is %s, an installation takes %d KiB"
                        % (m.group(1), installed))
    else:
        print("%-40s %8s KiB installed, %s estimated" % ("", installed, m.group(1)))

    setup = os.path.join(args.dist, SETUP)
    if not os.path.isfile(setup):
        problems.append("no setup program %s" % setup)
    else:
        dlls, setup_problems = check(setup, args.objdump, args.windres,
                                     "requireAdministrator", "2002", ours=False)
        problems += setup_problems
        resources = run(args.windres, "-i", setup, "-O", "rc")
        if "LANGUAGE 5, 1" not in resources:
            problems.append("setup without Czech resources")
        print("%-40s %8d bytes, imports %s" % (setup, os.path.getsize(setup), ", ".join(dlls)))

    # A plug-in shows in makensis's log as its command, or as the setup's
    # use of $PLUGINSDIR; the modern UI hides both with !verbose, but not
    # the function that makensis adds to unpack the plug-ins at the start.
    with open(args.makensis_log, encoding="utf-8", errors="replace") as f:
        for line in f:
            if ("$PLUGINSDIR" in line or line.startswith("Plugin command:")
                    or "plug-ins initializing function" in line):
                problems.append("the setup uses a plug-in: %s" % line.strip())
            # Solid compression has the stub unpack all data into one file
            # in TEMP, which it reopens by its path for each file it installs.
            if line.startswith("SetCompressor:") and "/SOLID" in line:
                problems.append("the setup compresses solid: %s" % line.strip())
            # SetOutPath creates its folder: the setup, as administrator,
            # makes none but the install folder (not one at a path that the
            # user's registry gives, such as $DOCUMENTS).
            if line.startswith("SetOutPath:") and line.strip() != 'SetOutPath: "$INSTDIR"':
                problems.append("the setup creates a folder elsewhere: %s" % line.strip())

    # SHA256SUMS: the setup and the image's files, each with its sum, in
    # the form that sha256sum -c reads
    listed = {}
    try:
        with open(os.path.join(args.dist, SUMS), encoding="ascii") as f:
            for line in f:
                m = re.fullmatch(r"([0-9a-f]{64})  (\S.*)\n", line)
                if not m:
                    problems.append("%s: not a line of sha256sum: %r" % (SUMS, line))
                    continue
                listed[m.group(2)] = m.group(1)
    except OSError:
        problems.append("no %s" % SUMS)
    wanted = [SETUP] + ["Orvola/" + n for n in sorted(expected)]
    if sorted(listed) != sorted(wanted):
        problems.append("%s lists %s, not %s" % (SUMS, sorted(listed), sorted(wanted)))
    for name, digest in sorted(listed.items()):
        path = os.path.join(args.dist, *name.split("/"))
        if os.path.isfile(path):
            with open(path, "rb") as f:
                if hashlib.sha256(f.read()).hexdigest() != digest:
                    problems.append("%s: the sum of %s is not that of the file" % (SUMS, name))

    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Makes the release from the built files: the install image <dist>/Orvola/
with exactly the given files, the setup program made from it with makensis,
and <dist>/SHA256SUMS, the SHA-256 sums of the setup and of the image's
files in the form that `sha256sum -c` reads.

Two builds of one commit give the same bytes: every file of the image gets
the commit's time (SOURCE_DATE_EPOCH) as its modification time, which the
setup stores with each file and gives it when it installs it; nothing else
of the build (folder, clock, time zone, umask) reaches the setup."""

import argparse
import hashlib
import os
import shutil
import subprocess
import sys

IMAGE = "Orvola"
SUMS = "SHA256SUMS"


def sha256(path):
    digest = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 16), b""):
            digest.update(block)
    return digest.hexdigest()


def main():
    p = argparse.ArgumentParser(description=__doc__)
    p.add_argument("--dist", required=True, help="the release folder")
    p.add_argument("--setup", required=True, help="the setup program's name in it")
    p.add_argument("--file", action="append", default=[], metavar="NAME=BUILT",
                   help="a file of the image and the build output it is copied from")
    p.add_argument("--epoch-file", required=True, help="holds SOURCE_DATE_EPOCH")
    p.add_argument("--makensis", required=True)
    p.add_argument("--script", required=True, help="the setup's NSIS script")
    p.add_argument("--log", required=True, help="where makensis's output goes (at -V4)")
    args = p.parse_args()

    with open(args.epoch_file, encoding="ascii") as f:
        epoch = int(f.read())

    # the image anew, so that it holds these files and nothing else
    image = os.path.join(args.dist, IMAGE)
    shutil.rmtree(image, ignore_errors=True)
    os.makedirs(image)
    names = []
    for item in args.file:
        name, built = item.split("=", 1)
        path = os.path.join(image, name)
        shutil.copyfile(built, path)
        os.chmod(path, 0o644)
        os.utime(path, (epoch, epoch))
        names.append(name)

    setup = os.path.join(args.dist, args.setup)
    if os.path.exists(setup):
        os.remove(setup)
    subprocess.run([args.makensis, "-V4", "-O" + args.log, "-WX", "-INPUTCHARSET", "UTF8",
                    "-DRELEASE=" + image, "-DOUTFILE=" + setup, args.script], check=True)

    # the setup first, then the image's files as the setup installs them
    lines = ["%s  %s\n" % (sha256(setup), args.setup)]
    lines += ["%s  %s/%s\n" % (sha256(os.path.join(image, n)), IMAGE, n) for n in names]
    with open(os.path.join(args.dist, SUMS), "w", encoding="ascii", newline="\n") as f:
        f.writelines(lines)
    return 0


if __name__ == "__main__":
    sys.exit(main())

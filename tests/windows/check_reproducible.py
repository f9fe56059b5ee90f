#!/usr/bin/env python3
"""Builds the release twice from the sources as they are and compares the
two byte for byte: every file of dist/ (the install image, the setup
program, SHA256SUMS).  The two builds differ in everything but the sources
and the tools: each is made in a copy of the sources of its own, in
folders of other names and depths, with its own build folder, one after
the other, under other time zones, umasks and locales.  A difference names
the file and its first differing offset.  Neither build's folder may
appear in a file of the release (as ANSI or UTF-16 text).

Where the sources are a git checkout, each copy is a clone of its commit
(so that the build finds the commit's time) with the working tree's files
over it; elsewhere a plain copy of the files.  Prints the time each build
took and the SHA-256 sums."""

import argparse
import hashlib
import os
import shutil
import subprocess
import sys
import tempfile
import time

# (folder below the temporary one, environment, umask) of each build; the
# folders' names are found in no file that the build reads
BUILDS = [
    ("first/qx-build-one", {"TZ": "UTC0", "LC_ALL": "C.UTF-8"}, 0o022),
    ("second-build-of-the-same-commit/qx sources two",
     {"TZ": "ORV-14", "LC_ALL": "cs_CZ.UTF-8"}, 0o077),
]
# what the copies leave out: the build's own outputs
LEFT_OUT = ("build", "dist", ".git")


def git(source, *arguments):
    return subprocess.run(("git", "-C", source) + arguments, capture_output=True,
                          check=True).stdout


def is_checkout(source):
    try:
        top = git(source, "rev-parse", "--show-toplevel").decode().strip()
    except (OSError, subprocess.CalledProcessError):
        return False
    return os.path.realpath(top) == os.path.realpath(source)


def copy_sources(source, target):
    """The sources as they are in the working tree, into target."""
    if is_checkout(source):
        subprocess.run(["git", "clone", "--quiet", "--shared", "--no-checkout", source, target],
                       check=True)
        names = [n.decode() for n in
                 git(source, "ls-files", "-z", "--cached", "--others",
                     "--exclude-standard").split(b"\0") if n]
    else:
        os.makedirs(target)
        names = []
        for folder, dirs, files in os.walk(source):
            relative = os.path.relpath(folder, source)
            if relative == ".":
                dirs[:] = [d for d in dirs if d not in LEFT_OUT]
            names += [os.path.normpath(os.path.join(relative, f)) for f in files]
    for name in names:
        path = os.path.join(source, name)
        if not os.path.isfile(path):
            continue  # deleted in the working tree
        os.makedirs(os.path.dirname(os.path.join(target, name)), exist_ok=True)
        shutil.copy(path, os.path.join(target, name))


def build(cmake, sources, environment, umask, log):
    env = dict(os.environ)
    env.update(environment)
    env.pop("SOURCE_DATE_EPOCH", None)

    def set_umask():
        os.umask(umask)
    for command in ([cmake, "--preset", "windows"],
                    [cmake, "--build", "--preset", "windows", "--target", "dist"]):
        done = subprocess.run(command, cwd=sources, env=env, preexec_fn=set_umask,
                              stdout=log, stderr=subprocess.STDOUT)
        if done.returncode != 0:
            return False
    return True


def release_files(dist):
    found = []
    for folder, _, files in os.walk(dist):
        found += [os.path.relpath(os.path.join(folder, f), dist) for f in files]
    return sorted(found)


def first_difference(a, b):
    for k in range(min(len(a), len(b))):
        if a[k] != b[k]:
            return k
    return min(len(a), len(b))


def main():
    p = argparse.ArgumentParser(description=__doc__)
    p.add_argument("--source", required=True, help="the project's folder")
    p.add_argument("--cmake", required=True)
    p.add_argument("--keep", action="store_true", help="keep the two builds")
    args = p.parse_args()

    root = tempfile.mkdtemp(prefix="orvola-reproducible-")
    problems = []
    dists = []
    started = time.monotonic()
    for folder, environment, umask in BUILDS:
        sources = os.path.join(root, folder)
        copy_sources(args.source, sources)
        began = time.monotonic()
        with open(os.path.join(root, os.path.dirname(folder) + ".log"), "w") as log:
            built = build(args.cmake, sources, environment, umask, log)
        print("build in %s (%s, umask %03o): %.1f s"
              % (sources, " ".join("%s=%s" % kv for kv in sorted(environment.items())), umask,
                 time.monotonic() - began))
        if not built:
            problems.append("the build in %s failed; see %s.log"
                            % (sources, os.path.join(root, os.path.dirname(folder))))
            break
        dists.append((sources, os.path.join(sources, "dist")))

    if len(dists) == 2:
        (first, a), (second, b) = dists
        names = release_files(a)
        if names != release_files(b):
            problems.append("the releases hold different files: %s and %s"
                            % (names, release_files(b)))
        if not names:
            problems.append("the release is empty")
        for name in names:
            if not os.path.isfile(os.path.join(b, name)):
                continue
            with open(os.path.join(a, name), "rb") as f:
                one = f.read()
            with open(os.path.join(b, name), "rb") as f:
                other = f.read()
            if one != other:
                offset = first_difference(one, other)
                problems.append("%s differs from offset %d (0x%X) on: %d and %d bytes"
                                % (name, offset, offset, len(one), len(other)))
            for sources in (first, second):
                for form in (sources.encode(), sources.encode("utf-16-le"),
                             os.path.basename(sources).encode(),
                             os.path.basename(sources).encode("utf-16-le")):
                    if form in one or form in other:
                        problems.append("%s holds the build's folder %s" % (name, sources))
                        break
            print("%s  %s" % (hashlib.sha256(one).hexdigest(), name))
            print("%s  %s (second build)" % (hashlib.sha256(other).hexdigest(), name))
    print("both builds: %.1f s" % (time.monotonic() - started))

    for problem in problems:
        print(problem)
    if problems or args.keep:
        print("the builds are kept in %s" % root)
    else:
        shutil.rmtree(root)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())

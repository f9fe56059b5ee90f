#!/usr/bin/env python3
"""Figures of the Windows programs under Wine, printed, not judged:

- the wall time from the start of a process to its first message box, for
  DV2.EXE (15 March 2002), for onebox_styled.exe, a program that does
  nothing but show the viewer's first box of that day (the same caption,
  text and owner window) and carries the viewer's manifest and icon (so
  that its box is the viewer's in every respect: the same visual style, the
  same taskbar button), and for onebox.exe, the same box without either;
  and the ratios
  of the viewer's time to theirs.  The first ratio is what the viewer's own
  weight costs at its start; the second adds what Wine takes to load the
  common controls that draw the visual style;
- the size of each program and the DLLs it imports (the editions DV2.EXE
  and DV.EXE of 2002 and 2001, the test edition DV3.EXE, REMOVE.EXE);
- the size of each file of the release, dist/Orvola/ and the setup program,
  when it has been built.

    figures.py --build build/windows [--runs 21] [--carrier auto|host|guest]

Runs in a Wine session of its own (see wine_session.py), which it ends: on
this machine, or with the guest carrier (guest.py) in the virtual machine,
which it boots and stops.  Absolute times in the virtual machine are those
of software emulation; the ratio of the two programs is what compares."""

import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import guest  # noqa: E402
import run_scenario  # noqa: E402
import wine_session  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
PROJECT = os.path.dirname(os.path.dirname(HERE))
# in the virtual machine: the template prefix of its image and its own disk
GUEST_TEMPLATE = "/var/lib/e2e/template"
GUEST_LOCAL = "/var/lib/e2e/sessions/figures"

FOLDER = "C:\\Orvola měření"


def write_plan(prefix, program, arguments, boxes):
    """The box driver's plan for one run of the program: its command and the
    boxes it is to show, each answered with OK."""
    where = "figures"
    plan = os.path.join(prefix.work, "figures-%s.plan" % program)
    command = prefix.encode('"%s\\%s"%s' % (FOLDER, program, arguments), where)
    lines = ["folder " + prefix.encode(FOLDER, where).hex(), "command " + command.hex(),
             "timeout 30000"]
    for caption, text in boxes:
        lines.append("box OK %s %s" % (run_scenario.hex_or_dash(caption),
                                       run_scenario.hex_or_dash(text)))
    with open(plan, "w", encoding="ascii") as f:
        f.write("\n".join(lines) + "\n")
    return plan


def first_box_time(prefix, plan, program):
    """Milliseconds from CreateProcess to the first box seen, in one run of
    the plan."""
    records = os.path.join(prefix.work, "figures.records")
    code = wine_session.run_logged(
        ["wine", wine_session.unix_to_windows(prefix.driver),
         wine_session.unix_to_windows(plan), wine_session.unix_to_windows(records)],
        prefix.env, prefix.log, 120, check=False)
    found = [f for k, f in run_scenario.read_records(records) if k == "box"]
    if code != 0 or not found:
        raise SystemExit("figures: %s did not run as planned; see %s" % (program, prefix.log))
    return float(found[0]["t"])


def summary(times):
    return "median %6.1f ms   min %6.1f   max %6.1f   (%d runs)" % (
        statistics.median(times), min(times), max(times), len(times))


def imports(objdump, path):
    """{DLL: number of functions imported from it}"""
    out = subprocess.run([objdump, "-p", path], capture_output=True, text=True,
                         errors="replace").stdout
    dlls = {}
    current = None
    for line in out.splitlines():
        m = re.match(r"\s*DLL Name: (\S+)", line)
        if m:
            current = m.group(1)
            dlls[current] = 0
        elif current and re.match(r"\s+[0-9a-f]+\s+\d+\s+\S+", line):
            dlls[current] += 1
        elif not line.strip():
            current = None if current and dlls[current] else current
    return dlls


def programs(build):
    found = {}
    for top, dirs, files in os.walk(build):
        dirs[:] = [d for d in dirs if d != "CMakeFiles"
                   and not d.startswith(("wine", "figures-", "guest"))]
        for name in files:
            if name in ("DV2.EXE", "DV.EXE", "DV3.EXE", "REMOVE.EXE", "onebox.exe",
                        "onebox_styled.exe"):
                found[name] = os.path.join(top, name)
    return found


def measure_times(build, files, runs):
    """The first-box times, in a Wine session of this system (this machine
    or, run there, the virtual machine)."""
    driver = os.path.join(build, "tests", "e2e", "boxdriver.exe")
    session = os.path.join(build, "tests", "e2e", "figures-wine")
    if run_scenario.in_guest():
        wine_session.start(session, driver, os.getpid(), GUEST_LOCAL, GUEST_TEMPLATE)
    else:
        wine_session.start(session, driver, os.getpid())
    try:
        prefix = run_scenario.Prefix(wine_session.load(session), driver,
                                     os.path.join(build, "viewer"), files)
        folder = prefix.unix_path(FOLDER, "figures")
        os.makedirs(folder, exist_ok=True)
        names = ["DV2.EXE", "onebox_styled.exe", "onebox.exe"]
        for name in names:
            shutil.copyfile(files[name], os.path.join(folder, name))
        viewer_boxes = [(b"Verdika 15.3.2002 SZ", prefix.table_text("2002", "15.3.", "SZ", "")),
                        (b"Verdika 15.3.2002 NZ", prefix.table_text("2002", "15.3.", "NZ", ""))]
        # the one-box programs show the viewer's first box
        plans = {"DV2.EXE": write_plan(prefix, "DV2.EXE", " 15.3.2002", viewer_boxes),
                 "onebox_styled.exe": write_plan(prefix, "onebox_styled.exe", "",
                                                 viewer_boxes[:1]),
                 "onebox.exe": write_plan(prefix, "onebox.exe", "", viewer_boxes[:1])}

        def one_run(name):
            return first_box_time(prefix, plans[name], name)

        # the first run of each reads the program from disk into the prefix
        cold = {name: one_run(name) for name in names}
        times = {name: [] for name in names}
        for round_number in range(runs):
            # in turn, so that all see the same machine, each first in a
            # round as often as the others
            turn = round_number % len(names)
            for name in names[turn:] + names[:turn]:
                times[name].append(one_run(name))
        viewer, styled, onebox = (times[name] for name in names)
    finally:
        wine_session.stop(session)
        shutil.rmtree(session, ignore_errors=True)  # its prefix is of no further use

    where = "in the virtual machine (software emulation)" if run_scenario.in_guest() \
        else "on this machine"
    print("Time from the start of the process to its first box, under Wine %s" % where)
    print("  DV2.EXE 15.3.2002  %s" % summary(viewer))
    print("  onebox_styled.exe  %s" % summary(styled))
    print("  onebox.exe         %s" % summary(onebox))
    print("  ratio DV2.EXE / onebox_styled.exe, the same box: %.2f (ratio of the medians; "
          "median of the rounds' own ratios %.2f)"
          % (statistics.median(viewer) / statistics.median(styled),
             statistics.median(v / s for v, s in zip(viewer, styled))))
    print("  ratio DV2.EXE / onebox.exe, the same box without visual style or icon: %.2f "
          "(median of the rounds' own ratios %.2f)"
          % (statistics.median(viewer) / statistics.median(onebox),
             statistics.median(v / o for v, o in zip(viewer, onebox))))
    print("  first runs: DV2.EXE %.1f ms, onebox_styled.exe %.1f ms, onebox.exe %.1f ms"
          % (cold["DV2.EXE"], cold["onebox_styled.exe"], cold["onebox.exe"]))

def measure_in_guest(build, runs):
    """Boots the virtual machine (building its image first if need be) and
    measures there."""
    image = os.path.join(PROJECT, "build", "guest")
    subprocess.run([os.path.join(PROJECT, "scripts", "guest-image.sh"), image], check=True)
    directory = os.path.join(build, "tests", "e2e", "figures-guest")
    guest.start(directory, image, PROJECT, os.getpid())
    try:
        code = guest.run(directory, ["python3", os.path.abspath(__file__), "--build", build,
                                     "--runs", str(runs), "--times-only"],
                         os.getcwd(), {}, 1800)
    finally:
        guest.stop(directory)
    if code != 0:
        raise SystemExit("figures: the measurement in the virtual machine failed (%d)" % code)


def main():
    p = argparse.ArgumentParser(description=__doc__,
                                formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--build", required=True, help="the build folder of the windows preset")
    p.add_argument("--runs", type=int, default=21)
    p.add_argument("--objdump", default="i686-w64-mingw32-objdump")
    p.add_argument("--carrier", default="auto", help="auto, host or guest (see guest.py)")
    p.add_argument("--times-only", action="store_true", help=argparse.SUPPRESS)
    args = p.parse_args()
    build = os.path.abspath(args.build)
    files = programs(build)
    if args.times_only:
        measure_times(build, files, args.runs)
        return 0

    print("Sizes and imports")
    for name in sorted(files, key=str.lower):
        dlls = imports(args.objdump, files[name])
        print("  %-17s %8d bytes   %s" % (name, os.path.getsize(files[name]), ", ".join(
            "%s (%d)" % (dll, n) for dll, n in sorted(dlls.items()))))
    dist = os.path.join(PROJECT, "dist")
    image = os.path.join(dist, "Orvola")
    if os.path.isdir(image):
        print("The release")
        release = [os.path.join(image, n) for n in sorted(os.listdir(image), key=str.lower)]
        release += [os.path.join(dist, n) for n in sorted(os.listdir(dist))
                    if n.endswith("-setup.exe")]
        for path in release:
            print("  %-32s %8d bytes" % (os.path.relpath(path, PROJECT), os.path.getsize(path)))
    sys.stdout.flush()
    try:
        carrier = guest.carrier(args.carrier)
    except guest.GuestError as e:
        raise SystemExit("figures: %s" % e)
    began = time.monotonic()
    if carrier == "guest":
        measure_in_guest(build, args.runs)
    else:
        measure_times(build, files, args.runs)
    print("  (measured in %.0f s)" % (time.monotonic() - began))
    return 0


if __name__ == "__main__":
    sys.exit(main())

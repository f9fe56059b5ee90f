#!/usr/bin/env python3
"""One Wine session for the end-to-end runs: a private virtual X display
(Xvfb on a display number it picks itself), a fresh Wine prefix in Czech
(ANSI code page 1250) and a wineserver that stays up while the runs last.

    wine_session.py start --dir DIR --driver BOXDRIVER.EXE [--local DIR2 --template DIR3]
    wine_session.py stop --dir DIR

`start` writes DIR/session.json, which the scenario runner reads; `stop`
ends everything `start` started.  A watcher started by `start` does the same
when the process that called `start` (ctest) goes away without calling
`stop`.  Nothing of the caller's display or Wine is used.

The prefix and Wine's home are in DIR, or in DIR2 with --local (in the
virtual machine: on its own disk, not on the shared folder, which is slow).
With --template the prefix is a copy of one made before with the same
settings (the virtual machine's image holds one) instead of a new one."""

import argparse
import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from processes import alive, caller_gone, end_process, read_state, write_state  # noqa: E402

STATE = "session.json"

# Czech, so that Wine's ANSI code page is 1250 and Czech file names and
# arguments pass through UTF-8 on the Unix side
LOCALE = "cs_CZ.UTF-8"
# the X11 driver's setting that shows windows at once when there is no
# window manager (otherwise each window waits about two seconds for one)
X11_DRIVER_KEY = r"HKCU\Software\Wine\X11 Driver"


class SessionError(Exception):
    pass


def log(text):
    print("wine session: " + text, flush=True)


def wine_environment(state):
    """The environment of every Wine command of the session."""
    env = {k: v for k, v in os.environ.items()
           if not k.startswith(("LC_", "WINE", "DISPLAY", "WAYLAND", "XAUTHORITY", "XDG_"))
           and k not in ("LANG", "LANGUAGE")}
    env.update({
        # Wine links the user's folders to those of the Unix home and keeps
        # caches there: a home of the session's own leaves the caller's alone
        "HOME": state.get("home") or os.path.join(state["dir"], "home"),
        "LANG": LOCALE,
        "DISPLAY": ":%d" % state["display"],
        "WINEPREFIX": state["prefix"],
        "WINEARCH": "win32",
        "WINEDEBUG": "-all",
        # no offer to install Mono or Gecko, which would wait for an answer,
        # and no menu entries of the desktop for the shortcuts of the prefix
        "WINEDLLOVERRIDES": "mscoree,mshtml=;winemenubuilder.exe=d",
    })
    return env


def unix_to_windows(path):
    """A Unix path as Wine sees it: drive Z: is the Unix root."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def load(directory):
    path = os.path.join(directory, STATE)
    if not os.path.exists(path):
        raise SessionError("no Wine session in %s: the fixture e2e_session_start starts one "
                           "(ctest --preset windows runs it)" % directory)
    return read_state(path)


def run_logged(command, env, logfile, timeout, check=True):
    """Runs a command with its output in the session log, never in the
    caller's pipes: Wine leaves processes running that would hold them open."""
    with open(logfile, "ab") as out:
        out.write(("$ %s\n" % " ".join(command)).encode())
        out.flush()
        result = subprocess.run(command, env=env, stdin=subprocess.DEVNULL, stdout=out,
                                stderr=subprocess.STDOUT, timeout=timeout)
    if check and result.returncode != 0:
        raise SessionError("%s failed with exit code %d; see %s"
                           % (" ".join(command), result.returncode, logfile))
    return result.returncode


def runs_32bit_programs():
    """Wine runs 32-bit programs; some kernels start none (the virtual
    machine carries the runs there, see guest.py)."""
    import guest
    if os.environ.get("ORVOLA_GUEST") or guest.runs_32bit():
        return
    raise SessionError("this machine's kernel starts no 32-bit program, so Wine cannot run "
                       "here; E2E_CARRIER=auto (the default) or guest runs the scenarios in "
                       "the virtual machine")


def copy_template(template, local):
    """The prefix and home of the template, as if made at `local`: the
    absolute links Wine made in them (the user's folders) are made to point
    into the copy."""
    with open(os.path.join(template, "origin"), encoding="utf-8") as f:
        origin = f.read().strip()
    for name in ("prefix", "home"):
        try:
            shutil.copytree(os.path.join(template, name), os.path.join(local, name),
                            symlinks=True)
        except shutil.Error as e:
            source, target, why = e.args[0][0]
            raise SessionError("cannot copy the template prefix (%d files failed; the first, "
                               "%s: %s)" % (len(e.args[0]), target, why))
    for top, dirs, files in os.walk(local):
        for name in dirs + files:
            path = os.path.join(top, name)
            if os.path.islink(path):
                target = os.readlink(path)
                if target == origin or target.startswith(origin + "/"):
                    os.remove(path)
                    os.symlink(local + target[len(origin):], path)


def check_tools():
    missing = [t for t in ("wine", "wineboot", "wineserver", "Xvfb") if not shutil.which(t)]
    if missing:
        raise SessionError("missing %s: scripts/ensure-wine.sh installs them (make test runs it)"
                           % ", ".join(missing))
    locales = subprocess.run(["locale", "-a"], capture_output=True, text=True).stdout.split()
    if not any(name.lower() in ("cs_cz.utf8", "cs_cz.utf-8") for name in locales):
        raise SessionError("the locale %s is not generated: scripts/ensure-wine.sh does it "
                           "(make test runs it)" % LOCALE)


def start_display(directory):
    """Xvfb on a display number it chooses itself (-displayfd), so that
    parallel runs cannot clash."""
    read_end, write_end = os.pipe()
    with open(os.path.join(directory, "xvfb.log"), "wb") as out:
        xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-nolisten", "tcp", "-screen", "0",
             "1024x768x24"],
            stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT,
            pass_fds=(write_end,), start_new_session=True)
    os.close(write_end)
    number = b""
    deadline = time.monotonic() + 30
    with os.fdopen(read_end, "rb") as pipe:
        while not number.endswith(b"\n") and time.monotonic() < deadline:
            chunk = pipe.read(1)
            if not chunk:
                break
            number += chunk
    if not number.strip().isdigit():
        xvfb.kill()
        raise SessionError("Xvfb did not start; see %s" % os.path.join(directory, "xvfb.log"))
    return xvfb.pid, int(number)


def describe(state, driver, logfile):
    """What the prefix's Windows is like, as the box driver sees it."""
    env = wine_environment(state)
    out = os.path.join(state["dir"], "describe.txt")
    run_logged(["wine", unix_to_windows(driver), "--describe", unix_to_windows(out)],
               env, logfile, 120)
    system = {"env": {}}
    with open(out, "rb") as f:
        for line in f.read().decode("ascii").splitlines():
            kind, *fields = line.split(" ")
            values = dict(field.split("=", 1) for field in fields)
            if kind == "system":
                system["acp"] = int(values["acp"])
                system["oemcp"] = int(values["oemcp"])
            elif kind == "env":
                name = bytes.fromhex(values["name"]).decode("ascii")
                system["env"][name.upper()] = bytes.fromhex(values["value"]).hex()
    return system


def start(directory, driver, parent, local=None, template=None):
    began = time.monotonic()
    runs_32bit_programs()
    check_tools()
    os.makedirs(directory, exist_ok=True)
    if os.path.exists(os.path.join(directory, STATE)):
        log("ending the session a previous run left")
        stop(directory)
    logfile = os.path.join(directory, "session.log")
    open(logfile, "wb").close()

    xvfb, display = start_display(directory)
    place = os.path.abspath(local or directory)
    state = {"dir": os.path.abspath(directory), "prefix": os.path.join(place, "prefix"),
             "home": os.path.join(place, "home"), "display": display, "xvfb": xvfb}
    if local:
        state["local"] = place  # `stop` removes it: the guest's disk holds few copies
    # written at once, so that `stop` finds Xvfb whatever fails next
    save(state)
    log("display :%d (Xvfb %d)" % (display, xvfb))

    # a fresh prefix for every run: nothing of an earlier run stays in it
    shutil.rmtree(state["prefix"], ignore_errors=True)
    shutil.rmtree(state["home"], ignore_errors=True)
    env = wine_environment(state)
    if template:
        os.makedirs(place, exist_ok=True)
        copy_template(template, place)
        run_logged(["wineserver", "-p"], env, logfile, 60)  # stays up until `stop`
    else:
        os.makedirs(state["prefix"])
        os.makedirs(state["home"])
        run_logged(["wineserver", "-p"], env, logfile, 60)  # stays up until `stop`
        run_logged(["wineboot", "-i"], env, logfile, 300)
    run_logged(["wine", "reg", "add", X11_DRIVER_KEY, "/v", "Managed", "/d", "N", "/f"],
               env, logfile, 60)
    # Wine's desktop process ends a while after the last window has gone,
    # and the next window then waits seconds for a new one: a window that
    # stays open for the whole session keeps it
    with open(logfile, "ab") as out:
        state["holder"] = subprocess.Popen(
            ["wine", unix_to_windows(driver), "--hold"], env=env, stdin=subprocess.DEVNULL,
            stdout=out, stderr=subprocess.STDOUT, start_new_session=True).pid
    save(state)
    state["system"] = describe(state, driver, logfile)
    if state["system"]["acp"] != 1250:
        raise SessionError("the prefix's ANSI code page is %d, not 1250 (is the locale %s "
                           "there?)" % (state["system"]["acp"], LOCALE))
    if parent:
        state["watcher"] = subprocess.Popen(
            [sys.executable, os.path.abspath(__file__), "watch", "--dir", directory,
             "--parent", str(parent)],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            start_new_session=True).pid
    save(state)
    log("prefix %s ready in %.1f s (ANSI code page %d, OEM code page %d)"
        % (state["prefix"], time.monotonic() - began, state["system"]["acp"],
           state["system"]["oemcp"]))


def save(state):
    write_state(os.path.join(state["dir"], STATE), state)


def stop(directory):
    path = os.path.join(directory, STATE)
    if not os.path.exists(path):
        log("no session to end")
        return
    state = load(directory)
    if "prefix" in state and os.path.isdir(state["prefix"]):
        env = wine_environment(state)
        logfile = os.path.join(directory, "session.log")
        try:
            # ends every Wine process of the prefix, and the server itself
            run_logged(["wineserver", "-k"], env, logfile, 60, check=False)
            run_logged(["wineserver", "-w"], env, logfile, 60, check=False)
        except subprocess.TimeoutExpired:
            log("wineserver did not end in time")
    end_process(state.get("holder"), "--hold", wait=2)
    end_process(state.get("xvfb"), "Xvfb")
    if state.get("local"):
        shutil.rmtree(state["local"], ignore_errors=True)
    os.remove(path)
    watcher = state.get("watcher")
    if watcher and watcher != os.getpid():
        end_process(watcher, "wine_session.py", wait=2)
    log("ended (display :%s)" % state.get("display"))


def watch(directory, parent):
    """Ends the session when its caller is gone and nobody else did."""
    if caller_gone(os.path.join(directory, STATE), parent):
        stop(directory)


def main():
    p = argparse.ArgumentParser(description=__doc__,
                                formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("command", choices=("start", "stop", "watch"))
    p.add_argument("--dir", required=True, help="folder of the session (prefix, logs, state)")
    p.add_argument("--driver", help="boxdriver.exe (start)")
    p.add_argument("--keep", action="store_true",
                   help="start: keep the session when the caller ends (until `stop`)")
    p.add_argument("--local", help="start: the folder of the prefix and Wine's home (default: --dir)")
    p.add_argument("--template", help="start: copy the prefix made in this folder")
    p.add_argument("--parent", type=int, help=argparse.SUPPRESS)
    args = p.parse_args()
    try:
        if args.command == "start":
            if not args.driver:
                p.error("start needs --driver")
            try:
                start(args.dir, args.driver, None if args.keep else os.getppid(),
                      args.local, args.template)
            except BaseException:
                stop(args.dir)
                raise
        elif args.command == "stop":
            stop(args.dir)
        else:
            watch(args.dir, args.parent)
    except (SessionError, subprocess.TimeoutExpired) as e:
        print("wine session: %s" % e, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())

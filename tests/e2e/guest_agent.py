#!/usr/bin/env python3
"""The agent inside the virtual machine (see guest.py): the guest's first
process after its start script.  It runs the commands that the host puts
into the spool folder on the shared project folder, one after another, and
writes each command's output and exit code beside it.

    guest_agent.py --control DIR

In DIR/spool, for a command number N:

    N.cmd      the command (JSON: argv, cwd, env, timeout), written by the host
    N.run      the same, once the agent has taken it
    N.out      its standard output and error, written while it runs
    N.rc       its exit code, written last (a negative number: the signal
               that ended it; "timeout" when the agent ended it)
    N.kill     written by the host: end the command now

A command {"builtin": "poweroff"} ends the guest.  The agent writes
DIR/spool/ready when it has started.  As the first process it also reaps
every orphaned process (Wine leaves many)."""

import argparse
import json
import os
import signal
import subprocess
import sys
import time

POLL = 0.05


def write_atomically(path, text):
    with open(path + ".tmp", "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(path + ".tmp", path)


def reap(children):
    """Waits for every ended child; the exit codes of the agent's own
    commands go into `children` (pid -> code)."""
    while True:
        try:
            pid, status = os.waitpid(-1, os.WNOHANG)
        except ChildProcessError:
            return
        if pid == 0:
            return
        if pid in children:
            children[pid] = os.waitstatus_to_exitcode(status)


def end_group(pid):
    try:
        os.killpg(pid, signal.SIGKILL)
    except OSError:
        pass


def power_off():
    os.sync()
    with open("/proc/sysrq-trigger", "w") as f:
        f.write("o")
    time.sleep(60)


def run_command(spool, number, command, children):
    base = os.path.join(spool, str(number))
    env = {
        "PATH": "/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin",
        "HOME": "/root",
        "LANG": "C.UTF-8",
        "PYTHONUNBUFFERED": "1",
        "PYTHONDONTWRITEBYTECODE": "1",
        # what a run may ask to know: it runs in this guest
        "ORVOLA_GUEST": "1",
    }
    env.update(command.get("env", {}))
    timeout = float(command.get("timeout", 3600))
    with open(base + ".out", "wb") as out:
        try:
            process = subprocess.Popen(command["argv"], cwd=command.get("cwd") or "/",
                                       env=env, stdin=subprocess.DEVNULL, stdout=out,
                                       stderr=subprocess.STDOUT, start_new_session=True)
        except OSError as e:
            out.write(("guest agent: cannot start %s: %s\n" % (command["argv"][0], e)).encode())
            write_atomically(base + ".rc", "127\n")
            return
        children[process.pid] = None
        started = time.monotonic()
        deadline = started + timeout
        result = None
        while result is None:
            time.sleep(POLL)
            reap(children)
            if children[process.pid] is not None:
                result = str(children.pop(process.pid))
                # what the command left behind in its group goes with it
                end_group(process.pid)
                break
            if os.path.exists(base + ".kill") or time.monotonic() > deadline:
                end_group(process.pid)
                while children[process.pid] is None:
                    time.sleep(POLL)
                    reap(children)
                children.pop(process.pid)
                result = "timeout" if not os.path.exists(base + ".kill") else "killed"
                out.write(("\nguest agent: ended after %.0f s (%s)\n"
                           % (time.monotonic() - started, result)).encode())
        # the returncode is ours: keep subprocess from waiting again
        process.returncode = 0
    write_atomically(base + ".rc", result + "\n")


def main():
    p = argparse.ArgumentParser(description=__doc__)
    p.add_argument("--control", required=True)
    args = p.parse_args()
    spool = os.path.join(args.control, "spool")
    os.makedirs(spool, exist_ok=True)
    with open("/proc/uptime") as f:
        uptime = float(f.read().split()[0])
    write_atomically(os.path.join(spool, "ready"), json.dumps({
        "kernel": os.uname().release, "uptime": uptime,
        "clock": time.strftime("%Y-%m-%d %H:%M:%S %Z")}) + "\n")
    print("guest agent: ready after %.1f s" % uptime, flush=True)
    children = {}
    while True:
        reap(children)
        waiting = sorted(int(name[:-4]) for name in os.listdir(spool)
                         if name.endswith(".cmd") and name[:-4].isdigit())
        if not waiting:
            time.sleep(POLL)
            continue
        number = waiting[0]
        base = os.path.join(spool, str(number))
        os.replace(base + ".cmd", base + ".run")
        with open(base + ".run", encoding="utf-8") as f:
            command = json.load(f)
        if command.get("builtin") == "poweroff":
            write_atomically(base + ".rc", "0\n")
            power_off()
        run_command(spool, number, command, children)


if __name__ == "__main__":
    try:
        sys.exit(main())
    except BaseException as e:  # the first process must not end: the kernel would panic
        print("guest agent: %r" % e, flush=True)
        power_off()

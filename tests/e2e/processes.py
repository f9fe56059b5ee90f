"""What the Wine session and the virtual machine share: their state files and
the processes they start and end.

Both keep a small JSON state file in their folder (written whole or not at
all) and end the processes it names: only while a process of that number still
runs the program the state names, since a number left by an earlier run may
belong to another process by now."""

import json
import os
import signal
import time


def read_state(path):
    with open(path, encoding="utf-8") as f:
        return json.load(f)


def write_state(path, state):
    with open(path + ".new", "w", encoding="utf-8") as f:
        json.dump(state, f, indent=1)
    os.replace(path + ".new", path)


def alive(pid):
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return False
    except PermissionError:
        return True
    # a child that has ended but was not waited for is a zombie
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return True


def ours(pid, program):
    """The process still runs `program` (a part of its command line)."""
    try:
        with open("/proc/%d/cmdline" % pid, "rb") as f:
            return program.encode() in f.read()
    except OSError:
        return False


def wait_end(pid, seconds):
    """True when the process has ended within `seconds`."""
    deadline = time.monotonic() + seconds
    while alive(pid) and time.monotonic() < deadline:
        time.sleep(0.05)
    return not alive(pid)


def end_process(pid, program, wait=10):
    """Ends a process that runs `program`, if it still runs: asked first,
    then, after `wait` seconds, killed."""
    if not pid or not alive(pid) or not ours(pid, program):
        return
    os.kill(pid, signal.SIGTERM)
    if not wait_end(pid, wait):
        os.kill(pid, signal.SIGKILL)
        wait_end(pid, 5)


def caller_gone(state_path, parent):
    """Waits while the state file is there; True when the caller `parent`
    ended first (so that what it started must be stopped for it)."""
    while os.path.exists(state_path):
        if not alive(parent):
            return True
        time.sleep(1)
    return False

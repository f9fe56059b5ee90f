#!/usr/bin/env python3
"""The virtual machine that carries the runs under Wine where this machine
starts no 32-bit program, and always the runs that set a clock of their own.

A small Debian guest (scripts/guest-image.sh builds its image) boots under
qemu-system-x86_64 with software emulation.  The project folder is shared
with it over 9p at the same path, so every path of the build is the same
inside; its first process is guest_agent.py, which runs the commands that
`run` hands it through a spool folder.  The root file system is never
changed: each boot writes into an overlay of its own, which `stop` deletes.

    guest.py carrier [--want auto|host|guest]   prints the carrier: host or guest
    guest.py start --dir DIR --image IMAGE --share PROJECT [--keep]
    guest.py run --dir DIR [--timeout S] [--cwd PATH] [--env NAME=VALUE] -- COMMAND...
    guest.py stop --dir DIR

DIR (inside PROJECT) holds the state, the spool, the overlay and the logs:
console.log (what the guest's kernel and start script wrote), qemu.log.
`start` also starts a watcher that stops the guest when its caller (ctest)
goes away without `stop`."""

import argparse
import json
import os
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from processes import alive, caller_gone, end_process, ours, read_state, wait_end, write_state  # noqa: E402

STATE = "guest.json"
BOOT_LIMIT = 300      # seconds from the start of QEMU to the agent's answer
STOP_LIMIT = 60       # seconds from the request to power off to QEMU's end
# the options that work under this QEMU's software emulation: without
# -smap,-smep it faults Wine's 32-bit iret and the guest kernel oopses
QEMU = ["qemu-system-x86_64", "-machine", "q35", "-accel", "tcg,thread=multi",
        "-cpu", "max,-smap,-smep", "-smp", "2", "-m", "3G", "-nic", "none",
        "-display", "none", "-monitor", "none", "-no-reboot"]


class GuestError(Exception):
    pass


def log(text):
    print("guest: " + text, flush=True)


# ---- which carrier ----------------------------------------------------------

def i386_program():
    """The smallest 32-bit Linux program: it ends with exit code 42."""
    import struct
    code = bytes([0xB8, 1, 0, 0, 0,      # mov eax, 1 (exit)
                  0xBB, 42, 0, 0, 0,     # mov ebx, 42
                  0xCD, 0x80])           # int 0x80
    base, ehsize, phsize = 0x08048000, 52, 32
    header = b"\x7fELF" + bytes([1, 1, 1, 0]) + bytes(8) + struct.pack(
        "<HHIIIIIHHHHHH", 2, 3, 1, base + ehsize + phsize, ehsize, 0, 0, ehsize, phsize, 1,
        0, 0, 0)
    size = ehsize + phsize + len(code)
    program = struct.pack("<IIIIIIII", 1, 0, base, base, size, size, 5, 0x1000)
    return header + program + code


def runs_32bit():
    """True when this kernel starts a 32-bit program: tried, not read off."""
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "probe32")
        with open(path, "wb") as f:
            f.write(i386_program())
        os.chmod(path, 0o755)
        try:
            return subprocess.run([path], timeout=30).returncode == 42
        except OSError:
            return False


def carrier(want):
    """host or guest for the runs that need no clock of their own."""
    if want == "guest":
        return "guest"
    capable = runs_32bit()
    if want == "host" and not capable:
        raise GuestError("E2E_CARRIER=host, but this machine's kernel starts no 32-bit "
                         "program, so Wine cannot run here: use E2E_CARRIER=auto (the "
                         "default) or guest")
    return "host" if capable else "guest"


# ---- the guest --------------------------------------------------------------

def load(directory):
    path = os.path.join(directory, STATE)
    if not os.path.exists(path):
        raise GuestError("no guest runs for %s: the fixture e2e_guest_start starts it "
                         "(ctest --preset windows runs it)" % directory)
    return read_state(path)


def save(directory, state):
    write_state(os.path.join(directory, STATE), state)


def tail(path, lines=20):
    try:
        with open(path, "rb") as f:
            text = f.read().decode("utf-8", errors="replace")
    except OSError:
        return "(nothing)"
    return "\n".join("    " + line for line in text.splitlines()[-lines:])


def hex_text(text):
    return text.encode().hex()


def start(directory, image, share, parent):
    began = time.monotonic()
    directory = os.path.abspath(directory)
    share = os.path.abspath(share)
    if os.path.commonpath([directory, share]) != share:
        raise GuestError("the guest's folder %s is not inside the shared folder %s"
                         % (directory, share))
    files = {name: os.path.join(image, name) for name in ("vmlinuz", "initrd.img", "rootfs.ext4")}
    missing = [name for name, path in files.items() if not os.path.isfile(path)]
    if missing:
        raise GuestError("no guest image in %s (%s missing): scripts/guest-image.sh builds "
                         "it, make test runs it" % (image, ", ".join(missing)))
    for tool in ("qemu-system-x86_64", "qemu-img"):
        if not any(os.access(os.path.join(p, tool), os.X_OK)
                   for p in os.environ.get("PATH", "").split(os.pathsep)):
            raise GuestError("%s is missing: scripts/guest-image.sh installs it" % tool)
    os.makedirs(directory, exist_ok=True)
    if os.path.exists(os.path.join(directory, STATE)):
        log("stopping the guest an earlier run left")
        stop(directory)
    spool = os.path.join(directory, "spool")
    if os.path.isdir(spool):
        for name in os.listdir(spool):
            os.remove(os.path.join(spool, name))
    os.makedirs(spool, exist_ok=True)
    overlay = os.path.join(directory, "overlay.qcow2")
    console = os.path.join(directory, "console.log")
    for path in (overlay, console):
        if os.path.exists(path):
            os.remove(path)
    subprocess.run(["qemu-img", "create", "-q", "-f", "qcow2", "-F", "raw", "-b",
                    os.path.abspath(files["rootfs.ext4"]), overlay], check=True, timeout=60)
    append = " ".join([
        "root=/dev/vda", "rw", "console=ttyS0", "panic=1", "quiet", "init=/sbin/e2e-init",
        "orvola.share=" + hex_text(share), "orvola.control=" + hex_text(directory)])
    command = QEMU + [
        "-kernel", files["vmlinuz"], "-initrd", files["initrd.img"], "-append", append,
        "-drive", "file=%s,if=virtio,format=qcow2,cache=unsafe" % overlay,
        "-virtfs", "local,path=%s,mount_tag=project,security_model=none,id=project" % share,
        "-serial", "file:" + console]
    with open(os.path.join(directory, "qemu.log"), "wb") as out:
        out.write(("$ %s\n" % " ".join(command)).encode())
        out.flush()
        qemu = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=out,
                                stderr=subprocess.STDOUT, start_new_session=True)
    state = {"dir": directory, "qemu": qemu.pid, "started": time.time()}
    save(directory, state)  # at once, so that `stop` finds QEMU whatever fails next
    ready = os.path.join(spool, "ready")
    deadline = time.monotonic() + BOOT_LIMIT
    while not os.path.exists(ready):
        if qemu.poll() is not None:
            text = open(console, "rb").read() if os.path.exists(console) else b""
            if b"e2e-init: up" not in text:
                why = "its kernel did not boot to the start script"
            elif b"E2E-INIT-FAILED" in text:
                why = "its start script failed"
            else:
                why = "it ended before its agent answered"
            os.remove(os.path.join(directory, STATE))
            raise GuestError("the guest stopped at once (QEMU exit code %d): %s\n  console:\n%s"
                             "\n  qemu.log:\n%s" % (qemu.returncode, why, tail(console),
                                                    tail(os.path.join(directory, "qemu.log"))))
        if time.monotonic() > deadline:
            stop(directory)
            raise GuestError("the guest did not answer within %d s\n  console:\n%s"
                             % (BOOT_LIMIT, tail(console)))
        time.sleep(0.2)
    with open(ready, encoding="utf-8") as f:
        info = json.load(f)
    if parent:
        state["watcher"] = subprocess.Popen(
            [sys.executable, os.path.abspath(__file__), "watch", "--dir", directory,
             "--parent", str(parent)],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            start_new_session=True).pid
    state["boot"] = time.monotonic() - began
    save(directory, state)
    log("booted in %.1f s (kernel %s, software emulation, clock %s)"
        % (state["boot"], info["kernel"], info["clock"]))


def submit(directory, command):
    spool = os.path.join(directory, "spool")
    numbers = [int(name.split(".")[0]) for name in os.listdir(spool)
               if name.split(".")[0].isdigit()]
    number = max(numbers, default=0) + 1
    path = os.path.join(spool, "%d.cmd" % number)
    with open(path + ".new", "w", encoding="utf-8") as f:
        json.dump(command, f)
    os.replace(path + ".new", path)
    return os.path.join(spool, str(number))


def run(directory, argv, cwd, env, timeout):
    """Runs a command in the guest; its output comes here as it is written.
    Returns its exit code."""
    state = load(directory)
    if not alive(state["qemu"]):
        raise GuestError("the guest has stopped; see %s" % os.path.join(directory, "console.log"))
    base = submit(directory, {"argv": argv, "cwd": cwd, "env": env, "timeout": timeout})
    began = time.monotonic()
    position = 0
    interrupted = []

    def on_signal(number, frame):
        interrupted.append(number)
    old = {s: signal.signal(s, on_signal) for s in (signal.SIGTERM, signal.SIGINT)}
    try:
        while True:
            done = os.path.exists(base + ".rc")
            if os.path.exists(base + ".out"):
                with open(base + ".out", "rb") as f:
                    f.seek(position)
                    chunk = f.read()
                position += len(chunk)
                sys.stdout.buffer.write(chunk)
                sys.stdout.flush()
            if done:
                break
            if interrupted and not os.path.exists(base + ".kill"):
                open(base + ".kill", "w").close()
            if not alive(state["qemu"]):
                raise GuestError("the guest stopped while it ran %s; see %s"
                                 % (" ".join(argv), os.path.join(directory, "console.log")))
            # the agent ends the command at its time limit; this is the limit of last resort
            if time.monotonic() - began > timeout + 60:
                raise GuestError("the guest did not answer within %d s" % (timeout + 60))
            time.sleep(0.1)
    finally:
        for number, handler in old.items():
            signal.signal(number, handler)
    with open(base + ".rc", encoding="utf-8") as f:
        result = f.read().strip()
    if result in ("timeout", "killed"):
        raise GuestError("%s was ended in the guest (%s after %.0f s)"
                         % (" ".join(argv), result, time.monotonic() - began))
    code = int(result)
    return code if code >= 0 else 128 - code


def stop(directory):
    path = os.path.join(directory, STATE)
    if not os.path.exists(path):
        log("no guest to stop")
        return
    state = load(directory)
    qemu = state.get("qemu")
    if qemu and alive(qemu) and ours(qemu, "qemu-system"):
        if os.path.exists(os.path.join(directory, "spool", "ready")):
            submit(directory, {"builtin": "poweroff"})
        if not wait_end(qemu, STOP_LIMIT):
            log("the guest did not power off within %d s: ending QEMU" % STOP_LIMIT)
            end_process(qemu, "qemu-system")
    overlay = os.path.join(directory, "overlay.qcow2")
    if os.path.exists(overlay):
        os.remove(overlay)
    os.remove(path)
    watcher = state.get("watcher")
    if watcher and watcher != os.getpid():
        end_process(watcher, "guest.py", wait=2)
    log("stopped; it ran %.0f s" % (time.time() - state.get("started", time.time())))


def watch(directory, parent):
    """Stops the guest when its caller is gone and nobody else did."""
    if caller_gone(os.path.join(directory, STATE), parent):
        stop(directory)


def main():
    p = argparse.ArgumentParser(description=__doc__,
                                formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("command", choices=("carrier", "start", "run", "stop", "watch"))
    p.add_argument("--want", default="auto", help="carrier: auto, host or guest")
    p.add_argument("--dir", help="the guest's folder (state, spool, overlay, logs)")
    p.add_argument("--image", help="start: the folder of the image (scripts/guest-image.sh)")
    p.add_argument("--share", help="start: the project folder, shared at the same path")
    p.add_argument("--keep", action="store_true",
                   help="start: keep the guest when the caller ends (until `stop`)")
    p.add_argument("--timeout", type=float, default=1800, help="run: time limit in seconds")
    p.add_argument("--cwd", help="run: the working folder in the guest")
    p.add_argument("--env", action="append", default=[], metavar="NAME=VALUE",
                   help="run: a variable of the command's environment")
    p.add_argument("--parent", type=int, help=argparse.SUPPRESS)
    argv = sys.argv[1:]
    command = []
    if "--" in argv:  # run: the command follows "--"
        command = argv[argv.index("--") + 1:]
        argv = argv[:argv.index("--")]
    args = p.parse_args(argv)
    args.argv = command
    try:
        if args.command == "carrier":
            want = args.want or "auto"
            if want not in ("auto", "host", "guest"):
                p.error("E2E_CARRIER is auto, host or guest, not %r" % want)
            print(carrier(want))
            return 0
        if not args.dir:
            p.error("%s needs --dir" % args.command)
        if args.command == "start":
            if not args.image or not args.share:
                p.error("start needs --image and --share")
            try:
                start(args.dir, args.image, args.share, None if args.keep else os.getppid())
            except BaseException:
                if os.path.exists(os.path.join(args.dir, STATE)):
                    stop(args.dir)
                raise
        elif args.command == "run":
            if not args.argv:
                p.error("run needs a command")
            env = dict(item.split("=", 1) for item in args.env)
            return run(args.dir, args.argv, args.cwd or os.getcwd(), env, args.timeout)
        elif args.command == "stop":
            stop(args.dir)
        else:
            watch(args.dir, args.parent)
    except (GuestError, subprocess.SubprocessError, OSError) as e:
        print("guest: %s" % e, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/bin/sh
# The small virtual machine that runs the Windows programs under Wine where
# this machine's kernel starts no 32-bit program, and always the runs that
# need a clock of their own: Debian bookworm (amd64, whose kernel runs 32-bit
# programs) with Wine for 32-bit programs, a virtual display, the Czech
# locale, the time zone of Prague and Python, nothing else.
#
#     scripts/guest-image.sh [FOLDER]        (default: build/guest)
#
# FOLDER receives vmlinuz, initrd.img and rootfs.ext4 (the root file system,
# which the runs never change: they boot it under a throw-away overlay), and
# recipe.sha256, the digest of this script.  A folder whose digest is that of
# this script is kept as it is; any change of the script builds the image
# anew.  The packages come from the Debian mirror this machine's apt uses.
#
# The root file system also holds a Wine prefix made once, here, by the
# guest itself (/var/lib/e2e/template): a session in the guest copies it
# instead of waiting for `wineboot -i` under emulation.
#
# Needs root (debootstrap, chroot); through sudo otherwise.  Every step has a
# time limit; a failure names its step and cause.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
out=${1:-$here/../build/guest}
mkdir -p "$out"
out=$(cd "$out" && pwd)
recipe=$(sha256sum "$0" | cut -d' ' -f1)

if [ -f "$out/recipe.sha256" ] && [ "$(cat "$out/recipe.sha256")" = "$recipe" ] &&
   [ -f "$out/rootfs.ext4" ] && [ -f "$out/vmlinuz" ] && [ -f "$out/initrd.img" ]; then
  echo "guest image: up to date ($out)"
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then
    exec sudo "$0" "$out"
  fi
  echo "guest image: building it needs root (debootstrap, chroot)" >&2
  exit 1
fi

SUITE=bookworm
# what the runs in the guest use, and nothing more
PACKAGES="wine wine32:i386 xvfb locales python3 tzdata kmod linux-image-amd64"

began=$(date +%s)
step_began=$began
step() {
  now=$(date +%s)
  printf 'guest image: %s (%d s so far)\n' "$1" $((now - began))
  step_began=$now
}
done_step() {
  now=$(date +%s)
  printf 'guest image:   done in %d s\n' $((now - step_began))
}
die() {
  echo "guest image: $*" >&2
  exit 1
}
# runs a command with a time limit; on failure names the step and shows the
# end of its log
limited() {
  seconds=$1
  what=$2
  shift 2
  status=0
  timeout --kill-after=30 "$seconds" "$@" >>"$work/build.log" 2>&1 || status=$?
  if [ "$status" -ne 0 ]; then
    tail -n 25 "$work/build.log" >&2
    if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
      die "$what did not finish within $seconds s (log: $work/build.log)"
    fi
    die "$what failed with exit code $status (log: $work/build.log)"
  fi
}

work="$out/work"
root="$work/rootfs"
cleanup() {
  for m in dev/pts dev proc sys; do
    if mountpoint -q "$root/$m" 2>/dev/null; then umount -l "$root/$m" || true; fi
  done
}
trap cleanup EXIT INT TERM

step "tools on this machine"
if ! timeout 1200 "$here/ensure-packages.sh" debootstrap qemu-system-x86 qemu-utils e2fsprogs; then
  die "could not install debootstrap, QEMU and e2fsprogs here (is apt's mirror reachable?)"
fi
done_step

# The mirror: the first Debian archive that this machine's apt sources name
# (deb822 .sources files or one-line sources.list entries), never a security
# or foreign archive.
step "the package mirror from apt's sources"
mirror=$(python3 - <<'EOF'
import glob, re
found = []
for path in sorted(glob.glob("/etc/apt/sources.list.d/*.sources")):
    with open(path, encoding="utf-8", errors="replace") as f:
        for stanza in re.split(r"\n\s*\n", f.read()):
            fields = {}
            for line in stanza.splitlines():
                if line.startswith("#") or ":" not in line:
                    continue
                key, _, value = line.partition(":")
                fields[key.strip().lower()] = value.split()
            if "deb" not in fields.get("types", []) or fields.get("enabled", ["yes"])[0] == "no":
                continue
            suites = fields.get("suites", [])
            if any(not s.endswith("-security") for s in suites) and \
                    any(s.startswith(("bookworm", "trixie", "sid", "stable", "testing", "unstable"))
                        for s in suites):
                found += fields.get("uris", [])
for path in ["/etc/apt/sources.list"] + sorted(glob.glob("/etc/apt/sources.list.d/*.list")):
    try:
        lines = open(path, encoding="utf-8", errors="replace").read().splitlines()
    except OSError:
        continue
    for line in lines:
        words = re.sub(r"\[[^]]*\]", "", line.split("#", 1)[0]).split()
        if len(words) >= 3 and words[0] == "deb" and not words[2].endswith("-security") and \
                words[2].startswith(("bookworm", "trixie", "sid", "stable", "testing", "unstable")):
            found.append(words[1])
for uri in found:
    if uri.startswith(("http://", "https://", "file:/")) and "security" not in uri:
        print(uri.rstrip("/"))
        break
EOF
)
[ -n "$mirror" ] || die "no Debian mirror in this machine's apt sources (/etc/apt/sources.list, /etc/apt/sources.list.d/)"
echo "guest image:   $mirror"
done_step

# an earlier build that was stopped may have left its mounts
cleanup
rm -rf --one-file-system "$work"
mkdir -p "$work"
: >"$work/build.log"

step "debootstrap $SUITE (minbase) from the mirror"
limited 1200 "debootstrap" debootstrap --variant=minbase --include=ca-certificates \
  "$SUITE" "$root" "$mirror"
done_step

step "Wine, the display, the locale, Python and the kernel inside"
# no service starts inside the chroot
printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
chmod 755 "$root/usr/sbin/policy-rc.d"
mount -t proc proc "$root/proc"
mount -t sysfs sys "$root/sys"
mount --bind /dev "$root/dev"
mount --bind /dev/pts "$root/dev/pts"
# a command inside, with an environment of its own
in_root="$work/in-root"
printf '#!/bin/sh\nexec chroot "%s" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive LANG=C.UTF-8 "$@"\n' \
  "$root" >"$in_root"
chmod 755 "$in_root"
limited 60 "adding the i386 architecture" "$in_root" dpkg --add-architecture i386
limited 600 "apt-get update in the guest" "$in_root" apt-get update
# shellcheck disable=SC2086
if ! timeout --kill-after=30 1800 "$in_root" apt-get install -y --no-install-recommends $PACKAGES >>"$work/build.log" 2>&1; then
  tail -n 25 "$work/build.log" >&2
  if grep -q "Unable to locate package\|has no installation candidate" "$work/build.log"; then
    die "a package is missing from the mirror: $(grep -o "Unable to locate package.*\|Package .* has no installation candidate" "$work/build.log" | head -n 3 | tr '\n' ' ')"
  fi
  die "installing $PACKAGES failed (log: $work/build.log)"
fi
done_step

step "the Czech locale, the time zone, the start script"
sed -i 's/^# *cs_CZ\.UTF-8 UTF-8/cs_CZ.UTF-8 UTF-8/' "$root/etc/locale.gen"
grep -q '^cs_CZ\.UTF-8 UTF-8' "$root/etc/locale.gen" || echo 'cs_CZ.UTF-8 UTF-8' >>"$root/etc/locale.gen"
limited 300 "locale-gen" "$in_root" locale-gen
ln -sf /usr/share/zoneinfo/Europe/Prague "$root/etc/localtime"
echo Europe/Prague >"$root/etc/timezone"
echo orvola-guest >"$root/etc/hostname"

# The guest's first process.  It mounts what a system needs, then either
# makes the Wine prefix that sessions copy (orvola.mode=prepare, while the
# image is built) or mounts the project folder that the host shares at the
# same path and hands over to the agent there, which runs the host's
# commands.  Parameters (hex-encoded paths) come on the kernel command line.
cat >"$root/sbin/e2e-init" <<'EOF'
#!/bin/sh
PATH=/usr/sbin:/usr/bin:/sbin:/bin
export PATH
# the initrd has moved /dev, /proc, /sys and /run here already
mountpoint -q /proc || mount -t proc proc /proc
mountpoint -q /sys || mount -t sysfs sys /sys
mountpoint -q /dev || mount -t devtmpfs dev /dev
mkdir -p /dev/pts /dev/shm
mountpoint -q /dev/pts || mount -t devpts devpts /dev/pts
mountpoint -q /dev/shm || mount -t tmpfs tmpfs /dev/shm
mountpoint -q /run || mount -t tmpfs tmpfs /run
mount -t tmpfs tmpfs /tmp
hostname orvola-guest
param() { sed -n "s/.*\\b$1=\\([^ ]*\\).*/\\1/p" /proc/cmdline; }
unhex() { python3 -c 'import sys; print(bytes.fromhex(sys.argv[1]).decode())' "$1"; }
mode=$(param orvola.mode)
echo "e2e-init: up ($(date -u '+%Y-%m-%d %H:%M:%S UTC'), mode ${mode:-agent})"
if [ "$mode" = prepare ]; then
  # the same settings as every session of the tests (tests/e2e/wine_session.py)
  run=/var/lib/e2e/run
  rm -rf "$run" /var/lib/e2e/template
  mkdir -p "$run/prefix" "$run/home"
  Xvfb :90 -nolisten tcp -screen 0 1024x768x24 >/dev/null 2>&1 &
  sleep 2
  env HOME="$run/home" LANG=cs_CZ.UTF-8 DISPLAY=:90 WINEPREFIX="$run/prefix" \
      WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml=;winemenubuilder.exe=d' \
      sh -c 'wineboot -i && wine reg add "HKCU\\Software\\Wine\\X11 Driver" /v Managed /d N /f && wineserver -w'
  status=$?
  if [ $status -eq 0 ]; then
    # where it was made: a copy points Wine's links into itself instead
    echo "$run" >"$run/origin"
    mv "$run" /var/lib/e2e/template
    sync
    echo "E2E-PREPARE-OK"
  else
    echo "E2E-PREPARE-FAILED $status"
  fi
  sync
  echo o >/proc/sysrq-trigger
  sleep 60
fi
modprobe 9pnet_virtio && modprobe 9p || echo "e2e-init: no 9p modules"
share=$(unhex "$(param orvola.share)")
control=$(unhex "$(param orvola.control)")
mkdir -p "$share"
if ! mount -t 9p -o trans=virtio,version=9p2000.L,msize=524288,cache=none project "$share"; then
  echo "E2E-INIT-FAILED cannot mount the project folder at $share"
  echo o >/proc/sysrq-trigger
  sleep 60
fi
exec python3 "$share/tests/e2e/guest_agent.py" --control "$control"
EOF
chmod 755 "$root/sbin/e2e-init"
done_step

step "the kernel, its initrd and the root file system image"
kernel=$(ls "$root"/boot/vmlinuz-* 2>/dev/null | sort | tail -n 1)
initrd=$(ls "$root"/boot/initrd.img-* 2>/dev/null | sort | tail -n 1)
[ -n "$kernel" ] && [ -n "$initrd" ] || die "the guest has no kernel or initrd in /boot"
cp "$kernel" "$work/vmlinuz"
cp "$initrd" "$work/initrd.img"
cleanup
"$in_root" apt-get clean >/dev/null 2>&1 || true
rm -rf "$root"/var/lib/apt/lists/* "$root"/usr/share/doc/* "$root"/usr/share/man/* \
       "$root"/usr/share/info/* "$root"/boot/* "$root/usr/sbin/policy-rc.d"
# room for two copies of the Wine prefix (a session's and the template),
# and more: the file is sparse, free room costs nothing here
size_mb=$(( $(du -sm "$root" | cut -f1) * 11 / 10 + 4096 ))
rm -f "$work/rootfs.ext4"
truncate -s "${size_mb}M" "$work/rootfs.ext4"
limited 600 "mkfs.ext4" mkfs.ext4 -q -F -L orvola-guest -d "$root" "$work/rootfs.ext4"
rm -rf --one-file-system "$root"
echo "guest image:   root file system ${size_mb} MB (sparse)"
done_step

step "the guest's first boot: the Wine prefix that sessions copy"
# the image itself, written: this boot is part of the recipe.  Under
# emulation on a busy machine Wine's first start has been seen to give up
# (E2E-PREPARE-FAILED); the guest starts that step afresh each time, so a
# second boot tries it once more before the build fails.
prepared=no
for attempt in 1 2; do
  limited 900 "the guest's first boot (attempt $attempt)" qemu-system-x86_64 \
    -machine q35 -accel tcg,thread=multi -cpu max,-smap,-smep -smp 2 -m 2G \
    -kernel "$work/vmlinuz" -initrd "$work/initrd.img" \
    -append "root=/dev/vda rw console=ttyS0 panic=1 init=/sbin/e2e-init orvola.mode=prepare" \
    -drive "file=$work/rootfs.ext4,if=virtio,format=raw" \
    -nic none -display none -monitor none -serial "file:$work/prepare-console.log" -no-reboot
  if grep -q "E2E-PREPARE-OK" "$work/prepare-console.log"; then
    prepared=yes
    break
  fi
  grep -q "e2e-init: up" "$work/prepare-console.log" || break
  echo "guest image:   the Wine prefix was not made ($(grep -o 'E2E-PREPARE-FAILED.*' "$work/prepare-console.log"))"
done
if [ "$prepared" != yes ]; then
  tail -n 25 "$work/prepare-console.log" >&2
  if ! grep -q "e2e-init: up" "$work/prepare-console.log"; then
    die "the guest's kernel did not boot to its start script (console: $work/prepare-console.log)"
  fi
  die "the guest could not make its Wine prefix (console: $work/prepare-console.log)"
fi
done_step

mv "$work/vmlinuz" "$work/initrd.img" "$work/rootfs.ext4" "$out/"
echo "$recipe" >"$out/recipe.sha256"
step "ready in $out"

#!/usr/bin/env python3
"""Checks that a built Windows program is what we ship: a 32-bit GUI program
for Intel 80386 that imports system DLLs only, limits the search for the
DLLs it loads later to the system folder, carries its manifest and version
resource, as its first icon one of the sizes the shell asks for, and is no
larger than it may be.  A program run as administrator depends on no
side-by-side assembly, which a ".local" folder beside it could redirect.
Our programs carry 0 as their time stamp and their right checksum."""

import argparse
import os
import re
import struct
import subprocess
import sys

# DLLs every Windows system has; a program that needs anything else would
# not start on a machine without it
SYSTEM_DLLS = {"KERNEL32.DLL", "USER32.DLL", "SHELL32.DLL", "ADVAPI32.DLL", "MSVCRT.DLL",
               "GDI32.DLL", "OLE32.DLL", "SHLWAPI.DLL", "COMCTL32.DLL"}


# the sizes of the first icon: taskbar and small icons, Start menu, large
# icons, and the largest views of today's Explorer
ICON_SIZES = [16, 24, 32, 48, 256]
RT_ICON = 3
RT_GROUP_ICON = 14


def resources(data):
    """The program's resource directory: (section bytes, RVA of the
    section) of the section that holds it, or None."""
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        return None
    sections, optional_size = struct.unpack_from("<H12xH", data, pe + 6)
    optional = pe + 24
    if struct.unpack_from("<H", data, optional)[0] != 0x10B:
        return None
    rva, size = struct.unpack_from("<II", data, optional + 96 + 2 * 8)
    table = optional + optional_size
    for k in range(sections):
        vsize, vaddr, rawsize, raw = struct.unpack_from("<8xIIII", data, table + 40 * k)
        if vaddr <= rva < vaddr + max(vsize, rawsize):
            return data[raw:raw + rawsize], vaddr, rva
    return None


def directory_entries(section, root, offset):
    """(name or id, offset, is a directory) of a resource directory, in
    order: names first, then ids, as Windows keeps them.  Offsets count
    from the root directory."""
    named, ids = struct.unpack_from("<12xHH", section, root + offset)
    entries = []
    for k in range(named + ids):
        name, target = struct.unpack_from("<II", section, root + offset + 16 + 8 * k)
        entries.append((name, target & 0x7FFFFFFF, bool(target & 0x80000000)))
    return entries


def first_leaf(section, root, offset):
    """The data (RVA, size) of the first language of a resource."""
    _, target, is_dir = directory_entries(section, root, offset)[0]
    while is_dir:
        _, target, is_dir = directory_entries(section, root, target)[0]
    return struct.unpack_from("<II", section, root + target)


def icon_problems(program):
    """What is wrong with the program's first icon; also its sizes."""
    with open(program, "rb") as f:
        data = f.read()
    found = resources(data)
    if found is None:
        return ["no resources"], []
    section, base, root = found
    root -= base
    types = {name: (target, is_dir)
             for name, target, is_dir in directory_entries(section, root, 0)}
    if RT_GROUP_ICON not in types or RT_ICON not in types:
        return ["no icon"], []

    def read(rva, size):
        return section[rva - base:rva - base + size]

    group_rva, group_size = first_leaf(section, root, types[RT_GROUP_ICON][0])
    group = read(group_rva, group_size)
    reserved, kind, count = struct.unpack_from("<HHH", group, 0)
    if (reserved, kind) != (0, 1):
        return ["the first icon group is not an icon"], []
    images = {name: target
              for name, target, _ in directory_entries(section, root, types[RT_ICON][0])}
    problems, sizes = [], []
    for k in range(count):
        width, height, _, _, _, _, size, ident = struct.unpack_from("<BBBBHHIH", group, 6 + 14 * k)
        width, height = width or 256, height or 256
        sizes.append(width)
        if ident not in images:
            problems.append("icon image %d of %dx%d is missing" % (ident, width, height))
            continue
        image = read(*first_leaf(section, root, images[ident]))
        # the image's own size: a PNG's header, or a bitmap's (twice as
        # high, for its mask)
        if image[:8] == b"\x89PNG\r\n\x1a\n":
            actual = struct.unpack_from(">II", image, 16)
        else:
            w, h = struct.unpack_from("<ii", image, 4)
            actual = (w, h // 2)
        if actual != (width, height) or len(image) != size:
            problems.append("icon image of %dx%d holds %dx%d in %d bytes, not %d"
                            % (width, height, actual[0], actual[1], len(image), size))
    if sorted(sizes) != ICON_SIZES:
        problems.append("first icon has the sizes %s, not %s" % (sorted(sizes), ICON_SIZES))
    return problems, sorted(sizes)


def pe_checksum(data):
    """The checksum that Windows computes over a program file (as
    CheckSumMappedFile does): its 16-bit words added with carry, the
    header's checksum field counted as 0, plus the file's length."""
    field = struct.unpack_from("<I", data, 0x3C)[0] + 24 + 64
    padded = data + b"\0" * (len(data) % 2)
    words = struct.unpack("<%dH" % (len(padded) // 2), padded)
    total = sum(words) - sum(struct.unpack_from("<2H", data, field))
    while total >> 16:
        total = (total & 0xFFFF) + (total >> 16)
    return total + len(data)


def stamp_problems(image):
    """What is wrong with the program's time stamp and checksum: the time
    stamp is 0, so that a build made later gives the same bytes, and the
    checksum is the program's own (the system checks it for drivers, some
    tools for programs)."""
    pe = struct.unpack_from("<I", image, 0x3C)[0]
    stamp = struct.unpack_from("<I", image, pe + 8)[0]
    stored = struct.unpack_from("<I", image, pe + 24 + 64)[0]
    problems = []
    if stamp != 0:
        problems.append("time stamp 0x%08X, not 0: the time of the build is in the program" % stamp)
    if stored != pe_checksum(image):
        problems.append("checksum 0x%08X, not the program's 0x%08X" % (stored, pe_checksum(image)))
    return problems


def run(*command):
    return subprocess.run(command, check=True, capture_output=True, text=True,
                          errors="replace").stdout


def check(program, objdump, windres, level, product_version, ours=True):
    """The DLLs the program imports and what is wrong with it.  A program
    that is not ours (the setup's stub, which its maker builds) is not
    checked for how it loads DLLs or which assemblies it uses."""
    problems = []
    headers = run(objdump, "-p", program)
    if "file format pei-i386" not in headers:
        problems.append("not a PE32 program for Intel 80386")
    if not re.search(r"^Magic\s+010b\s+\(PE32\)", headers, re.M):
        problems.append("not PE32")
    if not re.search(r"^Subsystem\s+00000002\s+\(Windows GUI\)", headers, re.M):
        problems.append("not a Windows GUI program (a console would open)")
    dlls = sorted(set(re.findall(r"DLL Name: (\S+)", headers)))
    foreign = [d for d in dlls if d.upper() not in SYSTEM_DLLS]
    if foreign:
        problems.append("imports DLLs that are not part of Windows: %s" % ", ".join(foreign))

    # the DLL search is limited at run time: the calls are looked up by name,
    # not imported, so that the program still starts where they are missing
    with open(program, "rb") as f:
        image = f.read()
    for call in ("SetDefaultDllDirectories", "SetDllDirectoryA") if ours else ():
        if re.search(r"^\s*(\[\s*\d+\]|[0-9a-f]+)?\s*\d*\s+%s$" % call, headers, re.M):
            problems.append("imports %s, which older systems lack" % call)
        elif call.encode() + b"\0" not in image:
            problems.append("does not limit the DLL search (no %s)" % call)

    if ours:
        problems += stamp_problems(image)

    # the manifest as it lies in the program file (windres may print it as
    # a wide string)
    levels = [m.decode() for m in re.findall(rb'requestedExecutionLevel\s+level="(\w+)"', image)]
    if levels != [level]:
        problems.append("manifest asks for %s, not %s" % (levels or "nothing", level))
    if ours and level == "requireAdministrator" and re.search(rb"dependentAssembly", image):
        problems.append("manifest of a program run as administrator depends on an assembly")
    resources = run(windres, "-i", program, "-O", "rc")
    for name, value in (("ProductName", "Orvola"), ("ProductVersion", product_version),
                        ("OriginalFilename", os.path.basename(program))):
        if not re.search(r'VALUE "%s", "%s"' % (name, re.escape(value)), resources):
            problems.append('version resource without %s "%s"' % (name, value))
    return dlls, problems


def main():
    p = argparse.ArgumentParser(description=__doc__)
    p.add_argument("program")
    p.add_argument("--objdump", required=True)
    p.add_argument("--windres", required=True)
    p.add_argument("--level", required=True, help="requested execution level of the manifest")
    p.add_argument("--product-version", required=True)
    p.add_argument("--max-bytes", type=int, required=True,
                   help="the largest the program file may be")
    args = p.parse_args()

    dlls, problems = check(args.program, args.objdump, args.windres, args.level,
                           args.product_version)
    icon, sizes = icon_problems(args.program)
    problems += icon
    size = os.path.getsize(args.program)
    if size > args.max_bytes:
        problems.append("%d bytes, more than %d" % (size, args.max_bytes))
    print("%s: %d bytes (at most %d); imports %s; first icon %s"
          % (args.program, size, args.max_bytes, ", ".join(dlls),
             ", ".join(map(str, sizes)) or "none"))
    for problem in problems:
        print("%s: %s" % (args.program, problem))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Checks the shipped Windows programs as a loader would see them: every imported DLL and
function must be on the allowed list (functions that Windows 95 and Windows NT 4.0 both
export), nothing is imported by ordinal, no C run-time DLL, the OS and subsystem versions
in the PE header are 4.0, and the file is no larger than its limit. The file must also be
the same wherever and whenever it was built: no link time in its header, and no trace of the
folder it was built in (--source-dir).

usage: check_imports.py --allowed LIST [--max-size BYTES] [--source-dir DIR] PROGRAM...
Every entry of LIST must be used by at least one PROGRAM, so that the list stays what the
programs need. Exit status 0 when all holds; the faults are printed otherwise."""
import argparse
import struct
import sys

RUNTIME_DLLS = ("msvcr", "msvcp", "ucrt", "vcruntime", "api-ms-win-crt", "libstdc++",
                "libgcc", "libwinpthread")


class PeError(Exception):
    pass


def unpack(data, fmt, offset):
    size = struct.calcsize(fmt)
    if offset < 0 or offset + size > len(data):
        raise PeError("the file ends inside a header at offset %d" % offset)
    return struct.unpack_from(fmt, data, offset)


def pe_layout(data):
    """Where a PE image's parts are: (machine, magic, optional header offset, data directories
    offset, offset_of) where offset_of maps an RVA to a file offset."""
    if data[:2] != b"MZ":
        raise PeError("no MZ header")
    (pe_offset,) = unpack(data, "<I", 0x3C)
    if data[pe_offset:pe_offset + 4] != b"PE\0\0":
        raise PeError("no PE signature")
    coff = pe_offset + 4
    machine, sections, _, _, _, optional_size, _ = unpack(data, "<HHIIIHH", coff)
    opt = coff + 20
    (magic,) = unpack(data, "<H", opt)
    if magic not in (0x10B, 0x20B):
        raise PeError("unknown optional header magic 0x%x" % magic)
    directories = opt + (96 if magic == 0x10B else 112)
    table = opt + optional_size
    spans = []
    for i in range(sections):
        _, vsize, vaddr, raw_size, raw_offset = unpack(data, "<8sIIII", table + 40 * i)
        spans.append((vaddr, max(vsize, raw_size), raw_offset))

    def offset_of(rva):
        for vaddr, size, raw in spans:
            if vaddr <= rva < vaddr + size:
                return raw + rva - vaddr
        raise PeError("address 0x%x lies in no section" % rva)

    return machine, magic, opt, directories, offset_of


def read_pe(data):
    """The header fields and the import table of a PE image: a dict with 'machine',
    'os_version', 'subsystem_version', 'subsystem' and 'imports', a list of
    (dll, function) where function is a name or an int for an import by ordinal."""
    machine, magic, opt, directories, offset_of = pe_layout(data)
    os_major, os_minor, _, _, sub_major, sub_minor = unpack(data, "<HHHHHH", opt + 40)
    (subsystem,) = unpack(data, "<H", opt + 68)
    import_rva, _ = unpack(data, "<II", directories + 8)

    def text_at(rva):
        start = offset_of(rva)
        end = data.find(b"\0", start)
        if end < 0:
            raise PeError("a name at 0x%x has no end" % rva)
        return data[start:end].decode("ascii", "replace")

    thunk_fmt, ordinal_bit = ("<I", 1 << 31) if magic == 0x10B else ("<Q", 1 << 63)
    thunk_size = struct.calcsize(thunk_fmt)
    imports = []
    if import_rva:
        entry = offset_of(import_rva)
        while True:
            lookup, _, _, name_rva, first_thunk = unpack(data, "<IIIII", entry)
            if name_rva == 0:
                break
            dll = text_at(name_rva)
            thunk = offset_of(lookup or first_thunk)
            while True:
                (value,) = unpack(data, thunk_fmt, thunk)
                if value == 0:
                    break
                if value & ordinal_bit:
                    imports.append((dll, value & 0xFFFF))
                else:
                    imports.append((dll, text_at((value & 0x7FFFFFFF) + 2)))
                thunk += thunk_size
            entry += 20
    return {"machine": machine, "os_version": (os_major, os_minor),
            "subsystem_version": (sub_major, sub_minor), "subsystem": subsystem,
            "imports": imports}


def read_allowed(path):
    """{(dll lower case, function): documented minimum} from lines 'DLL FUNCTION MINIMUM...'."""
    allowed = {}
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            fields = line.split(None, 2)
            if len(fields) < 3:
                raise SystemExit("%s:%d: want DLL FUNCTION MINIMUM" % (path, number))
            allowed[(fields[0].lower(), fields[1])] = fields[2]
    return allowed


def link_time(data):
    """The COFF header's TimeDateStamp."""
    (pe_offset,) = unpack(data, "<I", 0x3C)
    (stamp,) = unpack(data, "<I", pe_offset + 8)
    return stamp


def check(path, allowed, max_size, used, source_dir=None):
    """The faults of one program, as lines; marks the allowed entries it uses in used."""
    with open(path, "rb") as f:
        data = f.read()
    faults = []
    if max_size is not None and len(data) > max_size:
        faults.append("%d bytes, over the limit of %d" % (len(data), max_size))
    try:
        pe = read_pe(data)
        stamp = link_time(data)
    except PeError as e:
        return faults + ["not a readable PE image: %s" % e]
    if stamp != 0:
        faults.append("link time %d in the PE header: two builds would differ" % stamp)
    if source_dir and source_dir.rstrip("/").encode() in data:
        faults.append("holds the build's folder %s: a build elsewhere would differ" % source_dir)
    if pe["os_version"] != (4, 0):
        faults.append("OS version %d.%d, not 4.0" % pe["os_version"])
    if pe["subsystem_version"] != (4, 0):
        faults.append("subsystem version %d.%d, not 4.0" % pe["subsystem_version"])
    for dll, function in pe["imports"]:
        key = (dll.lower(), function)
        if dll.lower().startswith(RUNTIME_DLLS):
            faults.append("imports the run-time DLL %s (%s)" % (dll, function))
        elif isinstance(function, int):
            faults.append("imports ordinal %d of %s" % (function, dll))
        elif key not in allowed:
            faults.append("imports %s!%s, which is not on the allowed list" % (dll, function))
        else:
            used.add(key)
    return faults


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--allowed", required=True)
    parser.add_argument("--max-size", type=int)
    parser.add_argument("--source-dir")
    parser.add_argument("programs", nargs="+")
    args = parser.parse_args()
    allowed = read_allowed(args.allowed)
    used = set()
    failed = False
    for path in args.programs:
        try:
            faults = check(path, allowed, args.max_size, used, args.source_dir)
        except OSError as e:
            faults = ["cannot be read: %s" % e]
        for fault in faults:
            print("%s: %s" % (path, fault))
        failed = failed or bool(faults)
    for dll, function in sorted(set(allowed) - used):
        print("%s: %s!%s is allowed but no program imports it" % (args.allowed, dll, function))
        failed = True
    if not failed:
        print("%d imports of %s: all allowed, header 4.0" % (len(used), ", ".join(args.programs)))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

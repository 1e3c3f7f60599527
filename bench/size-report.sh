#!/usr/bin/env bash
# The shipped setup.exe's size: its file size against the limits, each section, and the largest
# contributors by symbol from the link map (the program itself is stripped).
set -u
cd "$(dirname "$0")/.."
exe=build/win32/setup.exe
map=build/win32/setup.map
if [ ! -f "$exe" ] || [ ! -f "$map" ]; then echo "size-report: build the i686 programs first (make build)" >&2; exit 1; fi
python3 - "$exe" "$map" build/win32/UnInstal.Exe <<'PY'
import re, struct, sys
exe, map_path, uninstaller = sys.argv[1:4]
data = open(exe, "rb").read()
print("%s: %d bytes (limit 106,496; aim 65,536)" % (exe, len(data)))
try:
    print("%s: %d bytes" % (uninstaller, len(open(uninstaller, "rb").read())))
except OSError:
    pass
pe = struct.unpack_from("<I", data, 0x3C)[0]
count, optional = struct.unpack_from("<H", data, pe + 6)[0], struct.unpack_from("<H", data, pe + 20)[0]
table = pe + 24 + optional
print("\n%-10s %10s %10s" % ("section", "in memory", "in file"))
for i in range(count):
    name, vsize, _, raw = struct.unpack_from("<8sIII", data, table + 40 * i)
    print("%-10s %10d %10d" % (name.rstrip(b"\0").decode(), vsize, raw))
# Map lines: " .text$name  0xADDR  0xSIZE object" (the section name may stand on its own line).
# Only what was linked: the map's discarded sections come before "Linker script and memory map".
sizes = {}
pending = None
linked = False
for line in open(map_path, encoding="utf-8", errors="replace"):
    if not linked:
        linked = line.startswith("Linker script and memory map")
        continue
    m = re.match(r"^ (\.\S+)\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(\S.*)$", line)
    if not m and pending:
        m2 = re.match(r"^\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(\S.*)$", line)
        if m2:
            m = (pending,) + m2.groups()
    pending = None
    if m is None:
        single = re.match(r"^ (\.\S+)$", line.rstrip("\n"))
        pending = single.group(1) if single else None
        continue
    section, _, size, origin = m if isinstance(m, tuple) else m.groups()
    size = int(size, 16)
    if size == 0 or section.startswith((".debug", ".stab", ".reloc")):
        continue
    key = (section, origin.strip().split("/")[-1])
    sizes[key] = sizes.get(key, 0) + size
groups = {}
for (section, origin), size in sizes.items():
    kind = section.split("$")[0]
    if kind == ".text":
        if "basic_string" in section or "_ZNSt7__cxx11" in section or "string_instances" in origin:
            kind = ".text, std::string"
        elif "St6vector" in section:
            kind = ".text, std::vector"
        elif origin.startswith(("libgcc", "libhv_runtime")):
            kind = ".text, " + origin.split("(")[0]
        else:
            kind = ".text, the program"
    groups[kind] = groups.get(kind, 0) + size
print("\nby kind:")
for kind, size in sorted(groups.items(), key=lambda kv: -kv[1]):
    print("%8d  %s" % (size, kind))
print("\nlargest contributors (input section, object):")
for (section, origin), size in sorted(sizes.items(), key=lambda kv: -kv[1])[:25]:
    print("%8d  %-60s %s" % (size, section[:60], origin))
PY

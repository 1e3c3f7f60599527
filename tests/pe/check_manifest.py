#!/usr/bin/env python3
"""Reads the manifest (RT_MANIFEST, id 1) back out of the resource directory of each shipped
program and checks what Windows makes of it: elevation asked for (requireAdministrator, no UI
access), every system from Vista to Windows 10/11 named as supported, and nothing that would
change the look (no common-controls 6 dependency, no dpiAware or dpiAwareness).

usage: check_manifest.py PROGRAM...
Exit status 0 when all holds; the faults are printed otherwise."""
import sys
import xml.etree.ElementTree as ElementTree

from check_imports import PeError, pe_layout, unpack

RT_MANIFEST = 24
ASM_V1 = "{urn:schemas-microsoft-com:asm.v1}"
ASM_V3 = "{urn:schemas-microsoft-com:asm.v3}"
COMPATIBILITY = "{urn:schemas-microsoft-com:compatibility.v1}"
SUPPORTED_OS = {
    "{e2011457-1546-43c5-a5fe-008deee3d3f0}": "Windows Vista",
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}": "Windows 7",
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}": "Windows 8",
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}": "Windows 8.1",
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}": "Windows 10 and 11",
}


def read_resources(data):
    """{(type, name): bytes} of the first language of every resource whose type and name are
    numeric (the only kind this check looks for)."""
    _, _, _, directories, offset_of = pe_layout(data)
    resource_rva, _ = unpack(data, "<II", directories + 2 * 8)
    if resource_rva == 0:
        return {}
    base = offset_of(resource_rva)

    def entries(table):
        """(id or None for a named entry, offset relative to base, is a subdirectory)."""
        _, _, _, _, named, numbered = unpack(data, "<IIHHHH", base + table)
        for i in range(named + numbered):
            ident, target = unpack(data, "<II", base + table + 16 + 8 * i)
            yield (None if ident & 0x80000000 else ident, target & 0x7FFFFFFF,
                   bool(target & 0x80000000))

    found = {}
    for type_id, type_table, type_is_dir in entries(0):
        if type_id is None or not type_is_dir:
            continue
        for name_id, name_table, name_is_dir in entries(type_table):
            if name_id is None or not name_is_dir:
                continue
            for _, leaf, leaf_is_dir in entries(name_table):
                if leaf_is_dir:
                    raise PeError("a resource directory four levels deep")
                rva, size, _, _ = unpack(data, "<IIII", base + leaf)
                start = offset_of(rva)
                if start + size > len(data):
                    raise PeError("resource %d/%d runs past the file's end" % (type_id, name_id))
                found[(type_id, name_id)] = data[start:start + size]
                break
    return found


def check_manifest(text):
    """The faults of one manifest's XML text, as lines."""
    try:
        root = ElementTree.fromstring(text)
    except ElementTree.ParseError as e:
        return ["the manifest is not well-formed XML: %s" % e]
    faults = []
    if root.tag != ASM_V1 + "assembly":
        faults.append("the root element is %s, not an asm.v1 assembly" % root.tag)
    levels = root.findall(".//%srequestedExecutionLevel" % ASM_V3)
    if len(levels) != 1:
        faults.append("%d requestedExecutionLevel elements, not 1" % len(levels))
    else:
        if levels[0].get("level") != "requireAdministrator":
            faults.append("execution level %r, not requireAdministrator" % levels[0].get("level"))
        if levels[0].get("uiAccess", "false") != "false":
            faults.append("uiAccess is asked for")
    named = {e.get("Id", "").lower()
             for e in root.findall(".//%sapplication/%ssupportedOS" % (COMPATIBILITY, COMPATIBILITY))}
    for guid, system in SUPPORTED_OS.items():
        if guid not in named:
            faults.append("%s is not named as supported (%s)" % (system, guid))
    for guid in sorted(named - set(SUPPORTED_OS)):
        faults.append("an unknown supportedOS %s" % guid)
    for element in root.iter():
        local = element.tag.rsplit("}", 1)[-1]
        if local in ("dpiAware", "dpiAwareness"):
            faults.append("the manifest declares %s" % local)
        if local == "assemblyIdentity" and element.get("name") == "Microsoft.Windows.Common-Controls":
            faults.append("the manifest depends on the common controls 6")
    return faults


def check(path):
    with open(path, "rb") as f:
        data = f.read()
    try:
        manifest = read_resources(data).get((RT_MANIFEST, 1))
    except PeError as e:
        return ["not a readable PE image: %s" % e]
    if manifest is None:
        return ["no manifest resource (type 24, id 1)"]
    return check_manifest(manifest)


def main():
    failed = False
    for path in sys.argv[1:]:
        try:
            faults = check(path)
        except OSError as e:
            faults = ["cannot be read: %s" % e]
        for fault in faults:
            print("%s: %s" % (path, fault))
        failed = failed or bool(faults)
    if not failed:
        print("manifest of %s: requireAdministrator, Vista to 10/11, no common controls 6, "
              "no dpiAware" % ", ".join(sys.argv[1:]))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

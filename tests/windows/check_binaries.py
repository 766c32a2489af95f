#!/usr/bin/env python3
"""Reads back what Windows shows of the two built files: the version resource (string table and
fixed file information), the application icons, the imported DLLs and, for the plug-in module,
the exported names. Usage: check_binaries.py PLUGIN_DLL PROGRAM_EXE. Prints every finding and
exits with 1 when one differs from the expected values written out below."""

import sys

import pefile

VERSION = (0, 9, 0, 0)
STRINGS = {
    "CompanyName": "Tolvane Audio",
    "FileDescription": "Quenlow",
    "FileVersion": "0.9.0",
    "ProductName": "Quenlow",
    "ProductVersion": "0.9.0",
}
VFT_APP, VFT_DLL = 1, 2
PLUGIN_EXPORTS = ["ExitDll", "GetPluginFactory", "InitDll"]
# Run-time DLLs of the mingw toolchain: none may be needed next to the files.
TOOLCHAIN_DLLS = ("libstdc++", "libgcc", "libwinpthread")
# Each icon group: 16, 32 and 48 pixel 32-bit images and one 256 pixel compressed (PNG) image.
ICON_SIZES = [(16, 32), (32, 32), (48, 32), (256, 32)]

failures = []


def check(what, got, expected):
    ok = got == expected
    print(("ok   " if ok else "FAIL ") + f"{what}: {got!r}" + ("" if ok else f" (expected {expected!r})"))
    if not ok:
        failures.append(what)


def split_version(ms, ls):
    return (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF)


def icon_groups(pe):
    """The images of every icon group, as (width, bits per pixel, is PNG) in directory order."""
    icons, groups = {}, []
    for entry in pe.DIRECTORY_ENTRY_RESOURCE.entries:
        if entry.id == pefile.RESOURCE_TYPE["RT_ICON"]:
            for icon in entry.directory.entries:
                data_entry = icon.directory.entries[0].data.struct
                icons[icon.id] = pe.get_data(data_entry.OffsetToData, data_entry.Size)
    for entry in pe.DIRECTORY_ENTRY_RESOURCE.entries:
        if entry.id != pefile.RESOURCE_TYPE["RT_GROUP_ICON"]:
            continue
        for group in entry.directory.entries:
            data_entry = group.directory.entries[0].data.struct
            data = pe.get_data(data_entry.OffsetToData, data_entry.Size)
            count = int.from_bytes(data[4:6], "little")
            images = []
            for i in range(count):
                record = data[6 + 14 * i: 6 + 14 * (i + 1)]
                width = record[0] or 256
                bits = int.from_bytes(record[6:8], "little")
                icon_id = int.from_bytes(record[12:14], "little")
                images.append((width, bits, icons.get(icon_id, b"")[:4] == b"\x89PNG"))
            groups.append(images)
    return groups


def check_file(path, label, file_type):
    pe = pefile.PE(path)

    fixed = pe.VS_FIXEDFILEINFO[0]
    check(f"{label} fixed file version", split_version(fixed.FileVersionMS, fixed.FileVersionLS), VERSION)
    check(f"{label} fixed product version", split_version(fixed.ProductVersionMS, fixed.ProductVersionLS), VERSION)
    check(f"{label} file type", fixed.FileType, file_type)

    strings = {}
    for info in pe.FileInfo[0]:
        if info.Key == b"StringFileInfo":
            for table in info.StringTable:
                strings.update({k.decode(): v.decode() for k, v in table.entries.items()})
    for key, value in STRINGS.items():
        check(f"{label} {key}", strings.get(key), value)

    groups = icon_groups(pe)
    check(f"{label} icon groups", len(groups), 2)
    for i, images in enumerate(groups):
        check(f"{label} icon group {i + 1} sizes", [(w, b) for w, b, _ in images], ICON_SIZES)
        check(f"{label} icon group {i + 1} compressed images", [png for _, _, png in images], [False, False, False, True])
    if len(groups) == 2:
        check(f"{label} icon groups identical", groups[0] == groups[1], True)

    imports = sorted(entry.dll.decode() for entry in getattr(pe, "DIRECTORY_ENTRY_IMPORT", []))
    print(f"     {label} imports: {' '.join(imports)}")
    check(f"{label} toolchain DLLs imported", [d for d in imports if d.lower().startswith(TOOLCHAIN_DLLS)], [])
    return pe


plugin = check_file(sys.argv[1], "plug-in", VFT_DLL)
exports = sorted(symbol.name.decode() for symbol in plugin.DIRECTORY_ENTRY_EXPORT.symbols if symbol.name)
check("plug-in exports", exports, PLUGIN_EXPORTS)
unnamed = [symbol.ordinal for symbol in plugin.DIRECTORY_ENTRY_EXPORT.symbols if not symbol.name]
check("plug-in exports by ordinal only", unnamed, [])

program = check_file(sys.argv[2], "program", VFT_APP)
check("program exports", hasattr(program, "DIRECTORY_ENTRY_EXPORT"), False)

sys.exit(1 if failures else 0)

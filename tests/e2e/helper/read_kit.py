#!/usr/bin/python3
"""Reads a one-file kit (or a kept copy) as a reader of our own would not:
pefile parses the program file; the kit after it is read from its trailer
alone. Checks that the program part is the base program unchanged (its
sections and its resources, the header checksum aside), that the kit starts
where pefile says the program file's own bytes end, and that the table of
contents gives each file's size and SHA-256 as hashlib finds them. With a
third argument, a folder, the script and the driver files must be its
CFG\\Link_Info.ini and DLL\\ files. Exit 1 with a line on what differs.

  read_kit.py KIT BASE [KIT_FOLDER]
"""
import hashlib
import os
import struct
import sys

import pefile


def fail(text):
    print("    " + text)
    sys.exit(1)


def resources(pe):
    found = []
    if not hasattr(pe, "DIRECTORY_ENTRY_RESOURCE"):
        return found
    for kind in pe.DIRECTORY_ENTRY_RESOURCE.entries:
        for name in kind.directory.entries:
            for lang in name.directory.entries:
                data = lang.data.struct
                found.append((kind.id, name.id, lang.id,
                              pe.get_data(data.OffsetToData, data.Size)))
    return sorted(found)


kit_path, base_path = sys.argv[1], sys.argv[2]
folder = sys.argv[3] if len(sys.argv) > 3 else None
data = open(kit_path, "rb").read()
kit = pefile.PE(kit_path, fast_load=False)
base = pefile.PE(base_path, fast_load=False)

security = kit.OPTIONAL_HEADER.DATA_DIRECTORY[pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_SECURITY"]]
end = security.VirtualAddress if security.VirtualAddress else len(data)
# A signing tool may put up to seven zero bytes before the signature.
for pad in range(8):
    trailer = data[end - pad - 32:end - pad]
    if trailer[:8] == b"LSKIT1\r\n" and not any(data[end - pad:end]):
        break
else:
    fail("no kit trailer before the end (or the signature)")
kit_start, toc_at, toc_size = struct.unpack("<QQQ", trailer[8:])
if kit.get_overlay_data_start_offset() != kit_start:
    fail("the kit does not start where the program file's bytes end: %s, %d"
         % (kit.get_overlay_data_start_offset(), kit_start))

for ours, theirs in zip(kit.sections, base.sections):
    if ours.Name != theirs.Name or ours.get_data() != theirs.get_data():
        fail("section %r differs from the base program's" % ours.Name)
if len(kit.sections) != len(base.sections):
    fail("not the base program's sections")
if resources(kit) != resources(base):
    fail("the resources differ from the base program's")

toc = data[toc_at:toc_at + toc_size].decode("utf-8")
lines = toc.split("\n")
if lines[0] != "LinkSetup kit 1" or lines[-1] != "":
    fail("no table of contents")
at = kit_start
parts = []
for line in lines[1:-1]:
    fields = line.split(" ", 3)
    size, sha = int(fields[1]), fields[2]
    name = fields[3] if fields[0] == "file" else None
    part = data[at:at + size]
    if hashlib.sha256(part).hexdigest() != sha or len(part) != size:
        fail("%s does not have the size and SHA-256 of its table" % (name or "the script"))
    parts.append((name, part))
    at += size
if at != toc_at:
    fail("the files do not end where the table starts")

if folder:
    script = open(os.path.join(folder, "CFG", "Link_Info.ini"), "rb").read()
    if parts[0] != (None, script):
        fail("the script is not the kit folder's")
    names = sorted(os.listdir(os.path.join(folder, "DLL")))
    if [name for name, _ in parts[1:]] != sorted(names, key=lambda n: n.encode("utf-8")):
        fail("the files are not the kit folder's: %s" % [name for name, _ in parts[1:]])
    for name, part in parts[1:]:
        if open(os.path.join(folder, "DLL", name), "rb").read() != part:
            fail("%s is not the kit folder's" % name)

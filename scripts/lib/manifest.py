#!/usr/bin/env python3
"""The Windows package manager's manifest of a named kit: the multi-file
format (ManifestVersion 1.10.0), in the folder layout of the package
manager's community repository. Used by scripts/package.sh and
scripts/sign.sh.

  manifest.py write RELEASE KIT.JSON SCRIPT X86-KIT X64-KIT
      writes RELEASE/manifests/<letter>/<publisher>/<name>/<version>/ with
      the version manifest, the installer manifest (both kits, each with its
      SHA-256), the default locale en-US and the locale zh-CN; prints the
      folder. KIT.JSON is the program's own reading of the kit (/list /json):
      every value the manifest shares with the kit's uninstall entry comes
      from there. SCRIPT is the kit's install script, whose banner (its
      print sections before the first link section) gives the descriptions.
  manifest.py signed RELEASE EXE SIGNED
      in every installer manifest below RELEASE/manifests that names EXE,
      names SIGNED instead, with SIGNED's SHA-256.
"""

import hashlib
import json
import os
import re
import sys

MANIFEST_VERSION = "1.10.0"
URL_BASE = "https://downloads.example.com/FILL-IN"
# What the identifier's parts may not hold (the schema's pattern).
NOT_IN_PART = re.compile(r'[.\s\\/:*?"<>|\x00-\x1f]')


def text(value):
    """A YAML double-quoted scalar: any text, as it is."""
    return json.dumps(value, ensure_ascii=False)


def part(value, fallback):
    """One part of the package identifier: the characters the schema allows,
    at most 32 of them (characters, not bytes)."""
    cleaned = NOT_IN_PART.sub("", value)[:32]
    return cleaned or fallback


def sha256(path):
    digest = hashlib.sha256()
    with open(path, "rb") as file:
        for piece in iter(lambda: file.read(1 << 20), b""):
            digest.update(piece)
    return digest.hexdigest().upper()


def banner_lines(script):
    """The lines of the print sections before the first link section, as
    words: lines of decoration alone (==== and the like) left out."""
    lines = []
    inside = False
    for raw in script.replace("\r\n", "\n").split("\n"):
        marker = raw.strip()
        if "[LINK_BEGIN]" in marker:
            break
        if "[PRINTF_BEGIN]" in marker:
            inside = True
            continue
        if "[PRINTF_END]" in marker:
            inside = False
            continue
        if inside and any(c.isalnum() for c in raw):
            lines.append(raw.strip())
    return lines


def is_chinese(line):
    return any("\u2e80" <= c <= "\u9fff" or "\uf900" <= c <= "\ufaff" for c in line)


def description(lines):
    joined = "\n".join(lines)
    return joined if len(joined) >= 3 else None


def write(lines, path):
    with open(path, "w", encoding="utf-8", newline="\n") as file:
        file.write("\n".join(lines) + "\n")


def write_manifests(release, kit_json, script_path, x86, x64):
    kit = json.load(open(kit_json, encoding="utf-8"))
    name = kit["kit"]["name"]
    publisher = kit["kit"]["publisher"] or ""
    version = kit["kit"]["version"]
    key = kit["entryKey"].split("\\")[-1]
    identifier = part(publisher, "Publisher") + "." + part(name, "Kit")
    words = banner_lines(open(script_path, encoding="utf-8", errors="replace").read())
    english = description([line for line in words if not is_chinese(line)])
    chinese = description([line for line in words if is_chinese(line)])
    folder = os.path.join(release, "manifests", identifier[0].lower(), *identifier.split("."), version)
    os.makedirs(folder, exist_ok=True)
    head = [
        "# Made by scripts/package.sh from the kit, as the program reads it. Fill in what says",
        "# FILL IN before you submit the folder; scripts/sign.sh writes a signed kit's SHA-256.",
        "# yaml-language-server: $schema=https://aka.ms/winget-manifest.%s.1.10.0.schema.json",
    ]
    ids = ["PackageIdentifier: " + text(identifier), "PackageVersion: " + text(version)]
    tail = lambda kind: ["ManifestType: " + kind, "ManifestVersion: " + MANIFEST_VERSION]

    version_file = [head[0], head[1], head[2] % "version"] + ids + ["DefaultLocale: en-US"] + tail("version")
    write(version_file, os.path.join(folder, identifier + ".yaml"))

    entry = ["  - DisplayName: " + text(name)]
    if publisher:
        entry.append("    Publisher: " + text(publisher))
    entry += ["    DisplayVersion: " + text(version), "    ProductCode: " + text(key)]
    installer = [head[0], head[1], head[2] % "installer"] + ids + [
        "InstallerType: exe",
        "Scope: machine",
        "InstallModes:",
        "  - interactive",
        "  - silent",
        "  - silentWithProgress",
        "InstallerSwitches:",
        "  Silent: /S",
        "  SilentWithProgress: /S",
        "  Log: " + text('/log="<LOGPATH>"'),
        "  Repair: /repair",
        # The program asks for administrator rights itself (its manifest).
        "ElevationRequirement: elevatesSelf",
        # A new version runs over the old one: the entry and its list stay.
        "UpgradeBehavior: install",
        "RepairBehavior: modify",
        "ExpectedReturnCodes:",
        "  - InstallerReturnCode: 1618",
        "    ReturnResponse: installInProgress",
        "  - InstallerReturnCode: 1638",
        "    ReturnResponse: downgrade",
        "  - InstallerReturnCode: 1639",
        "    ReturnResponse: invalidParameter",
        "ProductCode: " + text(key),
        "AppsAndFeaturesEntries:",
    ] + entry + [
        # Where the kept copies live, whatever Keil folders the driver is in.
        "InstallationMetadata:",
        "  DefaultInstallLocation: " + text("%ProgramFiles%\\LinkSetup\\" + key),
        "Installers:",
    ]
    for architecture, kit_file in (("x86", x86), ("x64", x64)):
        installer += [
            "  - Architecture: " + architecture,
            "    InstallerUrl: " + text(URL_BASE + "/" + os.path.basename(kit_file)),
            "    InstallerSha256: " + sha256(kit_file),
        ]
    installer += tail("installer")
    write(installer, os.path.join(folder, identifier + ".installer.yaml"))

    shown_publisher = publisher or "FILL IN: the publisher"
    default_locale = [head[0], head[1], head[2] % "defaultLocale"] + ids + [
        "PackageLocale: en-US",
        "Publisher: " + text(shown_publisher),
        "PackageName: " + text(name),
        "License: " + text("FILL IN: the driver's license"),
        "ShortDescription: " + text(name + ": the driver for Keil C51"),
    ]
    if english:
        default_locale.append("Description: " + text(english))
    default_locale += tail("defaultLocale")
    write(default_locale, os.path.join(folder, identifier + ".locale.en-US.yaml"))

    locale = [head[0], head[1], head[2] % "locale"] + ids + [
        "PackageLocale: zh-CN",
        "Publisher: " + text(shown_publisher),
        "PackageName: " + text(name),
        "ShortDescription: " + text(name + ": Keil C51 的驱动程序"),
    ]
    if chinese:
        locale.append("Description: " + text(chinese))
    locale += tail("locale")
    write(locale, os.path.join(folder, identifier + ".locale.zh-CN.yaml"))
    print(folder)


def name_signed(release, exe, signed):
    old = "/" + os.path.basename(exe) + '"'
    new = "/" + os.path.basename(signed) + '"'
    digest = sha256(signed)
    for top, _, files in os.walk(os.path.join(release, "manifests")):
        for file in files:
            if not file.endswith(".installer.yaml"):
                continue
            path = os.path.join(top, file)
            lines = open(path, encoding="utf-8").read().split("\n")
            named = False
            for i, line in enumerate(lines):
                if "InstallerUrl:" in line and line.endswith(old):
                    lines[i] = line[: -len(old)] + new
                    named = True
                elif named and line.strip().startswith("InstallerSha256:"):
                    lines[i] = line[: line.index("InstallerSha256:")] + "InstallerSha256: " + digest
                    named = False
            with open(path, "w", encoding="utf-8", newline="\n") as out:
                out.write("\n".join(lines))


if __name__ == "__main__":
    if len(sys.argv) == 7 and sys.argv[1] == "write":
        write_manifests(*sys.argv[2:7])
    elif len(sys.argv) == 5 and sys.argv[1] == "signed":
        name_signed(*sys.argv[2:5])
    else:
        sys.exit(__doc__)

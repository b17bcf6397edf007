"""Checks the manifest Pellora.exe carries: the build's version, run as the invoker,
long-path aware, per-monitor DPI aware (version 2, with the older per-monitor form for
Windows 8.1), Common Controls 6 and the supported systems. Prints PASSED or the faults and FAILED.

usage: check_manifest.py PROGRAM.exe VERSION
"""

import sys
import xml.etree.ElementTree as ET

from pe_resources import RT_MANIFEST, resource

ASM_V1 = "{urn:schemas-microsoft-com:asm.v1}"
ASM_V3 = "{urn:schemas-microsoft-com:asm.v3}"
COMPAT = "{urn:schemas-microsoft-com:compatibility.v1}"
SETTINGS_2005 = "{http://schemas.microsoft.com/SMI/2005/WindowsSettings}"
SETTINGS_2016 = "{http://schemas.microsoft.com/SMI/2016/WindowsSettings}"
# Windows 10 and 11, 8.1, 8, 7.
SUPPORTED_OS = {
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",
}


def faults(manifest, version):
    """Every way the manifest differs from what the program needs (empty when right)."""
    found = []
    try:
        root = ET.fromstring(manifest)
    except ET.ParseError as error:
        return [f"the manifest is not well-formed XML: {error}"]
    if root.tag != ASM_V1 + "assembly":
        found.append(f"the root element is {root.tag}, not the asm.v1 assembly")

    identity = root.find(ASM_V1 + "assemblyIdentity")
    if identity is None:
        found.append("no assemblyIdentity")
    else:
        if identity.get("name") != "Pellora":
            found.append(f"assemblyIdentity name {identity.get('name')!r}")
        if identity.get("version") != version:
            found.append(f"assemblyIdentity version {identity.get('version')!r}, the build's is {version!r}")

    controls = [
        e
        for e in root.iter(ASM_V1 + "assemblyIdentity")
        if e.get("name") == "Microsoft.Windows.Common-Controls" and e.get("version") == "6.0.0.0"
    ]
    if not controls:
        found.append("no dependency on Common Controls 6")

    levels = [e.get("level") for e in root.iter(ASM_V3 + "requestedExecutionLevel")]
    if levels != ["asInvoker"]:
        found.append(f"requestedExecutionLevel {levels}, expected exactly asInvoker")

    long_paths = [(e.text or "").strip().lower() for e in root.iter(SETTINGS_2016 + "longPathAware")]
    if long_paths != ["true"]:
        found.append(f"longPathAware (2016 windowsSettings) {long_paths}, expected exactly true")

    awareness = [(e.text or "").strip() for e in root.iter(SETTINGS_2016 + "dpiAwareness")]
    if awareness != ["PerMonitorV2, PerMonitor"]:
        found.append(f"dpiAwareness (2016 windowsSettings) {awareness}, expected per-monitor v2 then per-monitor")
    # Systems before Windows 10 read only the older element.
    aware = [(e.text or "").strip().lower() for e in root.iter(SETTINGS_2005 + "dpiAware")]
    if aware != ["true/pm"]:
        found.append(f"dpiAware (2005 windowsSettings) {aware}, expected true/pm")

    systems = {e.get("Id") for e in root.iter(COMPAT + "supportedOS")}
    if systems != SUPPORTED_OS:
        found.append(f"supportedOS {sorted(systems)}, expected {sorted(SUPPORTED_OS)}")
    return found


def main():
    program, version = sys.argv[1], sys.argv[2]
    manifest = resource(program, RT_MANIFEST, 1)
    if manifest is None:
        print(f"{program} carries no manifest resource 1")
        print("FAILED")
        return 1
    found = faults(manifest, version)
    for fault in found:
        print(fault)
    print("FAILED" if found else "PASSED")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())

"""Reads resources out of a PE file (Pellora.exe) without Windows: the packaging
tests check what the program carries, on the file that is shipped."""

import struct

RT_MANIFEST = 24


class PeError(Exception):
    pass


def _sections(data):
    if data[:2] != b"MZ":
        raise PeError("not a PE file: no MZ header")
    (pe,) = struct.unpack_from("<I", data, 0x3C)
    if data[pe:pe + 4] != b"PE\0\0":
        raise PeError("not a PE file: no PE signature")
    count, = struct.unpack_from("<H", data, pe + 6)
    optional_size, = struct.unpack_from("<H", data, pe + 20)
    optional = pe + 24
    magic, = struct.unpack_from("<H", data, optional)
    # The data directories follow the fixed part, which is longer in PE32+.
    directories = optional + (112 if magic == 0x20B else 96)
    resource_rva, resource_size = struct.unpack_from("<II", data, directories + 2 * 8)
    table = optional + optional_size
    sections = []
    for i in range(count):
        entry = table + 40 * i
        virtual_size, virtual_address, raw_size, raw_pointer = struct.unpack_from("<IIII", data, entry + 8)
        sections.append((virtual_address, max(virtual_size, raw_size), raw_pointer))
    return sections, resource_rva, resource_size


def _offset(sections, rva):
    for address, size, raw in sections:
        if address <= rva < address + size:
            return raw + rva - address
    raise PeError(f"address {rva:#x} lies in no section")


def _entries(data, base, directory):
    named, numbered = struct.unpack_from("<HH", data, base + directory + 12)
    for i in range(named + numbered):
        name, target = struct.unpack_from("<II", data, base + directory + 16 + 8 * i)
        yield name, target


def resource(path, kind, ident):
    """The bytes of the first language of resource (kind, ident), both numbers, or None."""
    with open(path, "rb") as f:
        data = f.read()
    sections, rva, size = _sections(data)
    if rva == 0 or size == 0:
        return None
    base = _offset(sections, rva)
    for name, target in _entries(data, base, 0):
        if name != kind or not target & 0x80000000:
            continue
        for name2, target2 in _entries(data, base, target & 0x7FFFFFFF):
            if name2 != ident or not target2 & 0x80000000:
                continue
            for _, leaf in _entries(data, base, target2 & 0x7FFFFFFF):
                if leaf & 0x80000000:
                    continue
                data_rva, data_size = struct.unpack_from("<II", data, base + leaf)
                start = _offset(sections, data_rva)
                return data[start:start + data_size]
    return None

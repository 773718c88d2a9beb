"""Tests of the import-library reader on small archives built here, byte by byte."""
import os
import struct
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import implib  # noqa: E402


def coff(machine, sections, symbols):
    """A COFF object: sections as (name, bytes), symbols as names (long ones go to the string
    table, as the toolchain writes them)."""
    header_size = 20 + 40 * len(sections)
    raw, heads, pos = b"", b"", header_size
    for name, data in sections:
        heads += name.encode().ljust(8, b"\0") + struct.pack("<IIIIIIHHI", 0, 0, len(data), pos, 0, 0, 0, 0, 0)
        raw += data
        pos += len(data)
    strtab, table = b"", b""
    for s in symbols:
        if len(s) <= 8:
            entry = s.encode().ljust(8, b"\0")
        else:
            entry = struct.pack("<II", 0, 4 + len(strtab))
            strtab += s.encode() + b"\0"
        table += entry + struct.pack("<IhHBB", 0, 1, 0, 2, 0)
    symptr = header_size + len(raw)
    head = struct.pack("<HHIIIHH", machine, len(sections), 0, symptr, len(symbols), 0, 0)
    return head + heads + raw + table + struct.pack("<I", 4 + len(strtab)) + strtab


def archive(members):
    """A GNU archive; names longer than 15 characters go to the // table."""
    out, longnames, entries = b"!<arch>\n", b"", []
    for name, body in members:
        if len(name) > 15:
            entries.append(("/%d" % len(longnames), body))
            longnames += name.encode() + b"/\n"
        else:
            entries.append((name + "/", body))
    if longnames:
        entries.insert(0, ("//", longnames))
    for name, body in entries:
        out += name.encode().ljust(16) + b"0".ljust(12) + b"0".ljust(6) + b"0".ljust(6) + \
            b"644".ljust(8) + str(len(body)).encode().ljust(10) + b"`\n" + body
        if len(body) & 1:
            out += b"\n"
    return out


def export_object(machine, hint_name, imp_symbol):
    return coff(machine, [(".text", b"\xff\x25\0\0\0\0\x90\x90"), (".idata$6", hint_name)],
                [".text", imp_symbol[len("__imp_"):], imp_symbol, "__head_lib32_libuser32_a"])


class ImportLibrary(unittest.TestCase):
    def test_export_names_come_from_the_hint_name_entries(self):
        data = archive([
            ("libuser32h.o", coff(0x14C, [(".idata$2", b"\0" * 20)], ["__head_lib32_libuser32_a"])),
            ("libuser32s00001.o", export_object(0x14C, b"\x9e\x03GetWindowTextA\0", "__imp__GetWindowTextA@12")),
            # The C symbol and the export differ: the export is what the DLL is asked for.
            ("libuser32s00002_long_member_name.o",
             export_object(0x14C, b"\x01\x00_lopen\0\0", "__imp___lopen@8")),
            ("libuser32s00003.o", export_object(0x14C, b"\x02\x00wsprintfA\0", "__imp__wsprintfA")),
        ])
        self.assertEqual(implib.exports_of_archive(data, 32),
                         {"GetWindowTextA": "GetWindowTextA@12", "_lopen": "_lopen@8",
                          "wsprintfA": "wsprintfA"})

    def test_64_bit_symbols_carry_no_underscore(self):
        data = archive([("a.o", export_object(0x8664, b"\0\0GetTickCount64\0", "__imp_GetTickCount64"))])
        self.assertEqual(implib.exports_of_archive(data, 64), {"GetTickCount64": "GetTickCount64"})

    def test_a_file_that_is_no_archive_is_refused(self):
        with self.assertRaises(ValueError):
            implib.exports_of_archive(b"MZ\x90\0", 32)


if __name__ == "__main__":
    unittest.main()

"""Tests of the generator's mappings from C to Basic, on small hand-made types."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import vbmap  # noqa: E402
from vbmap import Skip  # noqa: E402

T32, T64 = vbmap.Target(32), vbmap.Target(64)

DWORD = ("int", 4, ("DWORD",))
WORD = ("int", 2, ("WORD",))
BYTE = ("int", 1, ("BYTE",))
BOOLEAN = ("int", 1, ("BOOLEAN",))
LONGLONG = ("int", 8, ("LONGLONG",))
SIZE_T = ("int", 8, ("SIZE_T", "ULONG_PTR"))
HWND = ("ptr", ("record", "c:@S@HWND__", "handle"), ("HWND",))
HANDLE = ("ptr", ("void",), ("HANDLE",))
LPSTR = ("ptr", ("char",), ("LPSTR",))
LPWSTR = ("ptr", ("wchar",), ("LPWSTR",))
RECT = ("record", "c:@S@tagRECT", "struct")
LPRECT = ("ptr", RECT, ("LPRECT",))
UNION = ("record", "c:@U@u", "union")
UNKNOWN = ("record", "c:@S@IUnknown", "com")
CALLBACK = ("ptr", ("func",), ("WNDENUMPROC",))

NAMES = {"c:@S@tagRECT": "RECT"}.get
LAYOUTS = {"c:@S@tagRECT": (16, 4)}.get


class Parameters(unittest.TestCase):
    def test_parameters(self):
        cases = [  # type, target, expected (ByVal, type) or the reason it is left out
            (DWORD, T32, (True, "Long")), (WORD, T32, (True, "Integer")), (BYTE, T32, (True, "Byte")),
            (BOOLEAN, T32, (True, "Byte")), (HWND, T32, (True, "Long")), (HANDLE, T32, (True, "Long")),
            (HWND, T64, (True, "LongPtr")), (LPSTR, T32, (True, "String")), (LPRECT, T32, (False, "RECT")),
            (("ptr", DWORD, ()), T32, (False, "Long")), (("ptr", HANDLE, ()), T64, (False, "LongPtr")),
            (("ptr", UNION, ()), T32, (False, "Any")),
            (("ptr", ("record", "c:@S@other", "struct"), ()), T32, (False, "Any")),
            (SIZE_T, T64, (True, "LongPtr")), (LONGLONG, T64, (True, "LongLong")),
            (LONGLONG, T32, "64-bit integer"), (LPWSTR, T32, "wide string"), (CALLBACK, T32, "callback"),
            (RECT, T32, "structure by value"), (("ptr", UNKNOWN, ()), T32, "COM interface"),
            (("ptr", ("ptr", UNKNOWN, ()), ()), T64, "COM interface"),
        ]
        for t, target, expected in cases:
            with self.subTest(t=t, bits=target.bits):
                if isinstance(expected, str):
                    with self.assertRaises(Skip) as e:
                        vbmap.parameter(t, target, NAMES)
                    self.assertEqual(str(e.exception), expected)
                else:
                    self.assertEqual(vbmap.parameter(t, target, NAMES), expected)

    def test_results(self):
        self.assertIsNone(vbmap.result(("void",), T32))
        self.assertEqual(vbmap.result(LPSTR, T32), "Long")  # a returned string is an address
        self.assertEqual(vbmap.result(("int", 4, ("BOOL",)), T32), "Long")
        self.assertEqual(vbmap.result(HANDLE, T64), "LongPtr")
        with self.assertRaises(Skip):
            vbmap.result(RECT, T32)


class Members(unittest.TestCase):
    def test_members(self):
        cases = [  # type, target, (suffix, size, alignment)
            (DWORD, T32, (" As Long", 4, 4)), (("float", 8), T32, (" As Double", 8, 4)),
            (("float", 8), T64, (" As Double", 8, 8)), (HANDLE, T64, (" As LongPtr", 8, 8)),
            (("array", ("char",), 260), T32, (" As String * 260", 260, 1)),
            (("array", BYTE, 16), T32, ("(0 To 15) As Byte", 16, 1)),
            (("array", ("array", WORD, 3), 2), T32, ("(0 To 5) As Integer", 12, 2)),
            (RECT, T32, (" As RECT", 16, 4)),
        ]
        for t, target, expected in cases:
            with self.subTest(t=t):
                self.assertEqual(vbmap.member(t, target, NAMES, LAYOUTS), expected)
        self.assertEqual(vbmap.member(("array", ("wchar",), 32), T32, NAMES, LAYOUTS),
                         ("(0 To 31) As Integer", 64, 2))
        for t, reason in [(UNION, "union"),
                          (("record", "c:@S@other", "struct"), "structure not in the list")]:
            with self.subTest(t=t), self.assertRaises(Skip) as e:
                vbmap.member(t, T32, NAMES, LAYOUTS)
            self.assertEqual(str(e.exception), reason)

    def test_layout_caps_alignment_at_four_in_32_bits(self):
        # struct { BYTE b; double d; }: C on i686 puts d at 8, Basic at 4.
        self.assertEqual(vbmap.layout([(1, 1), (8, 8)], 4), ([0, 4], 12, 4))
        self.assertEqual(vbmap.layout([(1, 1), (8, 8)], 8), ([0, 8], 16, 8))
        self.assertEqual(vbmap.layout([(2, 2), (1, 1)], 4), ([0, 2], 4, 2))


class Names(unittest.TestCase):
    def test_basic_names(self):
        cases = [("hWnd", "hWnd"), ("Type", "xType"), ("name", "xname"), ("Next", "xNext"),
                 ("_Reserved", "Reserved"), ("__", "p1"), ("", "p1"), ("dwFlags", "dwFlags")]
        for c, expected in cases:
            with self.subTest(c=c):
                self.assertEqual(vbmap.basic_name(c, "p1"), expected)
        self.assertEqual(vbmap.unique_names(["a", "A", "a"]), ["a", "A2", "a3"])


class Constants(unittest.TestCase):
    def test_constant_text(self):
        cases = [  # value, written in hex, text
            (0x10, True, "&H10"), (0x7FFF, True, "&H7FFF"), (0x8000, True, "&H8000&"),
            (0xFFFF, True, "&HFFFF&"), (0x10000, True, "&H10000"), (0x80000000, True, "&H80000000"),
            (0xFFFFFFFF, False, "-1"), (4294967294, False, "-2"), (-1, False, "-1"), (260, False, "260"),
            (0x8000, False, "32768"), (0x100000000, True, None), (-0x80000001, False, None),
            (-0x80000000, True, "&H80000000"), (-0x80000000, False, "&H80000000"),
            (0x80000000, False, "&H80000000"), (-0x10, True, "&HFFFFFFF0"),
        ]
        for value, hexw, expected in cases:
            with self.subTest(value=value):
                self.assertEqual(vbmap.constant_text(value, hexw), expected)


class Declarations(unittest.TestCase):
    def test_pieces_join_into_one_statement(self):
        self.assertEqual(vbmap.declaration("GetTickCount", "kernel32", "GetTickCount", [], "Long", T32),
                         ['Declare Function GetTickCount Lib "kernel32" () As Long'])
        self.assertEqual(vbmap.declaration("Sleep", "kernel32", "Sleep", [("ms", True, "Long")], None, T64),
                         ['Declare PtrSafe Sub Sleep Lib "kernel32" (ByVal ms As Long)'])
        params = [("lpParameter%d" % i, True, "String") for i in range(12)]
        pieces = vbmap.declaration("F", "user32", "FA", params, "Long", T32)
        self.assertGreater(len(pieces), 2)
        self.assertTrue(all(p.startswith(" ") for p in pieces[1:]))
        joined = "".join(pieces)
        self.assertTrue(joined.startswith('Declare Function F Lib "user32" Alias "FA" (ByVal lpParameter0'))
        self.assertTrue(joined.endswith("ByVal lpParameter11 As String) As Long"))
        self.assertNotIn("  ", joined)


if __name__ == "__main__":
    unittest.main()

#!/usr/bin/env python3
"""Writes a large Basic module for timing fern32: about 20 MB, 50,000 procedures, CR LF line ends.

Usage: gen_bas.py OUTPUT [PROCEDURES] [TARGET_BYTES]
Prints the header line of the last procedure in the file (the worst case for --show).
"""
import random
import sys


def main():
    out = sys.argv[1]
    procedures = int(sys.argv[2]) if len(sys.argv) > 2 else 50_000
    target = int(sys.argv[3]) if len(sys.argv) > 3 else 20 * 1024 * 1024
    rnd = random.Random(1996)
    kinds = ["Sub", "Private Sub", "Function", "Private Function", "Public Sub", "sub"]
    statements = [
        "    Dim i As Integer, total As Long",
        "    For i = 1 To 10: total = total + i: Next i",
        "    If total > 100 Then Debug.Print \"large\" Else Debug.Print \"small\"",
        "    MsgBox \"Value: \" & CStr(total), vbInformation, \"Bench\"",
        "    ' a comment line that stays in the procedure text",
        "    Call Helper(total, \"argument\", True)",
        "    Select Case total: Case 0: Exit Sub: End Select",
        "    total = total * 2 + Len(\"some text\")",
    ]
    header = [
        'Attribute VB_Name = "BenchModule"',
        "Option Explicit",
        "Private Declare Function GetTickCount Lib \"kernel32\" () As Long",
        "Dim Shared As Long",
        "",
    ]
    budget = target - sum(len(h) + 2 for h in header)
    per_proc = budget // procedures
    last = ""
    with open(out, "wb") as f:
        f.write(("\r\n".join(header) + "\r\n").encode("cp1252"))
        for n in range(procedures):
            kind = kinds[rnd.randrange(len(kinds))]
            is_function = "Function" in kind
            name = "Proc%05d_%s" % (n, "".join(rnd.choice("abcdefghij") for _ in range(6)))
            head = "%s %s(ByVal a As Long, b As String)%s" % (kind, name, " As Long" if is_function else "")
            end = "End Function" if is_function else "End Sub"
            lines = [head]
            size = len(head) + 2 + len(end) + 2
            while size < per_proc - 45:
                s = statements[rnd.randrange(len(statements))]
                lines.append(s)
                size += len(s) + 2
            lines.append(end)
            f.write(("\r\n".join(lines) + "\r\n").encode("cp1252"))
            if kind != "Public Sub":
                last = head
    print(last)


if __name__ == "__main__":
    main()

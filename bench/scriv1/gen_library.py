#!/usr/bin/env python3
"""Writes a fragment library of a given size for the timing script: gen_library.py PATH COUNT BYTES."""
import sys

path, count, target = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
per_block = max(120, target // count)
with open(path, "wb") as f:
    f.write(b"Scrivane Library\r\n")
    for i in range(count):
        title = b"Fragment %06d %s" % ((i * 7919) % count, b"xyz"[i % 3:i % 3 + 1])
        head = b"Start=" + title + b"\r\ndescription of " + title + b"\r\nTime=2/7/96 11:38:05 PM\r\n"
        tail = b"End=" + title + b"\r\n"
        room = per_block - len(head) - len(tail)
        lines = []
        n = 0
        while room > 40:
            line = b"    Dim v%d As Long: v%d = %d   " % (n, n, i)
            line = line[: room - 2]
            lines.append(line)
            room -= len(line) + 2
            n += 1
        f.write(head + b"".join(l + b"\r\n" for l in lines) + tail)

"""The runner's shots: 8-bit indexed PNGs of the 320 x 200 picture."""

import struct
import zlib


def read_runner_png(path):
    """(palette as 0xRRGGBB, 200 rows of 320 colour indices)."""
    data = open(path, "rb").read()
    pos, idat, palette = 8, b"", []
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"PLTE":
            palette = [body[i] << 16 | body[i + 1] << 8 | body[i + 2] for i in range(0, len(body), 3)]
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw, rows, prior = zlib.decompress(idat), [], bytearray(320)
    for y in range(200):
        kind, line = raw[y * 321], bytearray(raw[y * 321 + 1:(y + 1) * 321])
        for x in range(320):
            a = line[x - 1] if x else 0
            b, c = prior[x], prior[x - 1] if x else 0
            if kind == 1:
                line[x] = (line[x] + a) & 255
            elif kind == 2:
                line[x] = (line[x] + b) & 255
            elif kind == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        prior = line
    return palette, rows

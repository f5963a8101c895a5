#!/usr/bin/env python3
"""Checks the session's screenshots for real content: not blank, the expected UI region drawn,
and the 3-D view changing from phase to phase. Standard library only (a small PNG reader).
Usage: check_png.py DIR  (expects loading.png preplay.png spin.png flight.png result.png)"""
import struct
import sys
import zlib


def read_png(path):
    data = open(path, 'rb').read()
    if data[:8] != b'\x89PNG\r\n\x1a\n':
        raise ValueError(path + ': not a PNG')
    pos, idat, width, height = 8, b'', 0, 0
    while pos < len(data):
        length, = struct.unpack('>I', data[pos:pos + 4])
        kind, body = data[pos + 4:pos + 8], data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b'IHDR':
            width, height, depth, colour = struct.unpack('>IIBB', body[:10])
            if depth != 8 or colour != 6:
                raise ValueError(path + ': expected 8-bit RGBA')
        elif kind == b'IDAT':
            idat += body
    raw, stride, rows, prev, i = zlib.decompress(idat), width * 4, [], bytearray(width * 4), 0
    for _ in range(height):
        kind, line = raw[i], bytearray(raw[i + 1:i + 1 + stride])
        i += 1 + stride
        for x in range(stride):
            a = line[x - 4] if x >= 4 else 0
            b = prev[x]
            c = prev[x - 4] if x >= 4 else 0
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
        prev = line
    return width, height, rows


class Picture:
    def __init__(self, path):
        self.name = path
        self.width, self.height, self.rows = read_png(path)

    def pixels(self, box):
        """Every other pixel of a box given in fractions (x0, y0, x1, y1), y from the top."""
        x0, y0, x1, y1 = (int(box[0] * self.width), int(box[1] * self.height),
                          int(box[2] * self.width), int(box[3] * self.height))
        for y in range(y0, y1, 2):
            row = self.rows[y]
            for x in range(x0, x1, 2):
                yield row[4 * x], row[4 * x + 1], row[4 * x + 2]

    def colours(self, box=(0, 0, 1, 1)):
        return len({(r >> 3, g >> 3, b >> 3) for r, g, b in self.pixels(box)})

    def mean(self, box):
        px = list(self.pixels(box))
        return tuple(sum(p[k] for p in px) / len(px) for k in range(3))

    def difference(self, other, box):
        a, b = list(self.pixels(box)), list(other.pixels(box))
        return sum(abs(p[k] - q[k]) for p, q in zip(a, b) for k in range(3)) / (3 * len(a))


def main(directory):
    names = ['loading', 'preplay', 'spin', 'flight', 'result']
    pics = {n: Picture(f'{directory}/{n}.png') for n in names}
    failures = []

    def expect(ok, what):
        print(('ok   ' if ok else 'FAIL ') + what)
        if not ok:
            failures.append(what)

    for n, p in pics.items():
        expect(p.colours() >= 64, f'{n}: not blank ({p.colours()} colours)')
    # The loading bar: the stripes' blue in the bar's box, the title's gold above it.
    r, g, b = pics['loading'].mean((0.06, 0.685, 0.2, 0.71))
    expect(b > r + 40, 'loading: the progress bar fills with blue stripes')
    expect(pics['loading'].colours((0.1, 0.33, 0.9, 0.43)) >= 8, 'loading: the title is drawn')
    # The pre-play screen: the coin counter top right, the upgrade buttons along the bottom.
    expect(pics['preplay'].colours((0.5, 0.02, 0.98, 0.08)) >= 12, 'preplay: the coin counter')
    expect(pics['preplay'].colours((0.03, 0.8, 0.97, 0.98)) >= 12, 'preplay: the upgrade panel')
    # In flight: the distance label at the top; at the end, the dimmed field under the panel.
    expect(pics['flight'].colours((0.3, 0.02, 0.7, 0.08)) >= 8, 'flight: the distance label')
    field = (0.0, 0.5, 1.0, 0.7)
    expect(sum(pics['result'].mean(field)) < sum(pics['flight'].mean(field)),
           'result: the panel dims the field')
    r, g, b = pics['result'].mean((0.4, 0.72, 0.6, 0.76))
    expect(g > r + 30 and g > b + 30, 'result: the next button')
    # The 3-D view moves on between the phases of the play.
    view = (0.0, 0.25, 1.0, 0.75)
    for a, b in zip(names[1:], names[2:]):
        d = pics[a].difference(pics[b], view)
        expect(d > 4, f'{a} -> {b}: the 3-D view changes (mean difference {d:.1f})')
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else '.'))

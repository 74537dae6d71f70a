#!/usr/bin/env python3
"""Finds the row images of the file list in a screenshot (binary PPM) and prints, top to bottom,
one word per row image: "done" (green square), "mismatch" (crimson tile with a white sign),
"failed" (light red square). Only plain pixel colours are read; nothing but the standard library.
"""

import sys


def read_ppm(path):
    data = open(path, 'rb').read()
    fields = []
    at = 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        if data[at:at + 1] == b'#':
            at = data.index(b'\n', at)
            continue
        end = at
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[at:end])
        at = end
    assert fields[0] == b'P6' and fields[3] == b'255', 'an 8-bit binary PPM is expected'
    width, height = int(fields[1]), int(fields[2])
    return width, height, data[at + 1:]


def kind(r, g, b):
    if g > 130 and g - r > 50 and g - b > 40:
        return 'done'
    if r > 90 and g < 40 and 20 < b < 90:
        return 'mismatch'
    if r > 190 and 40 <= g < 100 and 40 <= b < 100:
        return 'failed'
    return None


def main():
    width, height, pixels = read_ppm(sys.argv[1])
    # Per pixel row: the kinds that appear at least 4 times (an image is 12+ pixels wide).
    rows = []
    for y in range(height):
        counts = {}
        base = y * width * 3
        for x in range(width):
            r, g, b = pixels[base + 3 * x:base + 3 * x + 3]
            k = kind(r, g, b)
            if k:
                counts[k] = counts.get(k, 0) + 1
        rows.append({k for k, n in counts.items() if n >= 4})
    # Pixel rows of the same kind less than 5 rows apart belong to one image (the white sign of the
    # mismatch image leaves rows with little colour); rows of the list are 17 or more apart.
    marks = []
    last_seen = {}
    for y, found in enumerate(rows):
        for k in sorted(found):
            if y - last_seen.get(k, -100) >= 5:
                marks.append(k)
            last_seen[k] = y
    print(' '.join(marks))


if __name__ == '__main__':
    main()

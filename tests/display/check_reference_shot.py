#!/usr/bin/env python3
"""Checks a screenshot of the main window with a reference loaded.

usage: check_reference_shot.py SHOT.ppm

The 3D view is the largest area of the view's background colour (the most
common colour of the picture). Inside its bounding box the reference must
cover a plausible share of the pixels, spread over the view rather than in a
corner, and show varied tones (lighting, or the lines of the wireframe),
not one flat colour. The ground grid is drawn in the inverse of the
background and is left out.

The reference is drawn shaded, or, while the "refwire" setting is on (its
value when the view is made), as a wireframe of lines; a wireframe passes
when its lines cover the view as the surface would.
"""
import sys
from collections import Counter


def read_ppm(path):
    with open(path, "rb") as f:
        data = f.read()
    parts = []
    pos = 0
    while len(parts) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos)
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        parts.append(data[pos:end])
        pos = end
    pos += 1
    if parts[0] != b"P6" or parts[3] != b"255":
        raise SystemExit("not an 8-bit P6 file")
    w, h = int(parts[1]), int(parts[2])
    return w, h, data[pos:pos + 3 * w * h]


def main():
    w, h, px = read_ppm(sys.argv[1])
    step = 2  # every other pixel is plenty
    colours = Counter()
    for y in range(0, h, step):
        row = y * w * 3
        for x in range(0, w, step):
            i = row + 3 * x
            colours[px[i:i + 3]] += 1
    background, _ = colours.most_common(1)[0]

    # The view: the bounding box of the background colour.
    xs, ys = [], []
    for y in range(0, h, step):
        row = y * w * 3
        for x in range(0, w, step):
            i = row + 3 * x
            if px[i:i + 3] == background:
                xs.append(x)
                ys.append(y)
    x0, x1, y0, y1 = min(xs), max(xs), min(ys), max(ys)
    vw, vh = x1 - x0, y1 - y0
    print("view: %d x %d at (%d, %d), background %s" % (vw, vh, x0, y0, tuple(background)))
    if vw < 200 or vh < 150:
        raise SystemExit("FAIL: no view of plausible size found")

    # The overlay sits in the corners; look at the middle 80 % of the view.
    mx0, mx1 = x0 + vw // 10, x1 - vw // 10
    my0, my1 = y0 + vh // 10, y1 - vh // 10
    ink, total = 0, 0
    ix, iy = [], []
    br, bg, bb = background
    grid = bytes((255 - br, 255 - bg, 255 - bb))
    tones = Counter()
    for y in range(my0, my1, step):
        row = y * w * 3
        for x in range(mx0, mx1, step):
            i = row + 3 * x
            r, g, b = px[i], px[i + 1], px[i + 2]
            if px[i:i + 3] == grid:
                continue
            total += 1
            if abs(r - br) + abs(g - bg) + abs(b - bb) > 30:
                ink += 1
                ix.append(x)
                iy.append(y)
                tones[int(0.299 * r + 0.587 * g + 0.114 * b) // 2] += 1
    share = ink / total
    print("reference share of the view: %.3f" % share)
    if not 0.04 <= share <= 0.95:
        raise SystemExit("FAIL: the reference covers %.3f of the view" % share)
    spread_x = (max(ix) - min(ix)) / (mx1 - mx0)
    spread_y = (max(iy) - min(iy)) / (my1 - my0)
    print("reference extent: %.2f x %.2f of the view" % (spread_x, spread_y))
    if spread_x < 0.25 or spread_y < 0.25:
        raise SystemExit("FAIL: the reference is not spread over the view")
    # Tone levels that hold at least 0.2 % of the reference's pixels each.
    levels = sum(1 for n in tones.values() if n >= 0.002 * ink)
    top = tones.most_common(1)[0][1] / ink
    print("tones: %d levels, the commonest holds %.2f" % (levels, top))
    if levels >= 4 and top < 0.75:
        print("PASS (shaded)")
    elif top >= 0.75 and 0.04 <= share <= 0.6:
        print("PASS (wireframe)")
    else:
        raise SystemExit("FAIL: the reference is neither shaded nor a wireframe")


if __name__ == "__main__":
    main()

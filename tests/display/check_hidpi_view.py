#!/usr/bin/env python3
"""Reads the 3D view's picture from a screenshot of a scaled desktop.

usage:
  check_hidpi_view.py picture VIEW.ppm GRID_R,G,B SCALE
      The view's own pixels (the screenshot cropped to the view's window).
      Checks that the reference fills the view as it does on an unscaled
      desktop (its shaded pixels around the view's middle, as tall as there),
      that the ground grid runs across the whole width of the view, and that
      the overlay's statistics stand in the view's top-left corner in text
      magnified SCALE times. Prints "seen X Y": a point of the view well
      inside the reference, where a click lands on what is seen.
  check_hidpi_view.py dot BEFORE.ppm AFTER.ppm
      Two pictures of the same square around a point, before and after a
      click there: the pixels the click changed must gather at the middle
      (a vertex drawn where the pointer is). Prints their count and centre.

Exits non-zero, with the reason, when a check fails.
"""
import sys

# The screenshots' reader the reference view test has.
from check_reference_shot import read_ppm


def luma(px, i):
    return (299 * px[i] + 587 * px[i + 1] + 114 * px[i + 2]) // 1000


def picture(path, grid, scale):
    w, h, px = read_ppm(path)
    print("view: %d x %d device pixels" % (w, h))
    failures = []

    # The reference: cells of 8 x 8 pixels lit all over (the shaded model;
    # neither the grid's lines nor the overlay's text fill a cell).
    cell = 8
    lit = set()
    for cy in range(h // cell):
        for cx in range(w // cell):
            full = True
            for dy in range(0, cell, 2):
                row = ((cy * cell + dy) * w + cx * cell) * 3
                for dx in range(0, cell, 2):
                    if luma(px, row + 3 * dx) < 150:
                        full = False
                        break
                if not full:
                    break
            if full:
                lit.add((cx, cy))
    # The reference is the largest patch of lit cells: the title bars of
    # the floating windows over the view are lit too, apart from it.
    patches, seen = [], set()
    for start in lit:
        if start in seen:
            continue
        seen.add(start)
        patch, todo = [], [start]
        while todo:
            c = todo.pop()
            patch.append(c)
            for n in ((c[0] + 1, c[1]), (c[0] - 1, c[1]), (c[0], c[1] + 1), (c[0], c[1] - 1)):
                if n in lit and n not in seen:
                    seen.add(n)
                    todo.append(n)
        patches.append(patch)
    lit = set(max(patches, key=len))
    if len(lit) < 50:
        raise SystemExit("FAIL: no shaded reference in the view (%d lit cells)" % len(lit))
    xs = [c[0] for c in lit]
    ys = [c[1] for c in lit]
    x0, x1, y0, y1 = min(xs) * cell, (max(xs) + 1) * cell, min(ys) * cell, (max(ys) + 1) * cell
    mx, my = (x0 + x1) / 2 / w, (y0 + y1) / 2 / h
    tall = (y1 - y0) / h
    print("reference: x %d..%d, y %d..%d; middle at (%.2f, %.2f) of the view, %.2f of its height"
          % (x0, x1, y0, y1, mx, my, tall))
    # The opening camera centres the model and a fresh start fits it to
    # about half the view's height, whatever the scale.
    if abs(mx - 0.5) > 0.08 or abs(my - 0.5) > 0.08:
        failures.append("the reference's middle is at (%.2f, %.2f) of the view, not its middle"
                        % (mx, my))
    if not 0.35 <= tall <= 0.8:
        failures.append("the reference takes %.2f of the view's height" % tall)

    # The grid: pixels of its colour in each quarter of the view's width.
    quarters = [0, 0, 0, 0]
    for y in range(h // 2, h, 2):
        row = y * w * 3
        for x in range(0, w, 2):
            i = row + 3 * x
            if (px[i], px[i + 1], px[i + 2]) == grid:
                quarters[min(3, 4 * x // w)] += 1
    print("grid pixels in the quarters of the view's lower half: %s" % quarters)
    if min(quarters) < 20:
        failures.append("the grid does not run across the view: %s" % quarters)

    # The statistics' headings ("Num", "Vis", "Sel"): white text 45 window
    # pixels and more from the view's left edge, its cap height 7 window
    # pixels, standing 20 window pixels from the top.
    rows = [y for y in range(0, 60 * scale)
            if any(px[(y * w + x) * 3:(y * w + x) * 3 + 3] == b"\xff\xff\xff"
                   for x in range(40 * scale, 200 * scale))]
    if not rows:
        failures.append("no statistics in the view's top-left corner")
    else:
        print("statistics headings: rows %d..%d (%d high)" % (rows[0], rows[-1],
                                                             rows[-1] - rows[0] + 1))
        if rows[-1] - rows[0] + 1 < 6 * scale:
            failures.append("the statistics' text is %d pixels high, not magnified %d times"
                            % (rows[-1] - rows[0] + 1, scale))
        if rows[-1] > 25 * scale:
            failures.append("the statistics stand %d pixels down the view" % rows[-1])

    # A seen point: the lit cell nearest the reference's middle whose
    # neighbours two cells around are lit too.
    best = None
    for (cx, cy) in lit:
        if all((cx + dx, cy + dy) in lit for dx in range(-2, 3) for dy in range(-2, 3)):
            d = (cx * cell - (x0 + x1) / 2) ** 2 + (cy * cell - (y0 + y1) / 2) ** 2
            if best is None or d < best[0]:
                best = (d, cx * cell + cell // 2, cy * cell + cell // 2)
    if best is None:
        failures.append("no point well inside the reference")
    else:
        print("seen %d %d" % (best[1], best[2]))
    if failures:
        raise SystemExit("FAIL: " + "; ".join(failures))


def dot(before_path, after_path):
    w, h, before = read_ppm(before_path)
    w2, h2, after = read_ppm(after_path)
    if (w, h) != (w2, h2):
        raise SystemExit("FAIL: the two pictures differ in size")
    changed = [(x, y) for y in range(h) for x in range(w)
               if before[(y * w + x) * 3:(y * w + x) * 3 + 3] !=
               after[(y * w + x) * 3:(y * w + x) * 3 + 3]]
    if not changed:
        raise SystemExit("FAIL: the click changed nothing around the point")
    cx = sum(p[0] for p in changed) / len(changed)
    cy = sum(p[1] for p in changed) / len(changed)
    print("changed pixels: %d, centred at (%.1f, %.1f) of %d x %d" % (len(changed), cx, cy, w, h))
    if abs(cx - w / 2) > 6 or abs(cy - h / 2) > 6:
        raise SystemExit("FAIL: what the click drew is centred %.1f, %.1f pixels off the point"
                         % (cx - w / 2, cy - h / 2))


def main():
    if len(sys.argv) == 5 and sys.argv[1] == "picture":
        grid = tuple(int(c) for c in sys.argv[3].split(","))
        picture(sys.argv[2], grid, int(sys.argv[4]))
    elif len(sys.argv) == 4 and sys.argv[1] == "dot":
        dot(sys.argv[2], sys.argv[3])
    else:
        raise SystemExit(__doc__)


if __name__ == "__main__":
    main()

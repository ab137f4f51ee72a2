#!/usr/bin/env python3
"""Draws the view's image data files (Python standard library only).

Data/Images/qv.tex: the logo in the view's top-left corner, drawn 25 x 25
pixels on screen and sampled without filtering, so it is made at exactly that
size: a ring (the "Q") around a small quad net, with its tail, antialiased by
supersampling. Written as an uncompressed 32-bit TGA, bottom row first.

Run: python3 scripts/make_images.py
"""
import math
import os
import struct

SIZE = 25
SS = 8  # supersamples per axis


def logo_sample(x, y):
    """Colour (r, g, b, a) at a point of the unit square, y up."""
    cx, cy = 0.5, 0.53
    dx, dy = x - cx, y - cy
    r = math.hypot(dx, dy)
    # The tail of the Q, a short bar to the lower right.
    tx, ty = x - 0.74, y - 0.20
    along = (tx - ty) / math.sqrt(2)
    across = (tx + ty) / math.sqrt(2)
    tail = abs(across) < 0.07 and abs(along) < 0.17
    ring = 0.32 < r < 0.45
    if ring or tail:
        # Teal to blue along the ring, lit from the upper left.
        t = 0.5 + 0.5 * (dy - dx) / max(r, 1e-6) * 0.7
        return (int(40 + 30 * t), int(150 + 80 * t), int(220 - 20 * t), 255)
    if r <= 0.32:
        # A quad net inside the ring: the new mesh over the reference.
        gx = (x - cx) / 0.30 * 1.25
        gy = (y - cy) / 0.30 * 1.25
        # Gently curved lines, as a net conformed to a round surface.
        u = gx + 0.10 * gy * gy
        v = gy - 0.10 * gx * gx
        line = min(abs(u - round(u)), abs(v - round(v))) < 0.07
        vertex = abs(u - round(u)) < 0.13 and abs(v - round(v)) < 0.13
        if vertex:
            return (255, 110, 100, 255)
        if line:
            return (235, 240, 245, 255)
        return (45, 52, 64, 235)
    return (0, 0, 0, 0)


def draw_logo():
    pixels = []
    for row in range(SIZE):  # bottom row first, as TGA stores it
        for col in range(SIZE):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SS):
                for sx in range(SS):
                    x = (col + (sx + 0.5) / SS) / SIZE
                    y = (row + (sy + 0.5) / SS) / SIZE
                    c = logo_sample(x, y)
                    a = c[3] / 255.0
                    for k in range(3):
                        acc[k] += c[k] * a
                    acc[3] += a
            n = SS * SS
            alpha = acc[3] / n
            rgb = [acc[k] / acc[3] if acc[3] > 0 else 0 for k in range(3)]
            pixels.append((int(rgb[0]), int(rgb[1]), int(rgb[2]), int(round(alpha * 255))))
    return pixels


def write_tga(path, width, height, pixels):
    header = struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, width, height, 32, 8)
    body = bytearray()
    for r, g, b, a in pixels:
        body += bytes((b, g, r, a))
    with open(path, "wb") as f:
        f.write(header + bytes(body))


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    out = os.path.join(root, "Data", "Images", "qv.tex")
    write_tga(out, SIZE, SIZE, draw_logo())


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Draws the view's image data files (Python standard library only).

Data/Images/qv.tex: the logo in the view's top-left corner, drawn 25 x 25
pixels on screen and sampled without filtering, so it is made at exactly that
size: a ring (the "Q") around a small quad net, with its tail, antialiased by
supersampling. Written as an uncompressed 32-bit TGA, bottom row first.

Data/Images/symplanes.tex: the texture of the active symmetry plane, which the
"Symmetry Options" window shows as a 10 x 10 square through the plane's point,
tinted orange and at most a tenth opaque: a measuring grid (a line every
quarter unit, a stronger one every unit, the two axes through the plane's
point strongest) over a faint fill, fading out towards a round rim so the
square's corners never show. 512 x 512, anti-aliased analytically; the view
makes its mipmaps. Also a 32-bit TGA.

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


PLANE_SIZE = 512
PLANE_UNITS = 10.0  # the square's side in scene units


def coverage(t, spacing, half_width):
    """How much of a pixel at t (pixels) a line every `spacing` pixels covers."""
    d = abs(t - round(t / spacing) * spacing)
    return min(1.0, max(0.0, half_width + 0.5 - d))


def smoothstep(e0, e1, x):
    t = min(1.0, max(0.0, (x - e0) / (e1 - e0)))
    return t * t * (3.0 - 2.0 * t)


def draw_plane():
    """The plane's grid: texel (r, g, b, a), bottom row first."""
    px_per_unit = PLANE_SIZE / PLANE_UNITS
    centre = PLANE_SIZE / 2.0
    pixels = []
    for row in range(PLANE_SIZE):
        y = row + 0.5 - centre
        for col in range(PLANE_SIZE):
            x = col + 0.5 - centre
            # Lines: minor every quarter unit, major every unit, the axes.
            minor = max(coverage(x, px_per_unit / 4, 0.45), coverage(y, px_per_unit / 4, 0.45))
            major = max(coverage(x, px_per_unit, 0.8), coverage(y, px_per_unit, 0.8))
            axis = max(coverage(x, PLANE_SIZE, 1.4), coverage(y, PLANE_SIZE, 1.4))
            line = max(0.45 * minor, 0.8 * major, axis)
            # A faint fill, and a fade from well inside the rim to the rim.
            r = math.hypot(x, y) / centre
            fade = 1.0 - smoothstep(0.55, 0.98, r)
            alpha = (0.28 + 0.72 * line) * fade
            grey = int(round(170 + 85 * line))
            pixels.append((grey, grey, grey, int(round(alpha * 255))))
    return pixels


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    images = os.path.join(root, "Data", "Images")
    write_tga(os.path.join(images, "qv.tex"), SIZE, SIZE, draw_logo())
    write_tga(os.path.join(images, "symplanes.tex"), PLANE_SIZE, PLANE_SIZE, draw_plane())


if __name__ == "__main__":
    main()

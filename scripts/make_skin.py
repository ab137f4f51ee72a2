#!/usr/bin/env python3
"""Draws the default skin's button images (Python standard library only).

Every command of the built-in table (app/QvCommandTable.cpp) gets the images
a skin button loads: NAME.png, NAME_over.png and NAME_pressed.png, and for
the commands with a check item in Data/Top/qv_menu.cfg (the toggles) also
NAME_checked.png, NAME_over_checked.png and NAME_pressed_checked.png, so that
"Button last command" finds images for whatever ran last. All are 32 x 32
RGBA PNG files of one style: a rounded slate key that reads on the dark
panel around the 3D view, lighter under the pointer, darker and sunk when
pressed, blue when checked. The commands of the default layout carry a
pictogram, drawn below from a few vector primitives and antialiased by
supersampling; the rest carry their label lettered in the overlay's bitmap
font (scripts/make_font.py).

Run: python3 scripts/make_skin.py          writes Data/Skins/default/*.png
     python3 scripts/make_skin.py --check  decodes every image the skin needs
                                           and every image its layout names
"""
import math
import os
import re
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..")
SKIN = os.path.join(ROOT, "Data", "Skins", "default")
sys.path.insert(0, HERE)
import make_font  # noqa: E402  (the glyph art)

SIZE = 32
SS = 4  # supersamples per axis
ENDINGS = ["", "_over", "_pressed"]
CHECK_ENDINGS = ["_checked", "_over_checked", "_pressed_checked"]

# ---- palette ---------------------------------------------------------------
INK = (214, 219, 228)
DIM = (140, 148, 162)
BLUE = (95, 170, 255)
PALE_BLUE = (175, 220, 255)
ORANGE = (255, 150, 60)
YELLOW = (255, 210, 40)
RED = (235, 85, 75)
GREEN = (120, 205, 120)

# Key faces: (top colour, bottom colour, border colour, ink colour).
FACES = {
    "": ((62, 67, 77), (47, 51, 59), (86, 93, 106), INK),
    "_over": ((78, 85, 98), (60, 65, 76), (120, 170, 230), (240, 243, 248)),
    "_pressed": ((36, 39, 45), (44, 48, 55), (70, 76, 88), (190, 196, 206)),
    "_checked": ((46, 96, 160), (34, 72, 124), (110, 180, 255), (245, 248, 255)),
    "_over_checked": ((60, 116, 190), (44, 90, 152), (160, 205, 255), (255, 255, 255)),
    "_pressed_checked": ((28, 62, 108), (36, 76, 128), (90, 150, 220), (220, 232, 248)),
}


# ---- the supersampled canvas -----------------------------------------------
class Canvas:
    """RGBA floats at SS x SS samples per pixel; coordinates in pixels."""

    def __init__(self):
        self.n = SIZE * SS
        self.px = [[0.0, 0.0, 0.0, 0.0] for _ in range(self.n * self.n)]

    def blend(self, i, colour, alpha):
        p = self.px[i]
        a = alpha
        inv = 1.0 - a
        p[0] = colour[0] * a + p[0] * inv
        p[1] = colour[1] * a + p[1] * inv
        p[2] = colour[2] * a + p[2] * inv
        p[3] = a + p[3] * inv

    def fill(self, inside, bbox, colour, alpha=1.0):
        """Paints every sample whose centre satisfies inside(x, y)."""
        x0, y0, x1, y1 = bbox
        n = self.n
        sx0 = max(0, int(math.floor(x0 * SS)))
        sy0 = max(0, int(math.floor(y0 * SS)))
        sx1 = min(n, int(math.ceil(x1 * SS)) + 1)
        sy1 = min(n, int(math.ceil(y1 * SS)) + 1)
        for sy in range(sy0, sy1):
            y = (sy + 0.5) / SS
            row = sy * n
            for sx in range(sx0, sx1):
                x = (sx + 0.5) / SS
                if inside(x, y):
                    self.blend(row + sx, colour, alpha)

    def pixels(self):
        """Down-sampled 8-bit RGBA rows, premultiplication undone."""
        out = []
        n = self.n
        for py in range(SIZE):
            row = []
            for px in range(SIZE):
                r = g = b = a = 0.0
                for sy in range(SS):
                    base = (py * SS + sy) * n + px * SS
                    for sx in range(SS):
                        p = self.px[base + sx]
                        r += p[0] * p[3]
                        g += p[1] * p[3]
                        b += p[2] * p[3]
                        a += p[3]
                k = SS * SS
                if a > 0:
                    row.append((int(round(r / a)), int(round(g / a)), int(round(b / a)),
                                int(round(a / k * 255))))
                else:
                    row.append((0, 0, 0, 0))
            out.append(row)
        return out


def seg_dist(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    l2 = dx * dx + dy * dy
    t = 0.0 if l2 == 0 else max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / l2))
    qx, qy = ax + t * dx - px, ay + t * dy - py
    return math.sqrt(qx * qx + qy * qy)


class Pen:
    """Drawing operations on a canvas, in the 32-pixel design grid; the
    whole pictogram can be shifted (a pressed key sinks by a pixel)."""

    def __init__(self, canvas, ink, dx=0.0, dy=0.0):
        self.c = canvas
        self.ink = ink
        self.dx, self.dy = dx, dy
        self.on_blue = False

    def col(self, colour):
        if colour is None:
            return self.ink
        # On a blue (checked) key the blue accents turn pale to stay apart.
        if colour == BLUE and self.on_blue:
            return PALE_BLUE
        return colour

    def line(self, pts, w=2.0, colour=None, alpha=1.0):
        pts = [(x + self.dx, y + self.dy) for x, y in pts]
        h = w / 2.0
        segs = list(zip(pts, pts[1:]))
        xs = [p[0] for p in pts]
        ys = [p[1] for p in pts]
        bbox = (min(xs) - h - 1, min(ys) - h - 1, max(xs) + h + 1, max(ys) + h + 1)
        self.c.fill(lambda x, y: any(seg_dist(x, y, a[0], a[1], b[0], b[1]) <= h
                                     for a, b in segs),
                    bbox, self.col(colour), alpha)

    def poly(self, pts, colour=None, alpha=1.0):
        pts = [(x + self.dx, y + self.dy) for x, y in pts]
        xs = [p[0] for p in pts]
        ys = [p[1] for p in pts]

        def inside(x, y):
            hit = False
            j = len(pts) - 1
            for i in range(len(pts)):
                xi, yi = pts[i]
                xj, yj = pts[j]
                if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                    hit = not hit
                j = i
            return hit
        self.c.fill(inside, (min(xs), min(ys), max(xs), max(ys)), self.col(colour), alpha)

    def disc(self, cx, cy, r, colour=None, alpha=1.0):
        cx += self.dx
        cy += self.dy
        self.c.fill(lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r,
                    (cx - r, cy - r, cx + r, cy + r), self.col(colour), alpha)

    def ring(self, cx, cy, r, w=2.0, colour=None, a0=0.0, a1=360.0, alpha=1.0):
        """A circle's outline, or an arc from a0 to a1 degrees (0 = right,
        counter-clockwise as seen on screen)."""
        cx += self.dx
        cy += self.dy
        h = w / 2.0
        full = a1 - a0 >= 360.0

        def inside(x, y):
            d = math.hypot(x - cx, y - cy)
            if abs(d - r) > h:
                return False
            if full:
                return True
            ang = math.degrees(math.atan2(cy - y, x - cx)) % 360.0
            lo, hi = a0 % 360.0, a1 % 360.0
            return lo <= ang <= hi if lo <= hi else (ang >= lo or ang <= hi)
        self.c.fill(inside, (cx - r - h, cy - r - h, cx + r + h, cy + r + h),
                    self.col(colour), alpha)

    def rect(self, x0, y0, x1, y1, colour=None, alpha=1.0):
        self.poly([(x0, y0), (x1, y0), (x1, y1), (x0, y1)], colour, alpha)

    def box(self, x0, y0, x1, y1, w=2.0, colour=None, alpha=1.0):
        self.line([(x0, y0), (x1, y0), (x1, y1), (x0, y1), (x0, y0)], w, colour, alpha)

    def arrow(self, x0, y0, x1, y1, w=2.0, head=4.0, colour=None):
        ang = math.atan2(y1 - y0, x1 - x0)
        bx, by = x1 - head * 0.8 * math.cos(ang), y1 - head * 0.8 * math.sin(ang)
        self.line([(x0, y0), (bx, by)], w, colour)
        left = (x1 - head * math.cos(ang - 0.6), y1 - head * math.sin(ang - 0.6))
        right = (x1 - head * math.cos(ang + 0.6), y1 - head * math.sin(ang + 0.6))
        self.poly([(x1, y1), left, right], colour)

    def arc_arrow(self, cx, cy, r, a0, a1, w=2.0, colour=None):
        """An arc from a0 to a1 degrees with a head at a1."""
        lo, hi = min(a0, a1), max(a0, a1)
        self.ring(cx, cy, r, w, colour, lo, hi)
        t = math.radians(a1)
        ex, ey = cx + r * math.cos(t), cy - r * math.sin(t)
        # Tangent in the direction of travel.
        s = 1.0 if a1 > a0 else -1.0
        tx, ty = -math.sin(t) * s, -math.cos(t) * s
        head = 4.5
        nx, ny = -ty, tx
        tip = (ex + tx * head * 0.9, ey + ty * head * 0.9)
        self.poly([tip, (ex + nx * head * 0.7, ey + ny * head * 0.7),
                   (ex - nx * head * 0.7, ey - ny * head * 0.7)], colour)


# ---- pictograms --------------------------------------------------------------
# Each draws on a 32 x 32 key whose usable face is about 6..26.

def folder(p, colour=None):
    p.poly([(6, 10), (12, 10), (14, 12), (26, 12), (26, 24), (6, 24)], colour)
    p.poly([(6, 14), (26, 14), (26, 24), (6, 24)], (0, 0, 0), 0.25)


def quad_net(p, x0, y0, s, n=2, w=1.2, colour=None):
    for i in range(n + 1):
        p.line([(x0, y0 + s * i / n), (x0 + s, y0 + s * i / n)], w, colour)
        p.line([(x0 + s * i / n, y0), (x0 + s * i / n, y0 + s)], w, colour)


def floppy(p):
    p.poly([(7, 7), (22, 7), (25, 10), (25, 25), (7, 25)])
    p.rect(11, 7, 20, 13, (40, 44, 52))
    p.rect(17, 8, 19, 12, None)
    p.rect(10, 17, 22, 25, (40, 44, 52))
    p.line([(12, 20), (20, 20)], 1.2, None)
    p.line([(12, 22.5), (20, 22.5)], 1.2, None)


def shaded_sphere(p, cx, cy, r):
    # A lit ball: concentric discs from dark rim to a highlight.
    steps = 8
    for i in range(steps):
        t = i / (steps - 1)
        rr = r * (1.0 - 0.75 * t)
        off = r * 0.35 * t
        c = tuple(int(90 + (225 - 90) * t) for _ in range(3))
        p.disc(cx - off, cy - off, rr, c)


def axis(p, colour=None):
    for y in range(5, 28, 4):
        p.line([(16, y), (16, y + 2)], 1.6, colour if colour else BLUE)


def tri_left(p, colour=None, alpha=1.0):
    p.poly([(13, 9), (13, 23), (6, 20)], colour, alpha)


def tri_right(p, colour=None, alpha=1.0):
    p.poly([(19, 9), (19, 23), (26, 20)], colour, alpha)


def pic_load_ref(p):
    folder(p, DIM)
    shaded_sphere(p, 18, 15, 6.5)


def pic_load_scene(p):
    folder(p, DIM)
    quad_net(p, 11, 13, 10, 2, 1.4)


def pic_save_scene(p):
    floppy(p)


def pic_save_scene_as(p):
    floppy(p)
    p.disc(24, 24, 5.5, (40, 44, 52))
    p.line([(24, 20.5), (24, 27.5)], 2, ORANGE)
    p.line([(20.5, 24), (27.5, 24)], 2, ORANGE)


def pic_undo(p):
    p.arc_arrow(16, 17, 7.5, 0, 160, 2.4)
    p.line([(23.5, 17), (23.5, 20)], 2.4)


def pic_redo(p):
    p.arc_arrow(16, 17, 7.5, 180, 20, 2.4)
    p.line([(8.5, 17), (8.5, 20)], 2.4)


def pic_view_ref(p):
    shaded_sphere(p, 16, 16, 9.5)


def pic_view_mesh(p):
    for i in range(2):
        for j in range(2):
            p.rect(7 + i * 9.5, 7 + j * 9.5, 15 + i * 9.5, 15 + j * 9.5, BLUE, 0.85)


def pic_view_net(p):
    quad_net(p, 8, 8, 16, 2, 1.5)
    for i in range(3):
        for j in range(3):
            p.disc(8 + 8 * i, 8 + 8 * j, 2.0, BLUE)


def pic_show_grid(p):
    # A floor in perspective.
    for i in range(5):
        t = i / 4.0
        p.line([(16 + (t - 0.5) * 10, 9), (16 + (t - 0.5) * 22, 24)], 1.2)
    for y, half in ((9, 5), (13, 7.4), (18, 8.8), (24, 11)):
        p.line([(16 - half, y), (16 + half, y)], 1.2)


def pic_show_borders(p):
    p.rect(8, 8, 24, 24, DIM, 0.35)
    p.line([(8, 24), (8, 8), (24, 8)], 1.2, DIM)
    p.line([(24, 8), (24, 24), (8, 24)], 2.6, ORANGE)


def pic_see_through(p):
    p.rect(6, 6, 19, 19, None)
    p.rect(13, 13, 26, 26, BLUE, 0.6)
    p.box(13, 13, 26, 26, 1.2, BLUE)


def pic_cull(p):
    # A box whose hidden edges are left out.
    p.poly([(8, 12), (20, 12), (20, 24), (8, 24)], DIM, 0.5)
    p.line([(8, 12), (20, 12), (20, 24), (8, 24), (8, 12)], 1.5)
    p.line([(8, 12), (13, 7), (25, 7), (20, 12)], 1.5)
    p.line([(25, 7), (25, 19), (20, 24)], 1.5)
    for t in range(3):
        p.line([(13, 8 + t * 4), (13, 9.5 + t * 4)], 1.2, DIM)


def pic_refwire(p):
    p.ring(16, 16, 9.5, 1.5)
    p.line([(6.5, 16), (25.5, 16)], 1.2)
    # Meridians as narrow ellipses, drawn point by point.
    for k in (0.35, 0.75):
        pts = [(16 + 9.5 * k * math.cos(a / 20.0 * math.pi * 2),
                16 + 9.5 * math.sin(a / 20.0 * math.pi * 2)) for a in range(21)]
        p.line(pts, 1.2)
    for yy, k in ((11, 0.87), (21, 0.87)):
        p.line([(16 - 9.5 * k * 0.95, yy), (16 + 9.5 * k * 0.95, yy)], 1.0)


def pic_smooth_shade(p):
    shaded_sphere(p, 16, 16, 9.5)
    p.ring(16, 16, 9.5, 1.2, BLUE)


def pic_show_normals(p):
    pts = [(6 + i, 22 - 4 * math.sin((i) / 20.0 * math.pi)) for i in range(21)]
    p.line(pts, 2.0, DIM)
    for x in (9, 16, 23):
        y = 22 - 4 * math.sin((x - 6) / 20.0 * math.pi)
        slope = -4 * math.pi / 20.0 * math.cos((x - 6) / 20.0 * math.pi)
        nx, ny = slope, -1.0
        l = math.hypot(nx, ny)
        p.arrow(x, y, x + nx / l * 12, y + ny / l * 12, 1.6, 4.0, BLUE)


def pic_show_texture(p):
    for i in range(4):
        for j in range(4):
            if (i + j) % 2 == 0:
                p.rect(8 + 4 * i, 8 + 4 * j, 12 + 4 * i, 12 + 4 * j)
            else:
                p.rect(8 + 4 * i, 8 + 4 * j, 12 + 4 * i, 12 + 4 * j, ORANGE, 0.8)


def pic_up_axis(p):
    p.arrow(16, 26, 16, 6, 2.4, 6.0, GREEN)
    p.line([(10, 13), (13, 17)], 1.8)
    p.line([(16, 13), (13, 17), (13, 21)], 1.8)
    p.arrow(16, 26, 26, 26, 1.6, 4.0, RED)


def corners(p, x0, y0, x1, y1, s=4.0, w=2.0):
    for (x, y, hx, vy) in ((x0, y0, 1, 1), (x1, y0, -1, 1), (x1, y1, -1, -1), (x0, y1, 1, -1)):
        p.line([(x + hx * s, y), (x, y), (x, y + vy * s)], w)


def pic_frame_all(p):
    corners(p, 6, 6, 26, 26)
    shaded_sphere(p, 16, 16, 6)


def pic_frame_sel(p):
    corners(p, 6, 6, 26, 26)
    p.rect(12, 12, 20, 20, ORANGE)


def pic_sel_none(p):
    for i in range(4):
        a = 8 + i * 4.5
        for (x0, y0, x1, y1) in ((a, 8, a + 2.5, 8), (a, 24, a + 2.5, 24),
                                 (8, a, 8, a + 2.5), (24, a, 24, a + 2.5)):
            p.line([(x0, y0), (x1, y1)], 1.6)


def pic_to_verts(p):
    quad_net(p, 8, 8, 16, 2, 1.0, DIM)
    for i in range(3):
        for j in range(3):
            p.disc(8 + 8 * i, 8 + 8 * j, 2.6, ORANGE if (i + j) % 2 == 0 else None)


def pic_to_edges(p):
    quad_net(p, 8, 8, 16, 2, 1.0, DIM)
    p.line([(8, 16), (24, 16)], 2.6, ORANGE)
    p.line([(16, 8), (16, 24)], 2.6, ORANGE)


def pic_to_faces(p):
    quad_net(p, 8, 8, 16, 2, 1.0, DIM)
    p.rect(8.5, 8.5, 15.5, 15.5, ORANGE)
    p.rect(16.5, 16.5, 23.5, 23.5, ORANGE)


def pic_grow_verts(p):
    p.disc(16, 16, 3.5, ORANGE)
    for a in range(0, 360, 90):
        t = math.radians(a + 45)
        p.arrow(16 + 5 * math.cos(t), 16 + 5 * math.sin(t),
                16 + 11 * math.cos(t), 16 + 11 * math.sin(t), 1.8, 4.0)


def pic_shrink_verts(p):
    p.disc(16, 16, 3.0, ORANGE)
    for a in range(0, 360, 90):
        t = math.radians(a + 45)
        p.arrow(16 + 12 * math.cos(t), 16 + 12 * math.sin(t),
                16 + 6 * math.cos(t), 16 + 6 * math.sin(t), 1.8, 4.0)


def pic_select_loop(p):
    quad_net(p, 7, 7, 18, 3, 1.0, DIM)
    p.line([(7, 19), (25, 19)], 2.6, ORANGE)
    for i in range(4):
        p.disc(7 + 6 * i, 19, 2.0, ORANGE)


def pic_select_ring(p):
    quad_net(p, 7, 7, 18, 3, 1.0, DIM)
    for i in range(4):
        p.line([(7 + 6 * i, 13), (7 + 6 * i, 19)], 2.6, ORANGE)


def pic_invert_selectv(p):
    for i in range(3):
        for j in range(3):
            on = (i + j) % 2 == 1
            p.disc(9 + 7 * i, 9 + 7 * j, 2.6, ORANGE if on else DIM)
    p.arc_arrow(16, 16, 11, 120, 60, 1.4)


def pic_delete(p):
    p.line([(9, 9), (23, 23)], 3.2, RED)
    p.line([(23, 9), (9, 23)], 3.2, RED)


def pic_delete_edge(p):
    p.line([(6, 22), (18, 10)], 2.0, DIM)
    p.disc(6, 22, 2.2)
    p.disc(18, 10, 2.2)
    p.line([(18, 18), (26, 26)], 2.4, RED)
    p.line([(26, 18), (18, 26)], 2.4, RED)


def pic_merge_verts(p):
    p.disc(7, 9, 2.4)
    p.disc(7, 23, 2.4)
    p.arrow(9, 10, 19, 15, 1.6, 4.0)
    p.arrow(9, 22, 19, 17, 1.6, 4.0)
    p.disc(23, 16, 3.4, ORANGE)


def pic_weld_verts(p):
    p.ring(16, 16, 8, 1.2, DIM)
    for a in (20, 140, 260):
        t = math.radians(a)
        p.disc(16 + 4 * math.cos(t), 16 + 4 * math.sin(t), 2.2)
    p.disc(16, 16, 1.6, ORANGE)


def pic_bridge_verts(p):
    p.line([(7, 7), (7, 25)], 2.2)
    p.line([(25, 7), (25, 25)], 2.2)
    for y in (10, 16, 22):
        p.line([(8, y), (24, y)], 1.6, ORANGE)


def pic_relax(p):
    pts = []
    for i in range(41):
        x = 6 + i * 0.5
        y = 12 + 4 * math.sin(i / 40.0 * math.pi * 4)
        pts.append((x, y))
    p.line(pts, 1.6, DIM)
    p.line([(6, 22), (26, 22)], 2.0)
    p.arrow(16, 15, 16, 20, 1.4, 3.5, ORANGE)


def pic_connect_edges(p):
    p.box(7, 7, 25, 25, 1.6)
    p.line([(16, 7), (16, 25)], 2.4, ORANGE)
    p.disc(16, 7, 2.3, ORANGE)
    p.disc(16, 25, 2.3, ORANGE)


def pic_spin_edges(p):
    p.box(8, 8, 24, 24, 1.4, DIM)
    p.line([(8, 24), (24, 8)], 2.4, ORANGE)
    p.arc_arrow(16, 16, 10.5, 200, 110, 1.6)


def pic_collapse_edges(p):
    p.line([(6, 16), (26, 16)], 1.6, DIM)
    p.arrow(6, 16, 13, 16, 2.0, 4.0)
    p.arrow(26, 16, 19, 16, 2.0, 4.0)
    p.disc(16, 16, 2.6, ORANGE)


def pic_conform_verts(p):
    pts = [(5 + i, 24 - 3 * math.sin(i / 22.0 * math.pi)) for i in range(23)]
    p.line(pts, 2.0, DIM)
    for x in (10, 16, 22):
        p.disc(x, 8, 2.2, ORANGE)
        p.arrow(x, 11, x, 19, 1.4, 3.5)


def pic_straighten(p):
    p.line([(6, 20), (26, 12)], 1.4, DIM)
    for i, x in enumerate((6, 12.7, 19.3, 26)):
        p.disc(x, 20 - (x - 6) * 0.4, 2.4, ORANGE)


def pic_subdivide_all(p):
    p.box(7, 7, 25, 25, 1.8)
    quad_net(p, 7, 7, 18, 2, 1.2, BLUE)
    p.disc(16, 16, 2.0, ORANGE)


def pic_symmetry(p):
    tri_left(p)
    tri_right(p, BLUE, 0.9)
    axis(p, ORANGE)


def pic_mirror_x(p):
    tri_left(p)
    p.line([(19, 9), (19, 23), (26, 20), (19, 9)], 1.4, BLUE)
    axis(p, ORANGE)


def pic_zero_x(p):
    axis(p, ORANGE)
    for y, x in ((9, 8), (16, 10), (23, 7)):
        p.arrow(x, y, 13.5, y, 1.4, 3.5)
        p.disc(16, y, 2.2, ORANGE)


def pic_select_mirror(p):
    axis(p, DIM)
    for y in (9, 16, 23):
        p.disc(9, y, 2.4, ORANGE)
        p.disc(23, y, 2.4, ORANGE)


def pic_delete_mirror(p):
    tri_left(p)
    axis(p, DIM)
    p.line([(19, 11), (26, 21)], 2.6, RED)
    p.line([(26, 11), (19, 21)], 2.6, RED)


def pic_adjust_mirror(p):
    axis(p, ORANGE)
    p.disc(9, 16, 2.4)
    p.disc(23, 16, 2.4, BLUE)
    p.arrow(11, 16, 14, 16, 1.2, 3.0)
    p.arrow(21, 16, 18, 16, 1.2, 3.0, BLUE)
    p.line([(9, 10), (23, 10)], 1.2, DIM)


PICTOGRAMS = {name[4:]: fn for name, fn in globals().items() if name.startswith("pic_")}


# ---- the key and its lettering ---------------------------------------------------

def draw_key(canvas, face):
    top, bottom, border, _ = FACES[face]
    r = 6.0
    x0, y0, x1, y1 = 1.0, 1.0, 31.0, 31.0

    def rounded(x, y, inset):
        ax0, ay0, ax1, ay1 = x0 + inset, y0 + inset, x1 - inset, y1 - inset
        rr = r - inset
        cx = min(max(x, ax0 + rr), ax1 - rr)
        cy = min(max(y, ay0 + rr), ay1 - rr)
        return (x - cx) ** 2 + (y - cy) ** 2 <= rr * rr and ax0 <= x <= ax1 and ay0 <= y <= ay1

    canvas.fill(lambda x, y: rounded(x, y, 0.0), (0, 0, SIZE, SIZE), border)
    # The face: a vertical gradient, one band per sample row.
    n = canvas.n
    for sy in range(n):
        y = (sy + 0.5) / SS
        t = min(1.0, max(0.0, (y - 2) / 28.0))
        c = tuple(top[k] + (bottom[k] - top[k]) * t for k in range(3))
        for sx in range(n):
            x = (sx + 0.5) / SS
            if rounded(x, y, 1.2):
                canvas.blend(sy * n + sx, c, 1.0)
    # A faint highlight along the top edge of a raised key.
    if "pressed" not in face:
        canvas.fill(lambda x, y: rounded(x, y, 1.2) and y < 3.2, (0, 0, SIZE, 4),
                    (255, 255, 255), 0.10)


def label_lines(label):
    """The label fitted into at most two lines of the bitmap font."""
    def width(text):
        return sum(8 - make_font.TRIMS[ord(ch) - 32] for ch in text if 32 <= ord(ch) < 128) - 1

    limit = 27
    words = label.split()

    def wrap(ws):
        lines = []
        for w in ws:
            if lines and width(lines[-1] + " " + w) <= limit:
                lines[-1] += " " + w
            else:
                lines.append(w)
        return lines

    for attempt in (words, [w[:4] for w in words], [w[:3] for w in words]):
        lines = wrap(attempt)
        if len(lines) <= 2 and all(width(line) <= limit for line in lines):
            return lines, width
    initials = "".join(w[0] for w in words).upper()[:5]
    return [initials], width


def draw_label(canvas, label, ink, dy):
    lines, width = label_lines(label)
    line_h = 11
    top = (SIZE - line_h * len(lines)) / 2.0 + 1 + dy
    n = canvas.n
    for li, text in enumerate(lines):
        x = int(round((SIZE - width(text)) / 2.0))
        y0 = int(round(top + li * line_h))
        for ch in text:
            code = ord(ch)
            if not 32 <= code < 128:
                continue
            art = make_font.G[ch]
            for ar, row in enumerate(art):
                for col, c in enumerate(row):
                    if c != "#":
                        continue
                    px, py = x + col, y0 + ar
                    if 0 <= px < SIZE and 0 <= py < SIZE:
                        for sy in range(SS):
                            for sx in range(SS):
                                canvas.blend((py * SS + sy) * n + px * SS + sx, ink, 1.0)
            x += 8 - make_font.TRIMS[code - 32]


def render(name, label, face):
    canvas = Canvas()
    draw_key(canvas, face)
    ink = FACES[face][3]
    dy = 1.0 if "pressed" in face else 0.0
    picture = PICTOGRAMS.get(name)
    if picture:
        pen = Pen(canvas, ink, 0.0, dy)
        pen.on_blue = "checked" in face
        picture(pen)
    else:
        draw_label(canvas, label, ink, int(dy))
    return canvas.pixels()


# ---- PNG -----------------------------------------------------------------------

def png_bytes(rows):
    raw = bytearray()
    for row in rows:
        raw.append(0)
        for r, g, b, a in row:
            raw += bytes((r, g, b, a))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xffffffff)
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def png_decode(path):
    """(width, height) of an 8-bit RGBA or RGB PNG after checking every
    chunk's CRC and inflating the image data to its full length."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG file")
    pos = 8
    idat = b""
    width = height = None
    channels = 0
    while pos < len(data):
        length, = struct.unpack(">I", data[pos:pos + 4])
        kind = data[pos + 4:pos + 8]
        body = data[pos + 8:pos + 8 + length]
        crc, = struct.unpack(">I", data[pos + 8 + length:pos + 12 + length])
        if zlib.crc32(kind + body) & 0xffffffff != crc:
            raise ValueError("bad CRC in %r" % kind)
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            channels = {6: 4, 2: 3}.get(colour, 0)
            if depth != 8 or not channels:
                raise ValueError("unexpected pixel format")
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
        pos += 12 + length
    raw = zlib.decompress(idat)
    if width is None or len(raw) != height * (1 + width * channels):
        raise ValueError("image data of the wrong length")
    return width, height


# ---- the commands --------------------------------------------------------------

def commands():
    """(name, label) of the built-in table, in its order."""
    with open(os.path.join(ROOT, "app", "QvCommandTable.cpp")) as f:
        text = f.read()
    return re.findall(r'\{"([a-z_0-9]+)", "([^"]*)",', text)


def toggles():
    """The commands with a check item in the shipped menus."""
    with open(os.path.join(ROOT, "Data", "Top", "qv_menu.cfg")) as f:
        words = f.read().split()
    found = set()
    i = 0
    while i < len(words):
        if words[i] == "<MENUITEM":
            j = words.index("MENUITEM>", i)
            block = words[i + 1:j]
            label_part = block[2:block.index("BLABEL")] if "BLABEL" in block else block[2:]
            if "CHECK" in label_part and len(block) > 1:
                found.add(block[1])
            i = j
        i += 1
    return found


def layout_images():
    """The image files the shipped layout's button blocks load."""
    names = []
    with open(os.path.join(SKIN, "layout.cfg")) as f:
        words = f.read().split()
    for i, w in enumerate(words):
        if w in ("<BUTTON", "<CHECKBUTTON"):
            check = w == "<CHECKBUTTON"
            name = words[i + 1]
            j = words.index("CHECKBUTTON>" if check else "BUTTON>", i)
            block = words[i + 2:j]
            names.append(name + ".png")
            if check:
                names.append(name + "_checked.png")
            if "OVER" in block:
                names += [name + "_over.png"] + ([name + "_over_checked.png"] if check else [])
            if "PRESSED" in block:
                names += [name + "_pressed.png"] + ([name + "_pressed_checked.png"] if check else [])
    return names


def wanted():
    checks = toggles()
    for name, label in commands():
        endings = ENDINGS + (CHECK_ENDINGS if name in checks else [])
        yield name, label, endings


def check():
    problems = []
    files = [name + e + ".png" for name, _, endings in wanted() for e in endings]
    files += layout_images()
    for f in sorted(set(files)):
        path = os.path.join(SKIN, f)
        try:
            size = png_decode(path)
        except (OSError, ValueError, zlib.error) as error:
            problems.append("%s: %s" % (f, error))
            continue
        if size != (SIZE, SIZE):
            problems.append("%s: %d x %d, not %d x %d" % (f, size[0], size[1], SIZE, SIZE))
    for p in problems:
        print(p)
    print("%d images checked, %d problems" % (len(set(files)), len(problems)))
    return 1 if problems else 0


def main():
    if "--check" in sys.argv[1:]:
        sys.exit(check())
    os.makedirs(SKIN, exist_ok=True)
    only = [a for a in sys.argv[1:] if not a.startswith("-")]
    for name, label, endings in wanted():
        if only and name not in only:
            continue
        for e in endings:
            with open(os.path.join(SKIN, name + e + ".png"), "wb") as f:
                f.write(png_bytes(render(name, label, e)))


if __name__ == "__main__":
    main()

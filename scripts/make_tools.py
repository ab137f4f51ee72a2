#!/usr/bin/env python3
"""Writes the seven tool data folders Data/Tools/<Tool>/: the option panel
"panel.xrc", the default "hotkeys", the palette icons "icon.png" (30 x 30,
transparent) and "icon_c.png" (the same under the pointer), the cursor
"cursor.png" with its hot spot in "cursorinfo", and the further cursors a
tool loads itself.

Run: python3 scripts/make_tools.py
"""
import math
import os
import struct
import zlib
from xml.sax.saxutils import escape

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "Data", "Tools")
SS = 4  # supersamples per axis

# ---- key codes of the toolkit ------------------------------------------------
def key(ch):
    return ord(ch)

SHIFT = "shift"

# ---- the tools -----------------------------------------------------------------
# Hotkeys: (name, description, key, modifier or None), in registration order.
# Panel items, top to bottom:
#   ("section", text)
#   ("check", name, label, on)
#   ("radio", group, [(name, label), ...], selected name)
#   ("slider" | "spin", name, label, value, min, max)
#   ("buttons", [(name, label), ...])
TOOLS = [
    ("SimpleEdit", [
        ("backfaces", "Allow Backfaces", key("B"), None),
        ("vertexmode", "Vertex Mode", key("1"), None),
        ("edgemode", "Edge Mode", key("2"), None),
        ("facemode", "Face Mode", key("3"), None),
        ("selverts", "Toggle Vertex Selections", key("V"), None),
        ("seledges", "Toggle Edge Selections", key("E"), None),
        ("selfaces", "Toggle Face Selections", key("F"), None),
        ("togglebrushsel", "Quick Brush Select", key("Q"), None),
        ("transform", "Toggle Transform", key("T"), None),
        ("negscale", "Allow Negative Scale", key("N"), None),
        ("symtrans", "Symmetry Transform", key("T"), SHIFT),
        ("symsel", "Symmetry Select", key("S"), SHIFT),
        ("soft", "Soft Selection", key("S"), None),
        ("excludesym", "Exclude Symmetry Components", key("X"), SHIFT),
        ("selrect", "Rectangle Marquee", key("R"), None),
        ("selcircle", "Circle Marquee", key("C"), None),
        ("sellasso", "Lasso Marquee", key("L"), None),
        ("selbrush", "Brush Select", key("B"), SHIFT),
        ("brushradius", "Soft/Brush Radius", key("D"), None),
        ("manipsize+", "Increase Manipulator Size", key("="), None),
        ("manipsize-", "Decrease Manipulator Size", key("-"), None),
    ], [
        ("section", "Select"),
        ("check", "selverts", "Vertices", True),
        ("check", "seledges", "Edges", True),
        ("check", "selfaces", "Faces", False),
        ("check", "backfaces", "Backfaces", False),
        ("section", "Marquee"),
        ("radio", "marquee", [("selmode_rect", "Rectangle"), ("selmode_circle", "Circle"),
                              ("selmode_lasso", "Lasso"), ("selmode_brush", "Brush")],
         "selmode_rect"),
        ("slider", "brushsize", "Brush", 30, 1, 200),
        ("section", "Soft selection"),
        ("check", "soft", "Soft", False),
        ("slider", "softsize", "Radius", 200, 1, 1000),
        ("section", "Symmetry"),
        ("check", "symselect", "Select", True),
        ("check", "symtrans", "Transform", True),
        ("check", "excludesym", "Exclude on plane", False),
        ("spin", "symtresh", "Threshold", 10, 0, 1000),
        ("section", "Transform"),
        ("check", "transform", "Gizmo", True),
        ("check", "negscale", "Negative scale", False),
    ]),
    ("SimpleCreate", [
        ("makefaces", "Make Faces", key("M"), None),
        ("reset", "Reset", key("R"), None),
    ], [
        ("section", "Create"),
        ("check", "makefaces", "Make faces", False),
    ]),
    ("Draw", [
        ("drawline", "Draw Line", key("1"), None),
        ("drawloft", "Draw Loft", key("2"), None),
        ("drawsweep", "Draw Sweep", key("3"), None),
        ("eraser", "Eraser", key("E"), None),
        ("brushsize", "Eraser Brush Size", key("B"), None),
        ("toggleloft", "Toggle Loft", key("T"), None),
        ("invert", "Invert", key("I"), None),
        ("clearall", "Clear All Strokes", key("C"), SHIFT),
        ("clearsel", "Clear Selected Stroke", key("C"), None),
        ("clearlast", "Clear Last Added Stroke", key("Z"), None),
        ("preview", "Preview", key("P"), None),
        ("evaluate", "Evaluate", key("V"), None),
        ("increasepoints", "Increase Points", key("="), None),
        ("decreasepoints", "Decrease Points", key("-"), None),
        ("increasesweepsteps", "Increase Sweep Steps", key("]"), None),
        ("decreasesweepsteps", "Decrease Sweep Steps", key("["), None),
    ], [
        ("section", "Stroke"),
        ("radio", "mode", [("draw", "Line"), ("loft", "Loft"), ("sweep", "Sweep"),
                           ("eraser", "Eraser")], "draw"),
        ("spin", "numpoints", "Points", 8, 2, 100),
        ("spin", "sweepsteps", "Sweep steps", 8, 3, 100),
        ("slider", "erasersize", "Eraser", 100, 1, 1000),
        ("check", "eraseonlyactive", "Erase only active", False),
        ("section", "Evaluate"),
        # In 1/10000 of a unit; a reference is scaled to span 2 units. Snap
        # (how near strokes pass across the surface to count as crossing)
        # about five pixels at the opening view, so that strokes a few dozen
        # pixels apart stay apart when zoomed in; Merge half of it, so that a
        # forced end beside a crossing welds onto it.
        ("spin", "treshold", "Snap", 200, 1, 10000),
        ("spin", "mergetreshold", "Merge", 100, 1, 10000),
        ("check", "forceends", "Force ends", False),
        ("check", "autoinvert", "Auto invert", True),
        ("buttons", [("toggleloft", "Toggle Loft"), ("invert", "Invert"),
                     ("clearsel", "Clear Sel"), ("clearlast", "Clear Last"),
                     ("clearall", "Clear All"), ("preview", "Preview")]),
        ("buttons", [("evaluate", "Evaluate")]),
    ]),
    ("Bridge", [
        ("edges", "Bridge Edges", key("E"), None),
        ("faces", "Bridge Faces", key("F"), None),
    ], [
        ("section", "Bridge"),
        ("radio", "mode", [("edges", "Edges"), ("faces", "Faces")], "edges"),
    ]),
    ("Tubes", [
        ("divinc", "Increase Divisions", key("="), None),
        ("divdec", "Decrease Divisions", key("-"), None),
        ("divundo", "Undo Division", key("Z"), None),
        ("reset", "Reset", key("R"), None),
    ], [
        ("section", "Tube"),
        ("slider", "tubes_divisions", "Divisions", 8, 3, 50),
        ("buttons", [("tubes_undo", "Undo"), ("tubes_reset", "Reset")]),
    ]),
    ("Brush", [
        ("useselection", "Use Selection", key("U"), None),
        ("keepborder", "Keep Border", key("K"), None),
        ("usetablet", "Use Tablet", key("T"), SHIFT),
        ("animate", "Animate", key("A"), SHIFT),
        ("showverts", "Show Verts", key("V"), SHIFT),
        ("increasesize", "Increase Size", key("]"), None),
        ("decreasesize", "Decrease Size", key("["), None),
        ("increasefalloff", "Increase Falloff", key("."), None),
        ("decreasefalloff", "Decrease Falloff", key(","), None),
        ("nextmode", "Next Mode", key("N"), None),
        ("previousmode", "Previous Mode", key("N"), SHIFT),
        ("move", "Move", key("M"), None),
        ("relax", "Relax", key("R"), None),
        ("inflate", "Inflate", key("I"), None),
        ("standard", "Standard", key("S"), None),
        ("sproject", "SProject", key("P"), None),
        ("nproject", "NProject", key("P"), SHIFT),
        ("select", "Select", key("S"), SHIFT),
    ], [
        ("section", "Mode"),
        ("radio", "mode", [("brush_move", "Move"), ("brush_relax", "Relax"),
                           ("brush_inflate", "Inflate"), ("brush_standard", "Standard"),
                           ("brush_screenproject", "Screen project"),
                           ("brush_normalproject", "Normal project"),
                           ("brush_select", "Select")], "brush_move"),
        ("section", "Brush"),
        ("slider", "brush_size", "Size", 60, 10, 250),
        ("slider", "brush_falloff", "Falloff", 30, 1, 250),
        ("slider", "brush_strength", "Strength", 50, 0, 100),
        ("check", "brush_useselection", "Selection only", False),
        ("check", "brush_keepborder", "Keep border", False),
        ("check", "brush_showverts", "Show vertices", True),
        ("section", "Tablet"),
        ("check", "brush_usetablet", "Use tablet", False),
        ("check", "brush_animtablet", "Show pressure", False),
        ("slider", "brush_sizeaffect", "Size", 100, 0, 100),
        ("slider", "brush_strengthaffect", "Strength", 100, 0, 100),
    ]),
    ("Extrude", [
        ("crawl", "Crawl", key("C"), None),
        ("projectback", "Project Back", key("P"), None),
        ("free", "Free", key("F"), None),
    ], [
        ("section", "Extrude"),
        ("radio", "mode", [("crawl", "Crawl"), ("projectback", "Project back"),
                           ("free", "Free")], "crawl"),
        ("slider", "size", "Size", 30, 1, 100),
    ]),
]

# ---- panels ----------------------------------------------------------------------
PANEL_BG = "#6e6e6e"  # the panel's own background, (110, 110, 110)
LABEL_W = 64
CONTROL_W = 104
ROW_H = 18


def sizer_item(body, flag="wxLEFT|wxRIGHT|wxTOP", border=3, extra=""):
    return ("<object class=\"sizeritem\"><flag>%s</flag><border>%d</border>%s%s</object>"
            % (flag, border, extra, body))


def panel_xrc(items):
    rows = []
    for item in items:
        kind = item[0]
        if kind == "section":
            rows.append(sizer_item(
                "<object class=\"QvStaticText\" name=\"section_%s\"><label>%s</label>"
                "<size>%d,16</size><fg>#f0f0f0</fg><font><weight>bold</weight></font></object>"
                % (escape(item[1].lower().replace(" ", "_")), escape(item[1]),
                   LABEL_W + CONTROL_W), "wxLEFT|wxRIGHT|wxTOP", 4))
        elif kind == "check":
            _, name, label, on = item
            rows.append(sizer_item(
                "<object class=\"QvCheckBox\" name=\"%s\"><label>%s</label><size>%d,%d</size>"
                "<checked>%d</checked></object>" % (name, escape(label), LABEL_W + CONTROL_W,
                                                     ROW_H, 1 if on else 0)))
        elif kind == "radio":
            _, group, radios, selected = item
            inner = []
            for i, (name, label) in enumerate(radios):
                style = "<style>wxRB_GROUP</style>" if i == 0 else ""
                inner.append(
                    "<object class=\"sizeritem\"><flag>wxTOP</flag><border>1</border>"
                    "<object class=\"QvRadioButton\" name=\"%s\"><label>%s</label>"
                    "<size>%d,%d</size>%s<value>%d</value></object></object>"
                    % (name, escape(label), LABEL_W + CONTROL_W, ROW_H, style,
                       1 if name == selected else 0))
            rows.append(sizer_item(
                "<object class=\"wxPanel\" name=\"group_%s\"><bg>%s</bg>"
                "<object class=\"wxBoxSizer\"><orient>wxVERTICAL</orient>%s</object></object>"
                % (group, PANEL_BG, "".join(inner))))
        elif kind in ("slider", "spin"):
            _, name, label, value, lo, hi = item
            cls = "QvSlider" if kind == "slider" else "QvSpinCtrl"
            row = (
                "<object class=\"wxBoxSizer\"><orient>wxHORIZONTAL</orient>"
                "<object class=\"sizeritem\"><flag>wxALIGN_CENTER_VERTICAL</flag>"
                "<object class=\"QvStaticText\" name=\"label_%s\"><label>%s</label>"
                "<size>%d,%d</size></object></object>"
                "<object class=\"sizeritem\"><object class=\"%s\" name=\"%s\">"
                "<size>%d,%d</size><value>%d</value><min>%d</min><max>%d</max></object></object>"
                "</object>" % (name, escape(label), LABEL_W, ROW_H, cls, name, CONTROL_W, ROW_H,
                               value, lo, hi))
            rows.append(sizer_item(row))
        elif kind == "buttons":
            cells = []
            width = (LABEL_W + CONTROL_W - 4) // 2 if len(item[1]) > 1 else LABEL_W + CONTROL_W
            for name, label in item[1]:
                cells.append(
                    "<object class=\"sizeritem\"><object class=\"QvButton\" name=\"%s\">"
                    "<label>%s</label><size>%d,20</size></object></object>" % (name, escape(label),
                                                                             width))
            grid = ("<object class=\"wxGridSizer\"><cols>%d</cols><vgap>3</vgap><hgap>4</hgap>%s"
                    "</object>" % (2 if len(item[1]) > 1 else 1, "".join(cells)))
            rows.append(sizer_item(grid, "wxLEFT|wxRIGHT|wxTOP", 4))
    rows.append("<object class=\"spacer\"><size>4,6</size></object>")
    body = "\n    ".join(rows)
    return ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<!-- Generated by scripts/make_tools.py; edit the table there. -->\n"
            "<resource xmlns=\"http://www.wxwidgets.org/wxxrc\" version=\"2.5.3.0\">\n"
            "  <object class=\"wxPanel\" name=\"panel\">\n"
            "    <bg>%s</bg>\n"
            "    <object class=\"wxBoxSizer\">\n"
            "    <orient>wxVERTICAL</orient>\n"
            "    %s\n"
            "    </object>\n"
            "  </object>\n"
            "</resource>\n" % (PANEL_BG, body))


def hotkeys_text(hotkeys):
    out = []
    for name, description, code, mod in hotkeys:
        shift = 1 if mod == SHIFT else 0
        out.append("%s 1 %d 0 0 %d\n%s\n" % (name, code, shift, description))
    return "".join(out)


# ---- drawing -----------------------------------------------------------------------
class Canvas:
    """RGBA at SS x SS samples per pixel; coordinates in pixels."""

    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [[0.0, 0.0, 0.0, 0.0] for _ in range(w * SS * h * SS)]

    def fill(self, inside, colour, alpha=1.0, bbox=None):
        x0, y0, x1, y1 = bbox or (0, 0, self.w, self.h)
        n = self.w * SS
        for sy in range(max(0, int(y0 * SS) - 1), min(self.h * SS, int(y1 * SS) + 2)):
            y = (sy + 0.5) / SS
            for sx in range(max(0, int(x0 * SS) - 1), min(n, int(x1 * SS) + 2)):
                x = (sx + 0.5) / SS
                if inside(x, y):
                    p = self.px[sy * n + sx]
                    inv = 1.0 - alpha
                    p[0] = colour[0] * alpha + p[0] * inv
                    p[1] = colour[1] * alpha + p[1] * inv
                    p[2] = colour[2] * alpha + p[2] * inv
                    p[3] = alpha + p[3] * inv

    def line(self, pts, width, colour, alpha=1.0):
        r = width / 2.0
        for (ax, ay), (bx, by) in zip(pts, pts[1:]):
            def inside(x, y, ax=ax, ay=ay, bx=bx, by=by):
                return seg_dist(x, y, ax, ay, bx, by) <= r
            self.fill(inside, colour, alpha,
                      (min(ax, bx) - r, min(ay, by) - r, max(ax, bx) + r, max(ay, by) + r))

    def disc(self, cx, cy, r, colour, alpha=1.0):
        self.fill(lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r, colour, alpha,
                  (cx - r, cy - r, cx + r, cy + r))

    def ring(self, cx, cy, r, width, colour, alpha=1.0):
        h = width / 2.0
        self.fill(lambda x, y: abs(math.hypot(x - cx, y - cy) - r) <= h, colour, alpha,
                  (cx - r - h, cy - r - h, cx + r + h, cy + r + h))

    def polygon(self, pts, colour, alpha=1.0):
        xs = [p[0] for p in pts]
        ys = [p[1] for p in pts]

        def inside(x, y):
            c = False
            j = len(pts) - 1
            for i in range(len(pts)):
                xi, yi = pts[i]
                xj, yj = pts[j]
                if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                    c = not c
                j = i
            return c
        self.fill(inside, colour, alpha, (min(xs), min(ys), max(xs), max(ys)))

    def rows(self):
        out = []
        n = self.w * SS
        for py in range(self.h):
            row = []
            for px in range(self.w):
                r = g = b = a = 0.0
                for sy in range(SS):
                    base = (py * SS + sy) * n + px * SS
                    for sx in range(SS):
                        p = self.px[base + sx]
                        r += p[0] * p[3]
                        g += p[1] * p[3]
                        b += p[2] * p[3]
                        a += p[3]
                if a > 0:
                    row.append((int(round(r / a)), int(round(g / a)), int(round(b / a)),
                                int(round(a / (SS * SS) * 255))))
                else:
                    row.append((0, 0, 0, 0))
            out.append(row)
        return out


def seg_dist(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    ll = dx * dx + dy * dy
    t = 0.0 if ll == 0 else max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / ll))
    return math.hypot(px - ax - t * dx, py - ay - t * dy)


def png_bytes(rows):
    raw = bytearray()
    for row in rows:
        raw.append(0)
        for px in row:
            raw += bytes(px)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xffffffff)
    header = struct.pack(">IIBBBBB", len(rows[0]), len(rows), 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


# ---- icons: line art on a transparent 30 x 30 ---------------------------------------
ICON = 30
INK = (232, 236, 242)
ACCENT = (255, 170, 60)
HOVER_INK = (255, 255, 255)
HOVER_ACCENT = (255, 205, 90)
SHADOW = (30, 30, 34)


def icon_simpleedit(c, ink, accent):
    # Pointer over a selected quad.
    c.polygon([(13, 12), (25, 12), (25, 24), (13, 24)], accent, 0.35)
    c.line([(13, 12), (25, 12), (25, 24), (13, 24), (13, 12)], 1.4, accent)
    c.polygon([(5, 4), (5, 22), (9.5, 17.5), (12.5, 24.5), (15.5, 23), (12.5, 16.5), (18.5, 16.5)],
              SHADOW, 0.9)
    c.polygon([(5, 4), (5, 20), (9, 16), (12, 23), (14, 22), (11, 15), (16.5, 15)], ink)


def icon_simplecreate(c, ink, accent):
    pts = [(5, 24), (9, 9), (21, 6), (24, 20)]
    c.line(pts[:3], 1.6, ink)
    c.line([pts[2], pts[3]], 1.6, accent)
    for x, y in pts[:3]:
        c.disc(x, y, 2.4, ink)
    c.disc(24, 20, 3.0, accent)
    c.line([(24, 14.5), (24, 25.5)], 1.4, accent, 0.0)


def icon_draw(c, ink, accent):
    curve = [(4 + t * 22 / 20.0, 22 - 10 * math.sin(t / 20.0 * math.pi) - t * 0.2)
             for t in range(21)]
    c.line(curve, 2.0, accent)
    # Pencil.
    c.polygon([(15, 18), (24, 5), (27, 7), (18, 20)], ink)
    c.polygon([(15, 18), (18, 20), (14.5, 23)], SHADOW, 0.8)
    c.polygon([(14.5, 23), (15.3, 20.8), (16.4, 21.6)], ink)


def icon_bridge(c, ink, accent):
    c.line([(4, 7), (26, 7)], 1.8, ink)
    c.line([(4, 23), (26, 23)], 1.8, ink)
    for x in (4, 11.3, 18.6, 26):
        c.disc(x, 7, 2.0, ink)
        c.disc(x, 23, 2.0, ink)
    c.polygon([(4, 8), (26, 8), (26, 22), (4, 22)], accent, 0.25)
    for x in (11.3, 18.6):
        c.line([(x, 9), (x, 21)], 1.3, accent)
    c.line([(4, 9), (4, 21)], 1.3, accent)
    c.line([(26, 9), (26, 21)], 1.3, accent)


def icon_tubes(c, ink, accent):
    for cx, r in ((7, 7.5), (15, 8.5), (23, 7.0)):
        c.fill(lambda x, y, cx=cx, r=r: abs(math.hypot((x - cx) * 2.6, y - 15) - r) <= 0.9,
               accent, 1.0, (cx - 5, 15 - r - 2, cx + 5, 15 + r + 2))
    c.line([(7, 7.5), (15, 6.5), (23, 8)], 1.6, ink)
    c.line([(7, 22.5), (15, 23.5), (23, 22)], 1.6, ink)


def icon_brush(c, ink, accent):
    c.disc(15, 15, 11, accent, 0.18)
    c.ring(15, 15, 11, 1.6, ink)
    c.ring(15, 15, 6, 1.2, accent)
    c.disc(15, 15, 1.8, ink)


def icon_extrude(c, ink, accent):
    c.polygon([(4, 25), (16, 25), (16, 13), (4, 13)], ink, 0.25)
    c.line([(4, 25), (16, 25), (16, 13), (4, 13), (4, 25)], 1.4, ink)
    c.line([(16, 13), (25, 6)], 1.4, accent)
    c.line([(16, 25), (25, 18)], 1.4, accent)
    c.line([(4, 13), (13, 6), (25, 6), (25, 18)], 1.4, accent)
    c.polygon([(22, 9.5), (27.5, 4), (26.5, 11)], accent)


ICONS = {
    "SimpleEdit": icon_simpleedit, "SimpleCreate": icon_simplecreate, "Draw": icon_draw,
    "Bridge": icon_bridge, "Tubes": icon_tubes, "Brush": icon_brush, "Extrude": icon_extrude,
}


def draw_icon(name, hover):
    c = Canvas(ICON, ICON)
    ICONS[name](c, HOVER_INK if hover else INK, HOVER_ACCENT if hover else ACCENT)
    return with_shadow(c.rows())


def with_shadow(rows):
    """The icon over a soft dark copy of itself one pixel down and right, so
    it reads on the light background of the checked button too."""
    out = []
    for y, row in enumerate(rows):
        line = []
        for x, (r, g, b, a) in enumerate(row):
            sa = 0.0
            if x > 0 and y > 0:
                sa = rows[y - 1][x - 1][3] / 255.0 * 0.6
            fa = a / 255.0
            oa = fa + sa * (1.0 - fa)
            if oa <= 0:
                line.append((0, 0, 0, 0))
                continue
            mix = [(c * fa + s * sa * (1.0 - fa)) / oa for c, s in zip((r, g, b), SHADOW)]
            line.append((int(round(mix[0])), int(round(mix[1])), int(round(mix[2])),
                         int(round(oa * 255))))
        out.append(line)
    return out


# ---- cursors: 32 x 32, white with a dark outline -------------------------------------
CUR = 32


def outlined(draw):
    c = Canvas(CUR, CUR)
    draw(c, (0, 0, 0), 2.6)
    draw(c, (255, 255, 255), 1.1)
    return c.rows()


def crosshair(c, colour, w):
    for a, b in (((1, 1), (2, 1)),):
        pass
    c.line([(8, 1), (8, 6)], w, colour)
    c.line([(8, 10), (8, 15)], w, colour)
    c.line([(1, 8), (6, 8)], w, colour)
    c.line([(10, 8), (15, 8)], w, colour)


def cursor_with_badge(badge):
    def draw(c, colour, w):
        crosshair(c, colour, w)
        badge(c, colour, w)
    return draw


def badge_dot(c, colour, w):
    c.ring(20, 20, 3.2, w, colour)


def badge_pencil(c, colour, w):
    c.line([(16, 25), (25, 16)], w + 1.2, colour)


def badge_bridge(c, colour, w):
    c.line([(16, 17), (26, 17)], w, colour)
    c.line([(16, 24), (26, 24)], w, colour)


def badge_tube(c, colour, w):
    c.fill(lambda x, y: abs(math.hypot((x - 21) * 2.2, y - 21) - 5) <= w / 2, colour, 1.0,
           (16, 14, 26, 28))


def badge_extrude(c, colour, w):
    c.line([(17, 25), (25, 17)], w, colour)
    c.line([(21, 17), (25, 17), (25, 21)], w, colour)


def arrow(c, colour, w):
    pts = [(1, 1), (1, 17), (5, 13), (8, 20), (10.5, 19), (7.5, 12), (13, 12), (1, 1)]
    if colour == (0, 0, 0):
        c.polygon(pts, colour)
        c.line(pts, w, colour)
    else:
        c.polygon([(2, 3.2), (2, 14.5), (5.2, 11.3), (8.4, 18.5), (9.3, 18.1), (6.2, 11), (10.6, 11)],
                  colour)


def arrow_with(badge):
    def draw(c, colour, w):
        arrow(c, colour, w)
        badge(c, colour, w)
    return draw


def badge_loop(c, colour, w):
    c.ring(22, 22, 6, w, colour)


def badge_ring(c, colour, w):
    c.fill(lambda x, y: abs(math.hypot((x - 22) * 0.6, y - 22) - 3.5) <= w / 2 * 0.8, colour,
           1.0, (12, 16, 32, 28))


def brush_circle(c, colour, w):
    c.ring(11, 11, 9, w, colour)
    c.disc(11, 11, w * 0.6, colour)


# Each tool: its cursor drawing and hot spot; and its further cursors.
CURSORS = {
    "SimpleEdit": (arrow, (1, 1), [("cursor_loop.png", arrow_with(badge_loop)),
                                   ("cursor_ring.png", arrow_with(badge_ring)),
                                   ("cursor_brush.png", brush_circle)]),
    "SimpleCreate": (cursor_with_badge(badge_dot), (8, 8), []),
    "Draw": (cursor_with_badge(badge_pencil), (8, 8), [("eraser_cursor.png", brush_circle)]),
    "Bridge": (cursor_with_badge(badge_bridge), (8, 8), []),
    "Tubes": (cursor_with_badge(badge_tube), (8, 8), []),
    "Brush": (brush_circle, (11, 11), []),
    "Extrude": (cursor_with_badge(badge_extrude), (8, 8), []),
}


def write(path, data):
    mode = "wb" if isinstance(data, bytes) else "w"
    with open(path, mode, **({} if mode == "wb" else {"newline": "\n"})) as f:
        f.write(data)


def main():
    for name, hotkeys, panel in TOOLS:
        folder = os.path.join(ROOT, name)
        os.makedirs(folder, exist_ok=True)
        write(os.path.join(folder, "panel.xrc"), panel_xrc(panel))
        write(os.path.join(folder, "hotkeys"), hotkeys_text(hotkeys))
        write(os.path.join(folder, "icon.png"), png_bytes(draw_icon(name, False)))
        write(os.path.join(folder, "icon_c.png"), png_bytes(draw_icon(name, True)))
        draw, (hx, hy), extra = CURSORS[name]
        write(os.path.join(folder, "cursor.png"), png_bytes(outlined(draw)))
        write(os.path.join(folder, "cursorinfo"), "%d %d\n" % (hx, hy))
        for file, extra_draw in extra:
            write(os.path.join(folder, file), png_bytes(outlined(extra_draw)))


if __name__ == "__main__":
    main()

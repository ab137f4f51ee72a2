#!/usr/bin/env python3
"""Writes the panel of the Preferences window,
Data/Extensions/Options/mainframe.xrc: the colour group and the options
group side by side, each a labelled card of titled sections, the reset
buttons beside the section they reset, and Done, Apply and Cancel below.
The window names, control classes and ranges are the ones the Options
extension reads and sets; the values are the shipped settings (the window
is filled from the view whenever it opens).

Run: python3 scripts/make_preferences.py
"""
import os
from xml.sax.saxutils import escape

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "Data", "Extensions",
                   "Options", "mainframe.xrc")

BACKGROUND = "#3c3c3c"
CARD = "#4b4b4b"
TITLE = "#f2f2f2"
SECTION = "#ffd060"  # the amber of the selection colours

LABEL_W = 112  # row labels
BAR_W = 150    # sliders
SPIN_W = 96    # spin controls
SWATCH_W = 90  # colour buttons
ROW_H = 18

# ---- the colour group ----------------------------------------------------------------
# A section: title, reset button (or None), rows. A row is
#   ("colours", [(name, label), ...])
#   ("slider" | "spin", name, label, value, min, max)
COLOUR_SECTIONS = [
    ("View", "opt_reset_bg", [
        ("colours", [("col_background", "Background"),
                     ("col_grid", "Grid")]),
    ]),
    ("Vertices", "opt_reset_vertex", [
        ("colours", [("col_vertex", "Vertex"),
                     ("col_border_vertex", "Border"),
                     ("col_selected_vertex", "Selected")]),
        ("slider", "alpha_vertex", "Opacity", 255, 0, 255),
    ]),
    ("Edges", "opt_reset_edge", [
        ("colours", [("col_edge", "Edge"),
                     ("col_border_edge", "Border"),
                     ("col_selected_edge", "Selected")]),
        ("slider", "alpha_edge", "Opacity", 255, 0, 255),
    ]),
    ("Faces", "opt_reset_mesh", [
        ("colours", [("col_mesh", "Face"),
                     ("col_selected_mesh", "Selected")]),
        ("slider", "alpha_mesh", "Opacity", 80, 0, 255),
    ]),
    ("Reference material", "opt_reset_material", [
        ("colours", [("col_material_diffuse_1", "Diffuse"),
                     ("col_material_diffuse_2", "Active group")]),
        ("colours", [("col_material_specular", "Specular"),
                     ("col_material_ambient", "Ambient")]),
        ("slider", "material_shine", "Shininess", 24, 0, 128),
    ]),
]

# ---- the options group, in two columns ---------------------------------------------------
# Rows as above, and
#   ("radio", [(name, label), ...], selected name or None)
#   ("check", name, label, on)
#   ("choice", name, label, [entries])
# The navigation schemes start with none on: the window is filled from the
# view, and a scheme it has no button for is then saved as it is.
OPTION_COLUMNS = [
    [
        ("Drawing", [
            ("slider", "opt_fov", "Field of view", 35, 5, 120),
            ("slider", "opt_point_size", "Vertex size", 5, 1, 20),
            ("slider", "opt_border_point_size", "Border vertex size", 6, 1, 20),
            ("slider", "opt_draft_point_size", "Draft point size", 3, 1, 20),
            ("slider", "opt_edge_width", "Edge width", 1, 1, 10),
            ("slider", "opt_border_edge_width", "Border edge width", 2, 1, 10),
        ]),
        ("Display", [
            ("check", "opt_pixelshade", "Per-pixel shading of the reference", True),
            ("check", "opt_renderboost", "Render boost (buffer objects)", True),
            ("check", "opt_antialiasing", "Antialiasing", True),
            ("choice", "opt_skin", "Skin", ["default"]),
        ]),
    ],
    [
        ("Navigation", [
            ("radio", [("opt_model1", "Alt: left turns, middle pans, right zooms"),
                       ("opt_model2", "Alt: left pans, right turns, middle zooms"),
                       ("opt_model3", "Middle pans; Alt turns, Alt+Ctrl zooms")],
             None),
            ("slider", "opt_rotate", "Turn speed", 40, 1, 100),
            ("slider", "opt_pan", "Pan speed", 25, 1, 100),
            ("slider", "opt_zoom", "Zoom speed", 6, 1, 100),
        ]),
        ("Editing", [
            ("spin", "opt_max_history_entries", "Undo steps", 50, 1, 500),
            ("slider", "opt_screen_select_tolerance", "Pick distance (px)", 10, 1, 50),
            ("spin", "opt_vertex_snap_tolerance", "Vertex snap (1/n)", 200, 1, 10000),
            ("slider", "opt_lazy_radius", "Lazy mouse radius", 100, 0, 500),
            ("spin", "symmetry_tolerance", "Symmetry tolerance", 10, 1, 1000),
            ("spin", "symmetry_snap", "Symmetry snap", 5, 0, 1000),
        ]),
    ],
]

BUTTONS = [("opt_done", "Done"), ("opt_apply", "Apply"), ("opt_cancel", "Cancel")]


class Xml:
    def __init__(self):
        self.lines = []
        self.depth = 0

    def open(self, tag, **attrs):
        a = "".join(' %s="%s"' % (k.rstrip("_"), escape(str(v))) for k, v in attrs.items())
        self.lines.append("  " * self.depth + "<%s%s>" % (tag, a))
        self.depth += 1

    def close(self, tag):
        self.depth -= 1
        self.lines.append("  " * self.depth + "</%s>" % tag)

    def leaf(self, tag, text):
        self.lines.append("  " * self.depth + "<%s>%s</%s>" % (tag, escape(str(text)), tag))

    def item(self, flag=None, border=None, proportion=None):
        self.open("object", class_="sizeritem")
        if proportion is not None:
            self.leaf("option", proportion)
        if flag:
            self.leaf("flag", flag)
        if border is not None:
            self.leaf("border", border)

    def end_item(self):
        self.close("object")

    def sizer(self, orient, cls="wxBoxSizer"):
        self.open("object", class_=cls)
        self.leaf("orient", orient)

    def end_sizer(self):
        self.close("object")

    def spacer(self, w, h):
        self.open("object", class_="spacer")
        self.leaf("size", "%d,%d" % (w, h))
        self.close("object")


def title(x, name, text, size, colour):
    x.open("object", class_="wxStaticText", name=name)
    x.leaf("label", text)
    x.leaf("fg", colour)
    x.open("font")
    x.leaf("size", size)
    x.leaf("weight", "bold")
    x.close("font")
    x.close("object")


LABELLED = ("slider", "spin", "choice")


def labelled_rows(x, rows):
    """Rows of a label and a control, in a grid whose label column has one
    width everywhere, so the controls of every section line up."""
    x.item("wxTOP", 5)
    x.open("object", class_="wxFlexGridSizer")
    x.leaf("cols", 2)
    x.leaf("vgap", 5)
    x.leaf("hgap", 0)
    for r in rows:
        kind, name, text = r[0], r[1], r[2]
        x.item("wxALIGN_CENTER_VERTICAL")
        x.leaf("minsize", "%d,%d" % (LABEL_W, ROW_H))
        x.open("object", class_="QvStaticText", name="label_" + name)
        x.leaf("label", text)
        x.close("object")
        x.end_item()
        x.item("wxALIGN_CENTER_VERTICAL")
        if kind == "choice":
            x.open("object", class_="wxChoice", name=name)
            x.leaf("size", "%d,-1" % BAR_W)
            x.open("content")
            for e in r[3]:
                x.leaf("item", e)
            x.close("content")
            x.leaf("selection", 0)
            x.close("object")
        else:
            value, lo, hi = r[3], r[4], r[5]
            x.open("object", class_="QvSlider" if kind == "slider" else "QvSpinCtrl", name=name)
            x.leaf("size", "%d,%d" % (BAR_W if kind == "slider" else SPIN_W, ROW_H))
            if kind == "spin":
                x.leaf("style", "wxSP_ARROW_KEYS")
            x.leaf("value", value)
            x.leaf("min", lo)
            x.leaf("max", hi)
            x.close("object")
        x.end_item()
    x.close("object")
    x.end_item()


def row(x, r):
    kind = r[0]
    if kind == "colours":
        x.item("wxTOP", 5)
        x.sizer("wxHORIZONTAL")
        for i, (name, text) in enumerate(r[1]):
            x.item("wxLEFT" if i else None, 6 if i else None)
            x.open("object", class_="QvColorButton", name=name)
            x.leaf("size", "%d,%d" % (SWATCH_W, 20))
            x.leaf("label", text)
            x.close("object")
            x.end_item()
        x.end_sizer()
        x.end_item()
    elif kind == "check":
        _, name, text, on = r
        x.item("wxTOP", 5)
        x.open("object", class_="QvCheckBox", name=name)
        x.leaf("label", text)
        x.leaf("checked", 1 if on else 0)
        x.close("object")
        x.end_item()
    elif kind == "radio":
        _, buttons, selected = r
        for i, (name, text) in enumerate(buttons):
            x.item("wxTOP", 5)
            x.open("object", class_="QvRadioButton", name=name)
            x.leaf("label", text)
            if i == 0:
                x.leaf("style", "wxRB_GROUP")
            x.leaf("value", 1 if name == selected else 0)
            x.close("object")
            x.end_item()


def rows_of(x, rows):
    i = 0
    while i < len(rows):
        if rows[i][0] in LABELLED:
            j = i
            while j < len(rows) and rows[j][0] in LABELLED:
                j += 1
            labelled_rows(x, rows[i:j])
            i = j
        else:
            row(x, rows[i])
            i += 1


def section(x, text, reset, rows, first):
    x.item("wxEXPAND|wxTOP", 4 if first else 12)
    x.sizer("wxHORIZONTAL")
    x.item("wxALIGN_CENTER_VERTICAL", proportion=1)
    title(x, "section_" + text.lower().replace(" ", "_"), text, 9, SECTION)
    x.end_item()
    if reset:
        x.item("wxALIGN_CENTER_VERTICAL")
        x.open("object", class_="QvButton", name=reset)
        x.leaf("size", "58,18")
        x.leaf("label", "Reset")
        x.close("object")
        x.end_item()
    x.end_sizer()
    x.end_item()
    rows_of(x, rows)


def card(x, name, text, columns, reset=None):
    """A labelled group: a panel of its own with a title, a rule and the
    sections, in one or more columns."""
    x.open("object", class_="wxPanel", name=name)
    x.leaf("bg", CARD)
    x.sizer("wxVERTICAL")
    x.item("wxALL|wxEXPAND", 10)
    x.sizer("wxVERTICAL")
    x.item("wxEXPAND")
    x.sizer("wxHORIZONTAL")
    x.item("wxALIGN_CENTER_VERTICAL", proportion=1)
    title(x, "title_" + name, text, 11, TITLE)
    x.end_item()
    if reset:
        x.item("wxALIGN_CENTER_VERTICAL")
        x.open("object", class_="QvButton", name=reset[0])
        x.leaf("size", "110,18")
        x.leaf("label", reset[1])
        x.close("object")
        x.end_item()
    x.end_sizer()
    x.end_item()
    x.item("wxEXPAND|wxTOP|wxBOTTOM", 4)
    x.open("object", class_="wxStaticLine", name="rule_" + name)
    x.leaf("style", "wxLI_HORIZONTAL")
    x.close("object")
    x.end_item()
    x.item("wxEXPAND")
    x.sizer("wxHORIZONTAL")
    for c, sections in enumerate(columns):
        x.item("wxLEFT" if c else None, 22 if c else None)
        x.sizer("wxVERTICAL")
        for i, s in enumerate(sections):
            section(x, s[0], s[1], s[2], i == 0)
        x.end_sizer()
        x.end_item()
    x.end_sizer()
    x.end_item()
    x.end_sizer()
    x.end_item()
    x.end_sizer()
    x.close("object")


def main():
    x = Xml()
    x.lines.append('<?xml version="1.0" encoding="UTF-8"?>')
    x.lines.append("<!-- Generated by scripts/make_preferences.py; edit the tables there. -->")
    x.open("resource", xmlns="http://www.wxwidgets.org/wxxrc", version="2.5.3.0")
    x.open("object", class_="wxPanel", name="panel")
    x.leaf("bg", BACKGROUND)
    x.sizer("wxVERTICAL")

    x.item("wxALL", 10)
    x.sizer("wxHORIZONTAL")
    x.item("wxEXPAND")
    card(x, "colours", "Colours", [[(t, r, rows) for t, r, rows in COLOUR_SECTIONS]])
    x.end_item()
    x.item("wxLEFT|wxEXPAND", 10)
    card(x, "options", "Options",
         [[(t, None, rows) for t, rows in column] for column in OPTION_COLUMNS],
         reset=("opt_reset", "Reset options"))
    x.end_item()
    x.end_sizer()
    x.end_item()

    x.item("wxALIGN_RIGHT|wxLEFT|wxRIGHT|wxBOTTOM", 10)
    x.sizer("wxHORIZONTAL")
    for i, (name, text) in enumerate(BUTTONS):
        x.item("wxLEFT" if i else None, 8 if i else None)
        x.open("object", class_="QvButton", name=name)
        x.leaf("size", "84,22")
        x.leaf("label", text)
        x.close("object")
        x.end_item()
    x.end_sizer()
    x.end_item()

    x.end_sizer()
    x.close("object")
    x.close("resource")
    os.makedirs(os.path.dirname(OUT), exist_ok=True)
    with open(OUT, "w", encoding="utf-8") as f:
        f.write("\n".join(x.lines) + "\n")


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Writes the panels of the Bake extension's four windows into
Data/Extensions/Bake/: "mainframe.xrc" (Generate Maps), "advancedparams.xrc"
(Advanced Parameters), "octreeparams.xrc" (Octree Parameters) and
"subdparams.xrc" (Subdivision Parameters), in the look of the tool panels:
the program's own controls on the panel grey, a strip with the title over
each group, labels in one column and their controls in the next.

The choice lists are filled by the extension at start-up; their entries are
not written here.

Run: python3 scripts/make_bake_panels.py
"""
import os
from xml.sax.saxutils import escape

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "Data", "Extensions", "Bake")

PANEL_BG = "#6e6e6e"   # the tool panels' grey, (110, 110, 110)
STRIP_BG = "#565656"   # the title strip of a group
RULE_BG = "#888888"    # the line between the maps of the Generate Maps window
MARGIN = 10            # around the panel's content
ROW_H = 18             # owner-drawn controls
TEXT_H = 22            # text fields
BUTTON_H = 22
GAP = 4                # between rows


# ---- the XRC pieces ------------------------------------------------------------------------

def item(body, flag="", border=0, minsize=None):
    parts = ["<object class=\"sizeritem\">"]
    if flag:
        parts.append("<flag>%s</flag>" % flag)
    if border:
        parts.append("<border>%d</border>" % border)
    if minsize:
        parts.append("<minsize>%d,%d</minsize>" % minsize)
    parts.append(body)
    parts.append("</object>")
    return "".join(parts)


def spacer(w, h):
    return "<object class=\"spacer\"><size>%d,%d</size></object>" % (w, h)


def box(orient, items):
    return ("<object class=\"wxBoxSizer\"><orient>%s</orient>%s</object>"
            % (orient, "".join(items)))


def label(name, text):
    return ("<object class=\"QvStaticText\" name=\"%s\"><label>%s</label></object>"
            % (name, escape(text)))


def check(name, text, on, width):
    return ("<object class=\"QvCheckBox\" name=\"%s\"><label>%s</label><size>%d,%d</size>"
            "<checked>%d</checked></object>" % (name, escape(text), width, ROW_H, 1 if on else 0))


def bar(cls, name, lo, hi, value, width):
    return ("<object class=\"%s\" name=\"%s\"><size>%d,%d</size><min>%d</min><max>%d</max>"
            "<value>%d</value></object>" % (cls, name, width, ROW_H, lo, hi, value))


def choice(name, width):
    return "<object class=\"wxChoice\" name=\"%s\"><size>%d,-1</size></object>" % (name, width)


def text(name, width):
    return "<object class=\"QvTextCtrl\" name=\"%s\"><size>%d,%d</size></object>" % (
        name, width, TEXT_H)


def button(name, text_, width):
    return ("<object class=\"QvButton\" name=\"%s\"><label>%s</label><size>%d,%d</size></object>"
            % (name, escape(text_), width, BUTTON_H))


def listbox(name, width, height):
    return ("<object class=\"wxListBox\" name=\"%s\"><size>%d,%d</size><style>wxLB_SINGLE</style>"
            "</object>" % (name, width, height))


def radio_group(group, radios, width, vertical=False):
    """One set of exclusive radio buttons on a panel of its own: the
    buttons clear the others of their parent."""
    cells = []
    for i, (name, text_, on) in enumerate(radios):
        style = "<style>wxRB_GROUP</style>" if i == 0 else ""
        radio = ("<object class=\"QvRadioButton\" name=\"%s\"><label>%s</label><size>%d,%d</size>"
                 "%s<value>%d</value></object>" % (name, escape(text_), width, ROW_H, style,
                                                   1 if on else 0))
        flag = "wxTOP" if vertical and i else ""
        cells.append(item(radio, flag, 2 if flag else 0))
    return ("<object class=\"wxPanel\" name=\"group_%s\"><bg>%s</bg>%s</object>"
            % (group, PANEL_BG, box("wxVERTICAL" if vertical else "wxHORIZONTAL", cells)))


# ---- rows of a window of content width W, labels LW wide -------------------------------------

class Layout:
    def __init__(self, width, label_width):
        self.w = width
        self.lw = label_width
        self.cw = width - label_width
        self.rows = []

    def row(self, body, top=GAP):
        # Content rows sit MARGIN in from both sides and `top` below the last.
        if top:
            self.rows.append(spacer(1, top))
        self.rows.append(item(body, "wxLEFT|wxRIGHT", MARGIN))

    def section(self, key, title, first=False):
        strip = ("<object class=\"wxPanel\" name=\"section_%s\"><bg>%s</bg>%s</object>"
                 % (key, STRIP_BG, box("wxHORIZONTAL", [
                     item(label("title_%s" % key, title), "wxALL|wxALIGN_CENTER_VERTICAL", 4)])))
        if not first:
            self.rows.append(spacer(1, 10))
        self.rows.append(item(strip, "wxEXPAND", 0))
        self.rows.append(spacer(1, 2))

    def rule(self):
        self.rows.append(spacer(1, 6))
        self.rows.append(item("<object class=\"wxPanel\" name=\"rule_%d\"><size>%d,1</size><bg>%s</bg>"
                              "</object>" % (len(self.rows), self.w, RULE_BG),
                              "wxLEFT|wxRIGHT", MARGIN))
        self.rows.append(spacer(1, 2))

    # A label in the first column and a control (or a row of them) in the second.
    def labelled(self, key, text_, body, top=GAP):
        self.row(box("wxHORIZONTAL", [
            item(label("label_%s" % key, text_), "wxALIGN_CENTER_VERTICAL", 0, (self.lw, ROW_H)),
            item(body, "wxALIGN_CENTER_VERTICAL")]), top)

    def slider(self, name, text_, lo, hi, value, cls="QvSlider"):
        self.labelled(name, text_, bar(cls, name, lo, hi, value, self.cw))

    def spin(self, name, text_, lo, hi, value):
        self.slider(name, text_, lo, hi, value, "QvSpinCtrl")

    def choice(self, name, text_):
        self.labelled(name, text_, choice(name, self.cw))

    def checks(self, boxes, top=GAP, indent=0):
        width = (self.w - indent) // len(boxes)
        cells = [item(check(name, text_, on, width)) for name, text_, on in boxes]
        if indent:
            cells.insert(0, spacer(indent, 1))
        self.row(box("wxHORIZONTAL", cells), top)

    def radios(self, key, text_, radios):
        self.labelled(key, text_, radio_group(key, radios, self.cw // len(radios)))

    def path(self, text_name, button_name):
        self.row(box("wxHORIZONTAL", [
            item(text(text_name, self.w - 32), "wxALIGN_CENTER_VERTICAL"),
            spacer(4, 1),
            item(button(button_name, "...", 28), "wxALIGN_CENTER_VERTICAL")]))

    def buttons(self, pairs, top=GAP):
        width = (self.w - GAP * (len(pairs) - 1)) // len(pairs)
        cells = []
        for i, (name, text_) in enumerate(pairs):
            if i:
                cells.append(spacer(GAP, 1))
            cells.append(item(button(name, text_, width)))
        self.row(box("wxHORIZONTAL", cells), top)

    def footer(self, pairs):
        self.rows.append(spacer(1, 12))
        self.buttons(pairs, 0)
        self.rows.append(spacer(1, MARGIN))

    def xrc(self, comment):
        body = "\n    ".join(self.rows)
        return ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                "<!-- Generated by scripts/make_bake_panels.py; edit the tables there.\n"
                "     %s -->\n"
                "<resource xmlns=\"http://www.wxwidgets.org/wxxrc\" version=\"2.5.3.0\">\n"
                "  <object class=\"wxPanel\" name=\"panel\">\n"
                "    <bg>%s</bg>\n"
                "    <object class=\"wxBoxSizer\">\n"
                "    <orient>wxVERTICAL</orient>\n"
                "    %s\n"
                "    </object>\n"
                "  </object>\n"
                "</resource>\n" % (comment, PANEL_BG, body))


# ---- Generate Maps ---------------------------------------------------------------------------

# Per map: the generate switch, the file's text and button, the filter
# choice and its blend, then what else the map has.
MAPS = [
    ("normal", "Normal map", "generatenormalmap", True, "normalmapfile", "setnormalmapfile",
     "nmfilter", "nmfilterpower"),
    ("displacement", "Displacement map", "generatedisplacementmap", False, "displacementmapfile",
     "setdisplacementmapfile", "dispfilter", "dispfilterpower"),
    ("occlusion", "Ambient occlusion (graphics card)", "generateambientoclusionmap", False,
     "ambientocclusionmapfile", "setambientocclusionmapfile", "aofilter", "aofilterpower"),
    ("softocclusion", "Ambient occlusion (ray cast)", "generatesoftwareambientoclusionmap", False,
     "sambientocclusionmapfile", "setsambientocclusionmapfile", "saofilter", "saofilterpower"),
    ("colour", "Colour map", "generatecolormap", False, "colormapfile", "setcolormapfile",
     "clfilter", "clfilterpower"),
    ("cavity", "Cavity map", "generatecavitymap", False, "cavitymapfile", "setcavitymapfile",
     "cvfilter", "cvfilterpower"),
]

FORMATS = {  # the maps written as TGA or float TIFF: their radio pair
    "displacement": ("displacementtype1", "displacementtype2"),
    "occlusion": ("aotype1", "aotype2"),
    "softocclusion": ("saotype1", "saotype2"),
}


def generate_maps():
    p = Layout(292, 96)
    p.section("maps", "Maps", first=True)
    for i, (key, title, generate, on, path, pick, filter_, power) in enumerate(MAPS):
        if i:
            p.rule()
        p.checks([(generate, title, on)])
        p.path(path, pick)
        p.labelled(filter_, "Filter", box("wxHORIZONTAL", [
            item(choice(filter_, 104), "wxALIGN_CENTER_VERTICAL"),
            spacer(6, 1),
            item(bar("QvSlider", power, 0, 100, 100, p.cw - 110), "wxALIGN_CENTER_VERTICAL")]))
        if key == "normal":
            p.checks([("tangentspacenormalmap", "Tangent space", True)], indent=p.lw)
            p.checks([("flipred", "Flip red", False), ("flipgreen", "Flip green", False)],
                     indent=p.lw)
            p.checks([("swapredgreen", "Swap red and green", False)], indent=p.lw)
        if key in FORMATS:
            tga, tiff = FORMATS[key]
            p.radios(tga[:-1], "Format", [(tga, "TGA 8-bit", True), (tiff, "TIFF float", False)])
        if key == "colour":
            p.radios("colorsource", "Colours", [("rendergroups", "Groups", True),
                                                ("rendervcolors", "Vertex", False),
                                                ("rendertexture", "Texture", False)])

    p.section("sampling", "Map size and sampling")
    p.labelled("width", "Size", box("wxHORIZONTAL", [
        item(choice("width", 84), "wxALIGN_CENTER_VERTICAL"),
        item(label("label_by", "x"), "wxLEFT|wxRIGHT|wxALIGN_CENTER_VERTICAL", 8),
        item(choice("height", 84), "wxALIGN_CENTER_VERTICAL")]))
    p.choice("samples", "Antialiasing")
    p.choice("intersectrule", "Rays hit")
    p.slider("edgeextent", "Edge padding", 0, 64, 4)
    p.slider("exaggeratedetails", "Exaggerate", 0, 100, 0)
    p.checks([("multithreading", "Use every processor", True)], indent=p.lw)

    p.section("cage", "Cage")
    p.spin("cagedist", "Cage distance", 0, 500, 20)
    p.spin("searchdist", "Search distance", 1, 2000, 50)
    p.checks([("usecustomcage", "Use a custom cage", False)])
    p.path("cagefile", "setcagefile")
    p.labelled("subdivlevels", "Subdivide", box("wxHORIZONTAL", [
        item(check("subdiv", "On", False, 44), "wxALIGN_CENTER_VERTICAL"),
        item(bar("QvSlider", "subdivlevels", 0, 3, 1, p.cw - 44), "wxALIGN_CENTER_VERTICAL")]))
    p.checks([("smoothuvs", "Smooth UVs", True), ("keepborder", "Keep border", False),
              ("keepuvborder", "Keep UV border", True)])

    p.section("reference", "Reference")
    p.checks([("usecustomref", "Use a custom reference mesh", False)])
    p.path("reffile", "setreffile")

    p.section("occlusion", "Ambient occlusion (graphics card)")
    p.slider("quality", "Quality", 1, 10, 3)
    p.slider("coverage", "Coverage", 0, 100, 100)
    p.spin("sampleoffset", "Depth offset", 0, 1000, 100)
    p.choice("precision", "Shadow map")
    p.checks([("hemisphere", "Hemisphere", False), ("cosine", "Cosine", False),
              ("normalize", "Normalize", False)])

    p.section("softocclusion", "Ambient occlusion (ray cast)")
    p.spin("saosamples", "Rays", 0, 1024, 64)
    p.slider("saospread", "Spread", 0, 360, 180)
    p.spin("saosearchdistance", "Distance", 0, 10000, 500)
    p.checks([("saohemisphere", "Hemisphere", False), ("saolambertian", "Lambertian", False),
              ("saonormalize", "Normalize", False)])

    p.section("dummies", "Occlusion dummies")
    p.row(listbox("dummylist", p.w, 66))
    p.buttons([("loadaodummy", "Load..."), ("deleteaodummy", "Remove")])

    p.footer([("generate", "Generate"), ("close", "Close")])
    return p.xrc("The Generate Maps window: the maps, their files and filters, sampling, the\n"
                 "     cage, the reference, both ambient occlusions and their dummies.")


# ---- the three small windows -------------------------------------------------------------------

def advanced_parameters():
    p = Layout(212, 0)
    p.section("tangentspace", "Tangent space", first=True)
    p.row(radio_group("tangentaxis", [("tangenttonormal", "Tangent follows U", True),
                                      ("bitangenttonormal", "Bitangent follows V", False)],
                      p.w, vertical=True))
    for name, text_ in [("fliptangent", "Flip tangent"), ("flipbitangent", "Flip bitangent"),
                        ("flipnormal", "Flip normal"),
                        ("swaptangentbitangent", "Swap tangent and bitangent")]:
        p.checks([(name, text_, False)])
    p.section("quads", "Quad split")
    p.row(radio_group("triangles", [("tri1", "Diagonal 0-2", True), ("tri2", "Diagonal 1-3", False),
                                    ("tri3", "Longer diagonal", False),
                                    ("tri4", "Shorter diagonal", False)], p.w, vertical=True))
    p.section("configuration", "Configuration (.qbc)")
    p.buttons([("tssaveconf", "Save..."), ("tsloadconf", "Load...")])
    p.footer([("tsdone", "Done")])
    return p.xrc("The Advanced Parameters window: the cage's tangent frames and quad split.")


def octree_parameters():
    p = Layout(232, 120)
    p.section("octree", "Bake octree", first=True)
    p.spin("maxtris", "Triangles per node", 1, 1000, 50)
    p.spin("maxdivs", "Divisions", 1, 100000, 10000)
    p.footer([("defaultoctreeparams", "Defaults"), ("doneoctreeparams", "Done")])
    return p.xrc("The Octree Parameters window: the bake octree's leaf size and depth.")


def subdivision_parameters():
    p = Layout(212, 80)
    p.section("levels", "Subdivision", first=True)
    p.slider("subd_levels", "Levels", 1, 5, 3)
    p.checks([("subd_keepmeshborder", "Keep mesh border", False)])
    p.checks([("subd_smoothshade", "Smooth shading", True)])
    p.section("uvs", "Texture coordinates")
    p.checks([("subd_smoothuvs", "Smooth UVs", True)])
    p.checks([("subd_keepuvborder", "Keep UV border", True)])
    p.checks([("subd_saveuvs", "Save UVs", True)])
    p.section("conform", "Conform to reference")
    p.checks([("subd_conform", "Conform", True)])
    p.checks([("subd_enhancedconform", "After every level", True)])
    p.checks([("subd_useselection", "Selected vertices only", False)])
    p.checks([("subd_conformonraymiss", "Nearest point on a miss", False)])
    p.checks([("subd_multithreading", "Use every processor", True)])
    p.section("export", "OBJ export")
    p.choice("subd_compat", "Vertex order")
    p.footer([("defaultsubdparams", "Defaults"), ("donesubdparams", "Done")])
    return p.xrc("The Subdivision Parameters window: levels, texture coordinates, conforming\n"
                 "     and the vertex order of saved subdivisions.")


def main():
    os.makedirs(ROOT, exist_ok=True)
    for name, make in [("mainframe.xrc", generate_maps), ("advancedparams.xrc", advanced_parameters),
                       ("octreeparams.xrc", octree_parameters),
                       ("subdparams.xrc", subdivision_parameters)]:
        with open(os.path.join(ROOT, name), "w") as f:
            f.write(make())


if __name__ == "__main__":
    main()

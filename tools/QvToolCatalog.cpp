/*
 * Holds one constant table that describes each tool by its name, hotkeys and option controls, and
 * a separate list of factories that create the tools. The table is built on the first call to
 * QvToolDescs and shared from then on; QvFindToolDesc searches it by name, and QvAddDescHotkeys
 * gives a row's hotkeys to a tool. QvRegisterTools doesn't read the table: only the name strings
 * tie the two, so a new tool needs a row in one and a line in the other.
 */
#include "tools/QvToolCatalog.h"

#include "tools/Bridge.h"
#include "tools/Brush.h"
#include "tools/Draw.h"
#include "tools/Extrude.h"
#include "tools/QvClassRegistry.h"
#include "tools/SimpleCreate.h"
#include "tools/SimpleEdit.h"
#include "tools/Tubes.h"
#include "view/QvTool.h"

namespace {

constexpr QvOptionKind kCheck = QvOptionKind::kCheck;
constexpr QvOptionKind kRadio = QvOptionKind::kRadio;
constexpr QvOptionKind kInt = QvOptionKind::kInt;
constexpr QvOptionKind kButton = QvOptionKind::kButton;

// Rows are filled by position: the tool's name, its hotkeys as name, description and upOrHeld,
// then its options as name and kind. Reordering the struct fields in the header would change what
// these braces mean. In SimpleEdit, "brushradius" with true is a hotkey that acts on key-up or
// while held, and "softsize" with kInt is an option.
std::vector<QvToolDesc> MakeDescs() {
  // Hotkey and option names are separate sets, even where they look alike: Draw has "eraser" in
  // both, while SimpleEdit has the hotkey "symsel" but the option "symselect". A name has to be
  // looked up in the list it belongs to.
  return {
      {"SimpleEdit",
       {{"backfaces", "Allow Backfaces", false},
        {"vertexmode", "Vertex Mode", false},
        {"edgemode", "Edge Mode", false},
        {"facemode", "Face Mode", false},
        {"selverts", "Toggle Vertex Selections", false},
        {"seledges", "Toggle Edge Selections", false},
        {"selfaces", "Toggle Face Selections", false},
        {"togglebrushsel", "Quick Brush Select", true},
        {"transform", "Toggle Transform", false},
        {"negscale", "Allow Negative Scale", false},
        {"symtrans", "Symmetry Transform", false},
        {"symsel", "Symmetry Select", false},
        {"soft", "Soft Selection", false},
        {"excludesym", "Exclude Symmetry Components", false},
        {"selrect", "Rectangle Marquee", false},
        {"selcircle", "Circle Marquee", false},
        {"sellasso", "Lasso Marquee", false},
        {"selbrush", "Brush Select", false},
        {"brushradius", "Soft/Brush Radius", true},
        {"manipsize+", "Increase Manipulator Size", false},
        {"manipsize-", "Decrease Manipulator Size", false}},
       {{"selverts", kCheck},
        {"seledges", kCheck},
        {"selfaces", kCheck},
        {"backfaces", kCheck},
        {"soft", kCheck},
        {"softsize", kInt},
        {"symselect", kCheck},
        {"symtrans", kCheck},
        {"transform", kCheck},
        {"negscale", kCheck},
        {"excludesym", kCheck},
        {"brushsize", kInt},
        {"symtresh", kInt},
        {"selmode_rect", kRadio},
        {"selmode_circle", kRadio},
        {"selmode_lasso", kRadio},
        {"selmode_brush", kRadio}}},
      {"SimpleCreate",
       {{"makefaces", "Make Faces", false}, {"reset", "Reset", false}},
       {{"makefaces", kCheck}}},
      {"Draw",
       {{"drawline", "Draw Line", false},
        {"drawloft", "Draw Loft", false},
        {"drawsweep", "Draw Sweep", false},
        {"eraser", "Eraser", false},
        {"brushsize", "Eraser Brush Size", true},
        {"toggleloft", "Toggle Loft", false},
        {"invert", "Invert", false},
        {"clearall", "Clear All Strokes", false},
        {"clearsel", "Clear Selected Stroke", false},
        {"clearlast", "Clear Last Added Stroke", false},
        {"preview", "Preview", false},
        {"evaluate", "Evaluate", false},
        {"increasepoints", "Increase Points", true},
        {"decreasepoints", "Decrease Points", true},
        {"increasesweepsteps", "Increase Sweep Steps", true},
        {"decreasesweepsteps", "Decrease Sweep Steps", true}},
       {{"draw", kRadio},
        {"loft", kRadio},
        {"sweep", kRadio},
        {"eraser", kRadio},
        {"numpoints", kInt},
        {"sweepsteps", kInt},
        {"erasersize", kInt},
        {"treshold", kInt},
        {"mergetreshold", kInt},
        {"eraseonlyactive", kCheck},
        {"forceends", kCheck},
        {"autoinvert", kCheck},
        {"toggleloft", kButton},
        {"invert", kButton},
        {"clearall", kButton},
        {"clearsel", kButton},
        {"clearlast", kButton},
        {"preview", kButton},
        {"evaluate", kButton}}},
      {"Bridge",
       {{"edges", "Bridge Edges", false}, {"faces", "Bridge Faces", false}},
       {{"edges", kRadio}, {"faces", kRadio}}},
      {"Tubes",
       {{"divinc", "Increase Divisions", false},
        {"divdec", "Decrease Divisions", false},
        {"divundo", "Undo Division", false},
        {"reset", "Reset", false}},
       {{"tubes_divisions", kInt}, {"tubes_reset", kButton}, {"tubes_undo", kButton}}},
      {"Brush",
       {{"useselection", "Use Selection", false},
        {"keepborder", "Keep Border", false},
        {"usetablet", "Use Tablet", false},
        {"animate", "Animate", false},
        {"showverts", "Show Verts", false},
        {"increasesize", "Increase Size", false},
        {"decreasesize", "Decrease Size", false},
        {"increasefalloff", "Increase Falloff", false},
        {"decreasefalloff", "Decrease Falloff", false},
        {"nextmode", "Next Mode", false},
        {"previousmode", "Previous Mode", false},
        {"move", "Move", false},
        {"relax", "Relax", false},
        {"inflate", "Inflate", false},
        {"standard", "Standard", false},
        {"sproject", "SProject", false},
        {"nproject", "NProject", false},
        {"select", "Select", false}},
       {{"brush_move", kRadio},
        {"brush_relax", kRadio},
        {"brush_inflate", kRadio},
        {"brush_screenproject", kRadio},
        {"brush_normalproject", kRadio},
        {"brush_standard", kRadio},
        {"brush_select", kRadio},
        {"brush_size", kInt},
        {"brush_falloff", kInt},
        {"brush_strength", kInt},
        {"brush_sizeaffect", kInt},
        {"brush_strengthaffect", kInt},
        {"brush_usetablet", kCheck},
        {"brush_animtablet", kCheck},
        {"brush_useselection", kCheck},
        {"brush_keepborder", kCheck},
        {"brush_showverts", kCheck}}},
      {"Extrude",
       {{"crawl", "Crawl", false}, {"projectback", "Project Back", false}, {"free", "Free", false}},
       {{"crawl", kRadio}, {"projectback", kRadio}, {"free", kRadio}, {"size", kInt}}},
  };
}

}  // namespace

const std::vector<QvToolDesc>& QvToolDescs() {
  // A function-local static is built once, on the first call, even if several threads arrive
  // together. It can therefore be used during static initialisation without depending on the order
  // of units. The vector is const, so pointers into it stay valid until it is destroyed at exit.
  static const std::vector<QvToolDesc> descs = MakeDescs();
  return descs;
}

const QvToolDesc* QvFindToolDesc(const std::string& name) {
  // Compares the text, and case counts: "Draw" finds its row, "draw" gives null. The result points
  // into the shared table, so the caller must not delete it.
  for (const QvToolDesc& desc : QvToolDescs())
    if (name == desc.name) return &desc;
  return nullptr;
}

void QvAddDescHotkeys(QvTool& tool, const char* name) {
  // A name without a row adds no hotkeys and reports nothing, so the caller must spell it exactly
  // as in the table. It must not be null either, since it is converted to a std::string. upOrHeld
  // stays behind in the table; the tool is given only name and description.
  if (const QvToolDesc* desc = QvFindToolDesc(name))
    for (const QvToolHotkeyDesc& h : desc->hotkeys) tool.AddHotkey(h.name, h.description);
}

void QvRegisterTools() {
  // Each lambda creates a new tool on the heap every time it is called and hands it over as a
  // plain pointer.
  QvToolClasses::Register("SimpleEdit", [] { return new SimpleEdit(); });
  QvToolClasses::Register("SimpleCreate", [] { return new SimpleCreate(); });
  QvToolClasses::Register("Draw", [] { return new Draw(); });
  QvToolClasses::Register("Bridge", [] { return new Bridge(); });
  QvToolClasses::Register("Tubes", [] { return new Tubes(); });
  QvToolClasses::Register("Brush", [] { return new Brush(); });
  QvToolClasses::Register("Extrude", [] { return new Extrude(); });
}

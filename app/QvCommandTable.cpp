// The built-in command table: every command the program knows by name, in
// registration order. A row whose work is not built yet has no callback, so
// the dispatcher offers its name to the extensions only.
#include "app/QvCommand.h"
#include "app/commands/QvFileCommands.h"
#include "app/commands/QvLayoutCommands.h"
#include "app/commands/QvMirrorCommands.h"
#include "app/commands/QvProjectCommands.h"
#include "app/commands/QvSceneCommands.h"
#include "app/commands/QvSelectionCommands.h"
#include "app/commands/QvTopologyCommands.h"
#include "app/commands/QvUVCommands.h"
#include "app/commands/QvViewCommands.h"

// Names must stay unique because commands are looked up by them; labels may repeat, as "Load
// Scene" does for load_scene and load_beta_scene. A row's position is its place in the
// registration order, so moving rows changes that order. The extern declaration in QvCommand.h is
// what lets other files link to this array: without it, a const at namespace scope is local to its
// own file. The entries are literals and function addresses, so the table is filled before any
// global object's constructor runs. A new row for a toggle also needs its name in kToggleCommands.
const QvCommandRow kQvBuiltinCommands[] = {
    {"spin_edges", "Spin Edges", cmd_spin_edges},
    {"symmetry", "Enable Symmetry", cmd_symmetry},
    {"sel", "Sel Stats", cmd_sel},
    {"sel_none", "Select None", cmd_sel_none},
    {"show_borders", "Show Borders", cmd_show_borders},
    {"reject_inner", "Reject Inner Faces", cmd_reject_inner},
    {"lazy_mouse", "Lazy Mouse", cmd_lazy_mouse},
    {"load_ref", "Load Ref", cmd_load_ref},
    {"load_scene", "Load Scene", cmd_load_scene},
    {"merge_scene", "Merge Scene", cmd_merge_scene},
    {"save_scene", "Save Scene", cmd_save_scene},
    {"load_beta_scene", "Load Scene", cmd_load_beta_scene},
    {"save_beta_scene", "Save Scene", cmd_save_beta_scene},
    {"save_scene_as", "Save As", cmd_save_scene_as},
    {"view_mesh", "View Mesh", cmd_view_mesh},
    {"view_net", "View Net", cmd_view_net},
    {"view_ref", "View Ref", cmd_view_ref},
    {"up_axis", "Up Axis", cmd_up_axis},
    {"view_groups", "Groups", cmd_view_groups},
    {"view_history", "History", cmd_view_history},
    {"clear_scene", "Clear Scene", cmd_clear_scene},
    {"quit", "Quit", cmd_quit},
    {"view_log", "Log", cmd_view_log},
    {"invert_selectv", "Inv VSel", cmd_invert_selectv},
    {"invert_selecte", "Inv ESel", cmd_invert_selecte},
    {"invert_selectf", "Inv FSel", cmd_invert_selectf},
    {"subdivide_all", "Subdiv All", cmd_subdivide_all},
    {"subdivide_sel", "Subdiv Shell", cmd_subdivide_sel},
    {"frame_sel", "Frame Sel", cmd_frame_sel},
    {"frame_all", "Frame All", cmd_frame_all},
    {"delete", "Delete", cmd_delete},
    {"delete_edge", "Del Edges", cmd_delete_edge},
    {"conform_verts", "Conform", cmd_conform_verts},
    {"show_grid", "Grid", cmd_show_grid},
    {"clear_log", "Clear Log", cmd_clear_log},
    {"grow_verts", "Grow V", cmd_grow_verts},
    {"shrink_verts", "Shrink V", cmd_shrink_verts},
    {"to_shell", "To Shell", cmd_to_shell},
    {"to_full_shell", "To Full Shell", cmd_to_full_shell},
    {"to_verts", "To Verts", cmd_to_verts},
    {"to_edges", "To Edges", cmd_to_edges},
    {"to_faces", "To Faces", cmd_to_faces},
    {"select_allverts", "All Verts", cmd_select_allverts},
    {"select_alledges", "All Edges", cmd_select_alledges},
    {"select_allfaces", "All Faces", cmd_select_allfaces},
    {"filter_verts", "Filter V", cmd_filter_verts},
    {"filter_edges", "Filter E", cmd_filter_edges},
    {"filter_faces", "Filter F", cmd_filter_faces},
    {"merge_verts", "Merge Verts", cmd_merge_verts},
    {"grab_verts", "Grab Verts", cmd_grab_verts},
    {"merge_with_closest_verts", "Merge With", cmd_merge_with_closest_verts},
    {"merge_to_closest_verts", "Merge To", cmd_merge_to_closest_verts},
    {"bridge_verts", "Bridge", cmd_bridge_verts},
    {"bridge_to_closest_verts", "Auto Bridge", cmd_bridge_to_closest_verts},
    {"relax", "Relax", cmd_relax},
    {"relax_with_selected", "Relax Sel", cmd_relax_with_selected},
    {"to_cedges", "To Cont E", cmd_to_cedges},
    {"to_cfaces", "To Cont F", cmd_to_cfaces},
    {"sel_border", "Sel Border", cmd_sel_border},
    {"add_border", "Add Shell Border To Selection", cmd_add_border},
    {"deselect_border", "Deselect Shell Border From Selection", cmd_deselect_border},
    {"repeat", "Repeat The Last Command", cmd_repeat},
    {"select_path", "Select Edge Path", cmd_select_path},
    {"show_normals", "Show Normals Toggle", cmd_show_normals},
    {"smooth_shade", "Smooth Shade Mesh", cmd_smooth_shade},
    {"select_group_verts", "Select Group Verts", cmd_select_group_verts},
    {"select_group_edges", "Select Group Edges", cmd_select_group_edges},
    {"select_group_faces", "Select Group Faces", cmd_select_group_faces},
    {"rebuild_normals", "Rebuild Normals", cmd_rebuild_normals},
    {"reverse_normals", "Reverse Normals", cmd_reverse_normals},
    {"select_ring", "Select Edge Ring", cmd_select_ring},
    {"select_loop", "Select Edge Loop", cmd_select_loop},
    {"select_mirror", "Select Symmetry", cmd_select_mirror},
    {"select_mirroradd", "Add Symmetry", cmd_select_mirroradd},
    {"straighten", "Straighten", cmd_straighten},
    {"snapref", "Snap To Reference Verts", cmd_snapref},
    {"collapse_edges", "Collapse Edges", cmd_collapse_edges},
    {"connect_edges", "Connect Edges", cmd_connect_edges},
    {"connect_ring", "Connect Edge Ring", cmd_connect_ring},
    {"grab_edges", "Grab Edges", cmd_grab_edges},
    {"mirror_x", "Create Symmetry", cmd_mirror_x},
    {"zero_x", "Zero X", cmd_zero_x},
    {"adjust_mirror", "Adjust Symmetry", cmd_adjust_mirror},
    {"delete_mirror", "Delete Symmetry", cmd_delete_mirror},
    {"add_to_group", "Add To Group", cmd_add_to_group},
    {"rename_group", "Rename Group", cmd_rename_group},
    {"weld_verts", "Weld Verts", cmd_weld_verts},
    {"unify_uvs", "Unify UVS", cmd_unify_uvs},
    {"force_refresh", "Force Verts Refresh", cmd_force_refresh},
    {"load_ref_texture", "Load Reference Texture", cmd_load_ref_texture},
    {"show_texture", "Show Textured Reference", cmd_show_texture},
    {"clear_history", "Clear History", cmd_clear_history},
    {"undo", "Undo", cmd_undo},
    {"redo", "Redo", cmd_redo},
    {"hotkeys", "Keyboard Shortcuts", cmd_hotkeys},
    {"tools_hotkeys", "Tools Keyboard Shortcuts", cmd_tools_hotkeys},
    {"save_layout", "Save Layout", cmd_save_layout},
    {"reset_layout", "Reset Layout", cmd_reset_layout},
    {"about", "About", cmd_about},
    {"help", "Help", cmd_help},
    {"set_project", "Set Project", cmd_set_project},
    {"create_project", "Create Project", cmd_create_project},
    {"cull", "Backface Culling", cmd_cull},
    {"exec", "Exec Command", cmd_exec},
    {"list_commands", "List Commands", cmd_list_commands},
    {"refwire", "Reference Wireframe", cmd_refwire},
    {"export_groups", "Export Groups", cmd_export_groups},
    {"draftrender", "Draft Render", cmd_draftrender},
    {"select_triangles", "Select Triangles", cmd_select_triangles},
    {"see_through", "See Through", cmd_see_through},
    {"colorize_groups", "Colorize Groups", cmd_colorize_groups},
    {"use_vcolors", "Vertex Colors", cmd_use_vcolors},
    {"tips", "Show Tips", cmd_tips},
};

// Computed here because the header declares the array with empty brackets, and sizeof does not
// compile on an array of unknown bound. Dividing the whole size by the size of one row gives the
// number of rows, so adding or removing a row needs no change here: with 8-byte pointers a row
// takes 24 bytes, and ten rows would give 240 / 24 = 10. The comma after the last row adds no
// entry. Code that walks the table has to stop at this count, as no null row marks the end.
const int kQvBuiltinCommandCount =
    static_cast<int>(sizeof(kQvBuiltinCommands) / sizeof(kQvBuiltinCommands[0]));

namespace {

// The commands whose callback copies the check state of their own name into
// a setting: their check item or button applies the initial state by running
// them.
const char* const kToggleCommands[] = {
    "symmetry",     "show_borders", "reject_inner",    "lazy_mouse",   "view_mesh", "view_net",
    "view_ref",     "up_axis",      "view_groups",     "view_history", "view_log",  "show_grid",
    "show_normals", "smooth_shade", "show_texture",    "cull",         "refwire",   "export_groups",
    "draftrender",  "see_through",  "colorize_groups", "use_vcolors",  "tips",
};

}  // namespace

// Looks the name up in kToggleCommands, which is kept apart from the command table because
// QvCommandRow has no field for this. The two lists must be kept in step by hand, as nothing ties
// them together at compile time: a toggle left out of the list is reported as a plain command, and
// renaming a toggle's row means renaming its entry too. A plain action must not be listed, since
// its check item or button would then run it just to apply an initial state.
bool QvIsToggleCommand(const std::string& name) {
  // Comparing a std::string with a char pointer compares the text, not the addresses, so a match
  // is exact and case-sensitive: "cull" is found at the sixteenth entry, while "Cull" and "view"
  // match nothing. The order of the list does not affect the answer. Entries must not be null,
  // because this comparison reads through the pointer.
  for (const char* toggle : kToggleCommands)
    if (name == toggle) return true;
  // Reached by plain actions such as "quit", by an empty name and by names that are not built in
  // at all, so false does not tell whether the command exists.
  return false;
}

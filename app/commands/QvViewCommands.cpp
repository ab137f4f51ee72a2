/*
 * Carries out the view menu's switches: display settings of the scene and the opening and closing
 * of floating windows. A setting command passes its name to RunSwitch, which finds the table row,
 * asks the frame for the check state, stores it in the scene through a member pointer and then
 * does the follow-up work the row asks for. Window commands skip the table and the scene and send
 * the frame an open or close event instead. Both paths end by refreshing the frame, even when no
 * check state was found.
 */
#include "app/commands/QvViewCommands.h"

#include <string>

#include "app/QvFrameCore.h"
#include "scene/QvEditStep.h"
#include "view/QvView.h"

namespace {

// What a switch does after storing its state.
enum class After {
  kRedraw,             // redraw the view, refresh the frame
  kRebuildRedraw,      // rebuild the display data first
  kGeometryRedraw,     // run the geometry update first
  kReloadWhenFound,    // when found: reload the reference and rebuild; then redraw
  kRebuildWhenFound,   // when found: rebuild and redraw; refresh in any case
  kRedrawWhenFound,    // when found: redraw; refresh in any case
  kGeometryWhenFound,  // when found: geometry update, status bar, redraw; refresh
  kRefreshOnly,
  kRefreshThenRedraw,
  kRebuildRefreshOnly,
};

// One table row. The command string is both the key FindSwitch looks for and the name under which
// the frame is asked for the check state. The member pointer lets one function store any of the
// int settings, so a new setting needs a row and a one-line command, not a function body of its
// own.
struct Switch {
  const char* command;
  int QvView::*setting;
  After after;
};

// clang-format off
const Switch kSwitches[] = {
    {"view_ref",        &QvView::m_viewRef,          After::kRedraw},
    {"cull",            &QvView::m_backfaceCulling,  After::kRedraw},
    {"symmetry",        &QvView::m_symmetryOn,       After::kRedraw},
    {"use_vcolors",     &QvView::m_useVertexColours, After::kRedraw},
    {"tips",            &QvView::m_showTips,         After::kRedraw},
    {"draftrender",     &QvView::m_draftRender,      After::kRedraw},
    {"show_borders",    &QvView::m_showBorders,      After::kRebuildRedraw},
    {"lazy_mouse",      &QvView::m_lazyMouse,        After::kRedraw},
    {"reject_inner",    &QvView::m_rejectInner,      After::kGeometryRedraw},
    {"show_texture",    &QvView::m_showTexture,      After::kRedraw},
    {"up_axis",         &QvView::m_yUp,              After::kReloadWhenFound},
    {"view_net",        &QvView::m_viewNet,          After::kRebuildWhenFound},
    {"colorize_groups", &QvView::m_colorizeGroups,   After::kRedrawWhenFound},
    {"view_mesh",       &QvView::m_viewMesh,         After::kGeometryWhenFound},
    {"export_groups",   &QvView::m_exportGroups,     After::kRefreshOnly},
    {"smooth_shade",    &QvView::m_smoothShade,      After::kRefreshThenRedraw},
    {"show_normals",    &QvView::m_showNormals,      After::kRefreshThenRedraw},
    {"show_grid",       &QvView::m_showGrid,         After::kRedraw},
    {"see_through",     &QvView::m_seeThrough,       After::kRebuildRefreshOnly},
    {"refwire",         &QvView::m_refWire,          After::kRedraw},
};
// clang-format on

const Switch& FindSwitch(const char* command) {
  // The std::string makes the comparison go by characters; two const char pointers would compare
  // by address.
  for (const Switch& s : kSwitches)
    if (std::string(s.command) == command) return s;
  return kSwitches[0];  // every caller below names a row of the table
}

// A switch flips nothing itself: the menu item or skin button was flipped
// before, and its state is copied here. With neither, the setting stays.
void RunSwitch(QvFrameCore* frame, const char* command) {
  const Switch& row = FindSwitch(command);
  QvView* scene = frame->GetScene();
  int state = 0;
  const bool found = frame->GetCheckState(row.command, state) != 0;
  // Stored before the step below, so that the reload, rebuild or redraw runs with the new value in
  // place.
  if (found && scene) scene->*row.setting = state;
  const After after = row.after;
  {
    // The setting shown: what the display takes anew, and the frame.
    QvOptionalEditStep step(scene);
    switch (after) {
      case After::kRedraw:
      // Shares the plain redraw case: the frame refresh comes after the step for both.
      case After::kRefreshThenRedraw:
        step.Redraw();
        break;
      case After::kRedrawWhenFound:
        if (found) step.Redraw();
        break;
      case After::kRebuildRedraw:
      case After::kRebuildRefreshOnly:
        // No selection changes here; this kind of change is what asks for the display data to be
        // rebuilt.
        step.Changed(kQvEditSelection);
        break;
      case After::kRebuildWhenFound:
        if (found) step.Changed(kQvEditSelection);
        break;
      case After::kGeometryRedraw:
        step.Changed(kQvEditTopology);
        break;
      case After::kGeometryWhenFound:
        if (found) step.Changed(kQvEditTopology);
        break;
      case After::kReloadWhenFound:
        // For up_axis with state 1, m_yUp is already 1 here, then the reference is reloaded and
        // the display data marked for rebuilding. With no check state found, only the redraw below
        // remains.
        if (found && scene) {
          scene->ReloadReferenceMesh();
          step.Changed(kQvEditSelection);
        }
        step.Redraw();
        break;
      case After::kRefreshOnly:
        break;
    }
  }
  // Kept outside the block so that the edit step has ended before the status bar is updated.
  if (after == After::kGeometryWhenFound && found && scene) scene->UpdateStatusBar(nullptr);
  frame->RefreshFrame();
}

// Opens the window for a nonzero state and closes it for zero. When the frame knows no such check
// state, no event is sent, so a missing menu item does not close the window.
void RunWindowSwitch(QvFrameCore* frame, const char* command, QvFloatingWindow window) {
  int state = 0;
  if (frame->GetCheckState(command, state))
    frame->FloatingWindowEvent(window, state ? kQvOpenFromMenu : kQvCloseFromMenu);
  frame->RefreshFrame();
}

}  // namespace

// The string must match a row of kSwitches exactly. The compiler does not check it, and an
// unmatched name would act on the first row, view_ref.
void cmd_view_ref(QvFrameCore* frame) { RunSwitch(frame, "view_ref"); }
void cmd_cull(QvFrameCore* frame) { RunSwitch(frame, "cull"); }
void cmd_symmetry(QvFrameCore* frame) { RunSwitch(frame, "symmetry"); }
void cmd_use_vcolors(QvFrameCore* frame) { RunSwitch(frame, "use_vcolors"); }
void cmd_tips(QvFrameCore* frame) { RunSwitch(frame, "tips"); }
void cmd_draftrender(QvFrameCore* frame) { RunSwitch(frame, "draftrender"); }
void cmd_show_borders(QvFrameCore* frame) { RunSwitch(frame, "show_borders"); }
void cmd_lazy_mouse(QvFrameCore* frame) { RunSwitch(frame, "lazy_mouse"); }
void cmd_reject_inner(QvFrameCore* frame) { RunSwitch(frame, "reject_inner"); }
void cmd_show_texture(QvFrameCore* frame) { RunSwitch(frame, "show_texture"); }
void cmd_up_axis(QvFrameCore* frame) { RunSwitch(frame, "up_axis"); }
void cmd_view_net(QvFrameCore* frame) { RunSwitch(frame, "view_net"); }
void cmd_colorize_groups(QvFrameCore* frame) { RunSwitch(frame, "colorize_groups"); }
void cmd_view_mesh(QvFrameCore* frame) { RunSwitch(frame, "view_mesh"); }
void cmd_export_groups(QvFrameCore* frame) { RunSwitch(frame, "export_groups"); }
void cmd_smooth_shade(QvFrameCore* frame) { RunSwitch(frame, "smooth_shade"); }
void cmd_show_normals(QvFrameCore* frame) { RunSwitch(frame, "show_normals"); }
void cmd_show_grid(QvFrameCore* frame) { RunSwitch(frame, "show_grid"); }
void cmd_see_through(QvFrameCore* frame) { RunSwitch(frame, "see_through"); }
void cmd_refwire(QvFrameCore* frame) { RunSwitch(frame, "refwire"); }

// These names have no row in kSwitches, as they go straight to the frame's check state.
void cmd_view_log(QvFrameCore* frame) { RunWindowSwitch(frame, "view_log", kQvLogWindow); }
void cmd_view_groups(QvFrameCore* frame) { RunWindowSwitch(frame, "view_groups", kQvGroupsWindow); }
void cmd_view_history(QvFrameCore* frame) {
  RunWindowSwitch(frame, "view_history", kQvHistoryWindow);
}
// This command and the two below hand over to the frame directly, with no check state read and no
// refresh requested here.
void cmd_clear_log(QvFrameCore* frame) { frame->ClearLog(); }
void cmd_about(QvFrameCore* frame) { frame->ShowAbout(); }
void cmd_help(QvFrameCore* frame) { frame->ShowHelp(); }

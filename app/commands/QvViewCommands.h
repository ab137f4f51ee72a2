// The view switches, each copying its check state into a setting of the 3D
// view, and the commands that show the floating and help windows.
#pragma once

class QvFrameCore;

void cmd_view_ref(QvFrameCore* frame);
void cmd_cull(QvFrameCore* frame);
void cmd_symmetry(QvFrameCore* frame);
void cmd_use_vcolors(QvFrameCore* frame);
void cmd_tips(QvFrameCore* frame);
void cmd_draftrender(QvFrameCore* frame);
void cmd_show_borders(QvFrameCore* frame);
void cmd_lazy_mouse(QvFrameCore* frame);
void cmd_reject_inner(QvFrameCore* frame);
void cmd_show_texture(QvFrameCore* frame);
void cmd_up_axis(QvFrameCore* frame);
void cmd_view_net(QvFrameCore* frame);
void cmd_colorize_groups(QvFrameCore* frame);
void cmd_view_mesh(QvFrameCore* frame);
void cmd_export_groups(QvFrameCore* frame);
void cmd_smooth_shade(QvFrameCore* frame);
void cmd_show_normals(QvFrameCore* frame);
void cmd_show_grid(QvFrameCore* frame);
void cmd_see_through(QvFrameCore* frame);
void cmd_refwire(QvFrameCore* frame);

void cmd_view_log(QvFrameCore* frame);
void cmd_view_groups(QvFrameCore* frame);
void cmd_view_history(QvFrameCore* frame);
void cmd_clear_log(QvFrameCore* frame);
void cmd_about(QvFrameCore* frame);
void cmd_help(QvFrameCore* frame);

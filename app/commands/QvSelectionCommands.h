// The selection commands: whole sets, reference groups, conversions between
// element kinds, growing, shells and their borders, edge rings and loops,
// the "sel" listing and the shortest edge path. Other commands call these
// callbacks directly to convert the selection first.
#pragma once

class QvFrameCore;

void cmd_select_allverts(QvFrameCore* frame);
void cmd_select_alledges(QvFrameCore* frame);
void cmd_select_allfaces(QvFrameCore* frame);
void cmd_select_triangles(QvFrameCore* frame);
void cmd_sel_none(QvFrameCore* frame);
void cmd_invert_selectv(QvFrameCore* frame);
void cmd_invert_selecte(QvFrameCore* frame);
void cmd_invert_selectf(QvFrameCore* frame);
void cmd_filter_verts(QvFrameCore* frame);
void cmd_filter_edges(QvFrameCore* frame);
void cmd_filter_faces(QvFrameCore* frame);
void cmd_select_group_verts(QvFrameCore* frame);
void cmd_select_group_edges(QvFrameCore* frame);
void cmd_select_group_faces(QvFrameCore* frame);
void cmd_to_verts(QvFrameCore* frame);
void cmd_to_edges(QvFrameCore* frame);
void cmd_to_faces(QvFrameCore* frame);
void cmd_to_cedges(QvFrameCore* frame);
void cmd_to_cfaces(QvFrameCore* frame);
void cmd_grow_verts(QvFrameCore* frame);
void cmd_shrink_verts(QvFrameCore* frame);
void cmd_to_shell(QvFrameCore* frame);
void cmd_to_full_shell(QvFrameCore* frame);
void cmd_sel_border(QvFrameCore* frame);
void cmd_add_border(QvFrameCore* frame);
void cmd_deselect_border(QvFrameCore* frame);
void cmd_select_ring(QvFrameCore* frame);
void cmd_select_loop(QvFrameCore* frame);
void cmd_sel(QvFrameCore* frame);
// The shortest edge path between two selected vertices, or between the first
// ends of two selected edges (QvPathCommand.cpp).
void cmd_select_path(QvFrameCore* frame);

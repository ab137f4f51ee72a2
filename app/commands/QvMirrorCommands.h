// The commands that work across the active symmetry plane (selecting,
// copying, zeroing, adjusting and deleting mirror partners;
// QvMirrorCommands.cpp), and those that move and join the selected
// vertices: straighten, snap to the reference, weld, merge, grab and
// collapse (QvJoinCommands.cpp).
#pragma once

#include <vector>

class QvFrameCore;
class QvScene;

void cmd_select_mirror(QvFrameCore* frame);
void cmd_select_mirroradd(QvFrameCore* frame);
void cmd_mirror_x(QvFrameCore* frame);
void cmd_zero_x(QvFrameCore* frame);
void cmd_adjust_mirror(QvFrameCore* frame);
void cmd_delete_mirror(QvFrameCore* frame);

void cmd_straighten(QvFrameCore* frame);
void cmd_snapref(QvFrameCore* frame);
void cmd_weld_verts(QvFrameCore* frame);
void cmd_merge_verts(QvFrameCore* frame);
void cmd_grab_verts(QvFrameCore* frame);
void cmd_collapse_edges(QvFrameCore* frame);

// The clusters "weld_verts" joins: the selected vertices (sel, ascending)
// linked by chains of distances of at most the tolerance, each cluster in
// index order and in the order of its lowest vertex; lone vertices left out.
std::vector<std::vector<int>> QvWeldClusters(const QvScene& s, const std::vector<int>& sel,
                                             float tolerance);

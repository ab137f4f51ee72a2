// The commands that change the mesh's structure or placement: deleting,
// spinning, connecting and grabbing edges, merging to the closest vertex,
// normals, groups, refreshing and conforming (QvTopologyCommands.cpp); and
// merging with the closest vertex, bridging and relaxing the selected
// vertices (QvMergeCommands.cpp).
#pragma once

class QvFrameCore;

void cmd_delete_edge(QvFrameCore* frame);
void cmd_spin_edges(QvFrameCore* frame);
void cmd_connect_edges(QvFrameCore* frame);
void cmd_connect_ring(QvFrameCore* frame);
void cmd_grab_edges(QvFrameCore* frame);
void cmd_merge_to_closest_verts(QvFrameCore* frame);
void cmd_reverse_normals(QvFrameCore* frame);
void cmd_rebuild_normals(QvFrameCore* frame);
void cmd_add_to_group(QvFrameCore* frame);
void cmd_force_refresh(QvFrameCore* frame);
void cmd_conform_verts(QvFrameCore* frame);

void cmd_merge_with_closest_verts(QvFrameCore* frame);
void cmd_bridge_verts(QvFrameCore* frame);
void cmd_bridge_to_closest_verts(QvFrameCore* frame);
void cmd_relax(QvFrameCore* frame);
void cmd_relax_with_selected(QvFrameCore* frame);

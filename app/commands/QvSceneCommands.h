// Whole-scene commands: clearing, the undo history, subdivision, framing the
// camera, deleting the selection and renaming a reference group.
#pragma once

class QvFrameCore;

void cmd_clear_scene(QvFrameCore* frame);
void cmd_clear_history(QvFrameCore* frame);
void cmd_undo(QvFrameCore* frame);
void cmd_redo(QvFrameCore* frame);
void cmd_subdivide_all(QvFrameCore* frame);
void cmd_subdivide_sel(QvFrameCore* frame);
void cmd_frame_sel(QvFrameCore* frame);
void cmd_frame_all(QvFrameCore* frame);
void cmd_delete(QvFrameCore* frame);
void cmd_rename_group(QvFrameCore* frame);

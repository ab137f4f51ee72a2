// The reference, scene-file and leaving commands. The view's loaders and
// savers ask for the files and report their own failures.
#pragma once

class QvFrameCore;

void cmd_load_ref(QvFrameCore* frame);
void cmd_load_ref_texture(QvFrameCore* frame);
void cmd_load_scene(QvFrameCore* frame);
void cmd_merge_scene(QvFrameCore* frame);
void cmd_load_beta_scene(QvFrameCore* frame);
void cmd_save_scene(QvFrameCore* frame);
void cmd_save_beta_scene(QvFrameCore* frame);
void cmd_save_scene_as(QvFrameCore* frame);
void cmd_quit(QvFrameCore* frame);

// The texture-coordinate commands.
#pragma once

class QvFrameCore;

// Merges uvs that lie within 0.0001 of each other and renumbers the corners.
void cmd_unify_uvs(QvFrameCore* frame);

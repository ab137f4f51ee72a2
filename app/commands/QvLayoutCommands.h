// The commands that keep the arrangement of the skin buttons and windows.
#pragma once

class QvFrameCore;

// Writes the current layout into the skin's layout file.
void cmd_save_layout(QvFrameCore* frame);
// Restores the skin's default layout for the next start.
void cmd_reset_layout(QvFrameCore* frame);

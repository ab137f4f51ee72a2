/*
 * Forwards both layout commands to the frame, which must not be null.
 */
#include "app/commands/QvLayoutCommands.h"

#include "app/QvFrameCore.h"

void cmd_save_layout(QvFrameCore* frame) { frame->SaveLayout(); }

void cmd_reset_layout(QvFrameCore* frame) { frame->ResetLayout(); }

// Projects: choosing a project by its marker file, creating one, and
// running a command typed by the user.
#pragma once

#include <string>

class QvFrameCore;

// Why a project name cannot name a folder inside the chosen one, or "" when
// it can: it must not be empty, ".", "..", nor hold a "/".
std::string QvProjectNameProblem(const std::string& name);

void cmd_set_project(QvFrameCore* frame);
void cmd_create_project(QvFrameCore* frame);
void cmd_exec(QvFrameCore* frame);

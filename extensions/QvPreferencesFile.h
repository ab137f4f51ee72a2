// The preferences file "qorvane.cfg": the view's look and settings as lines
// of the configuration language, which every start executes. The lines come
// in the order the settings are read back; at their places the "EXEC" lines
// run the skin's layout, the menus, the project and the static settings.
#pragma once

#include <string>

class QvView;

// A float setting as the preferences show and write it: its integer part,
// truncated toward zero, held to the int range (0 for what is no number).
int QvWholePart(float value);

// The file's 39 lines for the view's settings and the history's maximum.
// Every number is a decimal integer in the "C" form (floats by their integer
// part, truncated toward zero); colours are red, green, blue.
std::string QvPreferencesText(const QvView& view);

// Writes the text as the file at path (relative to the working folder),
// replacing it whole, so that a failure leaves the old file as it was. A file
// the user made read-only (no write permission for anyone) is not replaced.
// False, with the reason, when nothing was written.
bool QvWritePreferencesFile(const std::string& path, const std::string& text, std::string* error);

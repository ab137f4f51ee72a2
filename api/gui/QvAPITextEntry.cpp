// The text-entry dialog under the toolkit's string type, for plug-ins built
// against it; the work is the headless form's.
#include <wx/string.h>

#include "api/QvAPI.h"

int QvAPI::TextEntryDialog(wxString* value, const char* caption, const char* message,
                           const char* initial) {
  if (!value) return 0;
  std::string text = value->ToStdString(wxConvUTF8);
  const int ok = TextEntryDialog(&text, caption, message, initial);
  *value = wxString::FromUTF8(text.c_str());
  return ok;
}

// The toolkit's side of QvCursorHandle.
#pragma once

#include <wx/cursor.h>

#include "view/QvCursorHandle.h"

inline QvCursorHandle QvCursorOf(const wxCursor* cursor) { return QvCursorHandle{cursor}; }

// Null for a null handle: the window's default cursor.
inline const wxCursor* QvCursorResolve(QvCursorHandle handle) {
  return static_cast<const wxCursor*>(handle.native);
}

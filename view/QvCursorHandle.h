// A cursor as the headless core knows it: an opaque handle. The GUI side
// makes it from a toolkit cursor and resolves it when it sets the view's
// cursor (scene/gui/QvCursorGui.h); the core only passes it on and tells a
// null handle (the window's default cursor) from a set one.
#pragma once

struct QvCursorHandle {
  const void* native = nullptr;  // whatever the GUI side put in; never read here

  explicit operator bool() const { return native != nullptr; }
};

// The modifier keys held at the input event being handled, 0 or 1 each: the
// one record the host facade hands the tools (QvAPI::GetHeldKeys), the view's
// mouse events and the main frame's key events carry.
#pragma once

struct QvHeldKeys {
  int alt = 0, ctrl = 0, shift = 0;
};

#include "view/QvFloatingWindows.h"

QvFloatingAction QvApplyFloatingEvent(QvFloatingWindowState& state, QvFloatingEvent event) {
  QvFloatingAction action;
  const auto to = [&](bool open) {
    state.open = open;
    if (state.hasMenuTick) action.tick = open ? 1 : 0;
  };
  switch (event) {
    case kQvOpenFromMenu:
      to(true);
      break;
    case kQvCloseFromMenu:
      to(false);
      break;
    case kQvCloseRequest:
      // A window that lives with the main window stays: the manager draws
      // its close box whatever the program asks for.
      if (!state.closable) return action;
      to(false);
      break;
    case kQvMainIconized:
      action.window = QvFloatingAction::kHide;
      return action;
    case kQvMainShown:
      break;
  }
  action.window = state.open ? QvFloatingAction::kShow : QvFloatingAction::kHide;
  return action;
}

void QvRememberFloatingPlace(QvFloatingWindowState& state, const QvScreenRect& outer, bool byUser) {
  if (outer.width <= 0 || outer.height <= 0) return;
  state.hasPlace = true;
  state.place = outer;
  state.userPlaced = byUser;
}

QvScreenRect QvPlaceShownAgain(const QvFloatingWindowState& state, const QvScreenRect& now,
                               const QvScreenRect& area, QvScreenFitSize size,
                               const QvScreenRect& menuBar,
                               const std::vector<QvScreenRect>& keepClear,
                               const std::vector<QvScreenRect>& windowsBefore) {
  const QvScreenRect from = state.hasPlace ? state.place : now;
  if (state.hasPlace && state.userPlaced) return QvFitInArea(from, area, size, menuBar);
  return QvPlaceClearOf(from, area, size, menuBar, keepClear, windowsBefore);
}

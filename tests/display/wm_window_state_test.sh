#!/bin/bash
# The floating windows' state under a window manager (QV_WM: openbox,
# metacity, icewm) or none, in an X server of its own (CTest runs it under
# each at a laptop size of its own).
#
# - The log's close box: the manager's close request (_NET_CLOSE_WINDOW, what
#   a click on the box sends, wmctrl -c) while the log has the focus hides
#   it, it stays hidden once the main window is active again, its View menu
#   item is unticked, and F4 once shows it again where it was, clear of the
#   status bar, ticked. Then Alt+F4 does the same.
# - Escape in the log, Groups (F6) and History (F7), each first moved by the
#   user: hidden, unticked, still hidden after a click in the view, and its
#   key brings it back where the user put it, ticked.
# - The palette and "Tool Options" refuse the close request: they live with
#   the main window.
# - With an extension window shown (Symmetry Options, Alt+Y), a click in the
#   view leaves every floating window above the main window.
# Alt+F4 is a key of the manager's: openbox binds it to the close request;
# metacity and icewm, as they start here, do not, and the step is left out
# under them. Without a window manager there is no close box either: those
# steps are left out, and the stacking is read from the
# root's children, which the program alone restacks there. The menu tick is
# the program's own, from its state report. Screenshots in OUT.
#
# usage: wm_window_state_test.sh PROGRAM OUT
set -u
. "$(dirname "$0")/qv_display_lib.sh"

program=$1 out=$2
mkdir -p "$out"
qv_init xwininfo wmctrl $(qv_wm_tools)
qv_start_program_framed "$program"
echo "under $QV_WM at $QV_SCREEN: main $(qv_frame_rect "$MAIN")"

# The top of the main window's status bar, as the program holds it now (its
# height follows the font; the main window may still be taking its place
# when the test starts).
status_top() {
  qv_state | awk -F'\t' '$1 == "status" { print $4; found = 1; exit } END { exit !found }'
}

# The shown floating windows, "name|x y w h" a line.
FLOATING_NAMES=(QV "Tool Options" "Log Window" "Groups" History "Symmetry Options")
shown_floating() {
  local name id
  for name in "${FLOATING_NAMES[@]}"; do
    id=$(qv_window_named "$name")
    [ -n "$id" ] && echo "$name|$(qv_frame_rect "$id")"
  done
}
# A point of the 3D view that no floating window covers, "x y": the right
# half first, then (on a small screen with every window open) the left half,
# clear of the skin buttons at its edge.
free_view_point() {
  local vx vy vw vh px py covered name rect x y w h half
  read -r vx vy vw vh < <(qv_view_rect "$MAIN")
  local rects
  rects=$(shown_floating)
  local from to
  for half in right left; do
    if [ "$half" = right ]; then
      from=$((vx + vw / 2)) to=$((vx + vw - 20))
    else
      from=$((vx + 60)) to=$((vx + vw / 2))
    fi
    for ((py = vy + 40; py < vy + vh - 20; py += 37)); do
      for ((px = from; px < to; px += 41)); do
        covered=0
        while IFS='|' read -r name rect; do
          [ -n "$rect" ] || continue
          read -r x y w h <<<"$rect"
          ((px >= x && px < x + w && py >= y && py < y + h)) && covered=1
        done <<<"$rects"
        ((covered)) || { echo "$px $py"; return 0; }
      done
    done
  done
  return 1
}
# A click in the view where nothing covers it: the main window active again.
click_view() {
  local point
  point=$(free_view_point) || qv_fail "no free point in the view ($(shown_floating | tr '\n' ';'))"
  xdotool mousemove $point click 1
  sleep 0.7
}

# The tick of a View menu item as the program holds it (its state report,
# qv_menu_tick): the menu's own check item, not a picture of the open menu,
# whose rows and boxes depend on the desktop's font and theme.
expect_tick() {
  local item=$1 want=$2 got
  got=$(qv_menu_tick View "$item") || qv_fail "the program reported no View menu item \"$item\""
  [ "$got" = "$want" ] || qv_fail "the View menu's tick of \"$item\" is $got, not $want"
}

RECT=""
settled_rect() {
  local now
  now=$(qv_frame_rect "$1") || return 1
  [ "$now" = "$RECT" ] && return 0
  RECT=$now
  sleep 0.4
  return 1
}
# Waits for the named window to show and settle: WINDOW, RECT.
wait_shown() {
  qv_wait_window "^$1\$" 10 || qv_fail "\"$1\" did not show"
  WINDOW=$QV_WINDOW
  RECT=""
  qv_until 10 settled_rect "$WINDOW" || qv_fail "\"$1\" did not settle ($RECT)"
}
# Presses the window's key with the main window active, and checks that it
# comes back exactly where it was (`was`), below the status bar's top, and
# its View menu item (`item`) ticked.
reopen() {
  local title=$1 key=$2 item=$3 was=$4 x y w h top
  qv_focus_at "$MAIN" $(free_view_point)
  qv_keys "$key"
  wait_shown "$title"
  [ "$RECT" = "$was" ] ||
    qv_fail "\"$title\" came back at $RECT, not where it was ($was)"
  read -r x y w h <<<"$RECT"
  top=$(status_top) || qv_fail "the program reported no status bar"
  ((y + h <= top)) || qv_fail "\"$title\" came back over the status bar ($RECT, status bar from $top)"
  expect_tick "$item" 1
  echo "$title: back at $RECT, ticked"
}
# Sends the close request the way given and checks that the window has
# gone, stays gone once the main window is active again, and its View menu
# item (`item`) is unticked.
close_by() {
  local title=$1 how=$2 item=$3
  case $how in
    box | alt+F4)
      qv_activate "$WINDOW" || qv_fail "\"$title\" could not be made the active window"
      if [ "$how" = box ]; then
        timeout 5 wmctrl -i -c "$WINDOW" || qv_fail "wmctrl could not send \"$title\" the close request"
      else
        qv_keys alt+F4
      fi
      ;;
    Escape)
      qv_activate "$WINDOW" || qv_fail "\"$title\" could not be made the active window"
      qv_keys Escape
      ;;
  esac
  qv_wait_window_gone "$WINDOW" 10 || qv_fail "\"$title\" stayed open after the $how"
  qv_running || qv_fail "the program ended at the $how of \"$title\""
  click_view
  [ -z "$(qv_window_named "$title")" ] || qv_fail "\"$title\" came back when the main window was active again after the $how"
  expect_tick "$item" 0
  echo "$title: closed by the $how, stays closed, unticked"
}
# Moves the window by the user's hand 30 pixels up (the manager's move
# request; without one, the window itself) and waits until it stands there;
# 30 pixels down where up would take it over the menu bar, which the
# program keeps a window shown again below (the client panel's top: the 3D
# view's less the layout's margin above it).
move_up() {
  local x y w h to vx vy vw vh margin
  read -r x y w h <<<"$RECT"
  read -r vx vy vw vh < <(qv_view_rect "$MAIN")
  margin=$(awk '$1 == "VIEWPORT" {print $3; exit}' "$(dirname "$0")/../../Data/Skins/default/layout.cfg")
  to=$((y - 30))
  ((to >= vy - margin)) || to=$((y + 30))
  if [ "$QV_WM" = none ]; then
    xdotool windowmove "$WINDOW" "$x" "$to"
  elif (($(qv_wm_tells_frames))); then
    timeout 5 wmctrl -i -r "$WINDOW" -e "0,$x,$to,-1,-1"
  else
    # A manager that tells no frames (i3) takes the request for the client
    # area's corner.
    local left right top bottom
    read -r left right top bottom < <(qv_frame_extents "$WINDOW")
    timeout 5 wmctrl -i -r "$WINDOW" -e "0,$((x + left)),$((to + top)),-1,-1"
  fi
  moved() { [ "$(cut -d' ' -f1-2 <<<"$(qv_frame_rect "$WINDOW")")" = "$x $to" ]; }
  qv_until 10 moved || qv_fail "\"$1\" did not move to $x,$to ($(qv_frame_rect "$WINDOW"))"
  RECT=$(qv_frame_rect "$WINDOW")
}

qv_wait_log '^Active tool ' 60 || qv_fail "no tool active after start-up"
qv_screenshot root "$out/start_$QV_WM.png" || qv_fail "screenshot failed"
expect_tick "Log Window" 1

# ---- the log's close box and Alt+F4 ----
if [ "$QV_WM" != none ]; then
  # kwin draws the log no close box, as the log offers it none, and so
  # refuses the request a box would send; there is nothing to click.
  hows=()
  [ "$QV_WM" = kwin ] || hows+=(box)
  [ "$QV_WM" = openbox ] && hows+=(alt+F4)
  for how in "${hows[@]}"; do
    wait_shown "Log Window"
    was=$RECT
    close_by "Log Window" "$how" "Log Window"
    reopen "Log Window" F4 "Log Window" "$was"
  done
  qv_screenshot root "$out/log_again_$QV_WM.png" || qv_fail "screenshot failed"
  for title in QV "Tool Options"; do
    WINDOW=$(qv_window_named "$title")
    timeout 5 wmctrl -i -c "$WINDOW"
    sleep 1
    [ -n "$(qv_window_named "$title")" ] || qv_fail "\"$title\" went at the close request"
  done
  echo "the palette and Tool Options stay at the close request"
fi

# ---- Escape, each window moved by the user first ----
for entry in "Log Window|F4|Log Window" "Groups|F6|Group Manager" "History|F7|History"; do
  IFS='|' read -r title key item <<<"$entry"
  if [ -z "$(qv_window_named "$title")" ]; then
    qv_focus_at "$MAIN" $(free_view_point)
    qv_keys "$key"
  fi
  wait_shown "$title"
  move_up "$title"
  was=$RECT
  close_by "$title" Escape "$item"
  reopen "$title" "$key" "$item" "$was"
done

# ---- the stacking after a click in the view, an extension window shown ----
qv_focus_at "$MAIN" $(free_view_point)
qv_keys alt+y
wait_shown "Symmetry Options"
click_view
# The program's windows from the bottom of the stack up.
stacking() {
  if [ "$QV_WM" = none ]; then
    xwininfo -root -children | awk '/^ +0x/ {print $1}' | tac | while read -r id; do printf '%d\n' "$id"; done
  else
    xprop -root _NET_CLIENT_LIST_STACKING | sed -n 's/.*# *//p' | tr -d ',' | tr ' ' '\n'
  fi
}
above_main() {
  local order name id seen=0 w
  order=$(stacking)
  for w in $order; do
    ((w == MAIN)) && seen=1
    for name in "${FLOATING_NAMES[@]}"; do
      id=$(qv_window_named "$name")
      [ -n "$id" ] && ((w == id && !seen)) && { BURIED=$name; return 1; }
    done
  done
  ((seen))
}
BURIED=""
qv_until 5 above_main || qv_fail "after a click in the view with Symmetry Options shown, \"$BURIED\" went behind the main window"
qv_screenshot root "$out/stacking_$QV_WM.png" || qv_fail "screenshot failed"
echo "every floating window above the main window: $(shown_floating | cut -d'|' -f1 | tr '\n' ',')"

qv_running || qv_fail "the program ended"
qv_stop 60 || qv_fail "the program did not close within 60 s"
[ "$QV_STATUS" -eq 0 ] || qv_fail "exit status $QV_STATUS"
echo "PASS"

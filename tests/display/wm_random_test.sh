#!/bin/bash
# What users do, at random, under the window manager QV_WM (CTest runs it
# under each of the matrix, and none, in an X server of its own at a laptop
# size): a sequence of QV_STEPS user actions (16) drawn from a fixed seed
# (QV_SEED overrides it), each followed by a check of the program's own
# report of its windows (qv_state) against the screen.
#
# The actions:
# - a menu of the menu bar opened with its Alt key or a click on its label,
#   and left with Escape or a click in the 3D view;
# - a window's key (F4 the log, F6 Groups, F7 History) with the main window
#   active;
# - the same window's item of the View menu, chosen from the keyboard;
# - a click in a part of the 3D view no window covers;
# - a drag of a floating window's title bar ("Tool Options", the log,
#   Groups, History; not the palette, see NOT_DRAGGED) to another place
#   over the 3D view (not without a manager, which draws no title bar);
# - Escape in the log, Groups or History, made active by a click on its
#   title bar;
# - Edit > Save Layout and a restart of the program, once a run.
# The main window is made active by a click in the view first where a key
# needs it and another window is active.
#
# After every step, once the windows have stood still:
# - the palette and "Tool Options" are shown; the log, Groups and History
#   are shown exactly when the user's actions leave them open (their keys,
#   their View items and Escape in them; a start shows the log, not Groups
#   and History), in the program's report, on the screen (mapped, not
#   hidden by the manager, above the main window) and in the View menu's
#   ticks; the main window is shown and not hidden;
# - each window the report holds shown has on the screen the client area
#   the report gives it;
# - a window stands where it stood before the step, unless the step dragged
#   it (then it stands where it was dropped, give or take the manager's
#   snapping to edges); a window shown again comes back where it last stood
#   where the user had put it there or where nothing shown since covers
#   that place; after a restart the palette and "Tool Options" stand where
#   they stood at Save Layout, and Groups and History, opened again, where
#   and at the size they stood (each where nothing else covers that place);
# - every floating window shown stands within the work area, below the
#   menu bar and above the status bar;
# - a window's key leaves the main window active.
# Expectations that find a fault being mended elsewhere are left out in
# one table, NOT_CHECKED_YET (below).
# A failure names the seed and the step; the run replays with QV_SEED (and
# QV_STEPS) set. Screenshots in OUT: the start, each restart and the screen
# at a failure.
#
# The screen is read by qv_x11_windows (X11_WINDOWS: the windows, their
# frames, the stacking order and the active window in one run).
#
# On a scaled desktop (GDK_SCALE, which CTest passes on in QV_TEST_ENV:
# display_wm_random_scaled_<manager>) the toolkit counts in window pixels,
# each SCALE device pixels wide, and so does the program's report, while
# the screen, the pointer and the managers' frames count device pixels.
# The report's client areas are compared with the screen's in window
# pixels, as the toolkit reads them from the X server (the device pixels
# divided by SCALE, rounded down); the status bar's top and the view's
# margin are turned into device pixels, the distances in pixels the steps
# allow or keep are SCALE times as large, and a window put back where it
# stood stands there to within a window pixel.
#
# usage: wm_random_test.sh PROGRAM OUT X11_WINDOWS
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/qv_display_lib.sh"

program=$1 out=$2 x11_windows=$3
mkdir -p "$out"
qv_init xwininfo $(qv_wm_tools)
[ -x "$x11_windows" ] || qv_fail "no window reader at $x11_windows"
skin="$here/../../Data/Skins/default"
qv_require_file "$skin/layout.cfg" "shipped layout"
read -r _ _ margin_top _ < <(grep '^VIEWPORT ' "$skin/layout.cfg")
SCALE=${GDK_SCALE:-1}
[[ $SCALE == [1-9] ]] || qv_fail "GDK_SCALE is '$SCALE', not a whole scale from 1 to 9"
# A rectangle "x y w h" of device pixels in window pixels, as the toolkit
# counts it.
window_pixels() {
  local x y w h
  read -r x y w h <<<"$1"
  echo "$((x / SCALE)) $((y / SCALE)) $((w / SCALE)) $((h / SCALE))"
}
# Whether two rectangles "x y w h" of device pixels are the same in window
# pixels, where the program puts a window (the same at SCALE 1): one it
# puts back where the user left it at an odd device pixel stands a device
# pixel off.
same_in_window_pixels() {
  local a=($1) b=($2) i d
  for i in 0 1 2 3; do
    d=$((a[i] - b[i]))
    ((d < SCALE && -d < SCALE)) || return 1
  done
}

# ---- the sequence ----
# A fixed seed for each manager unless QV_SEED gives one; a generator of
# its own (a 31-bit linear congruential one), so that a seed replays the
# same steps on any machine and shell.
SEED=${QV_SEED:-$((20260 + $(cksum <<<"$QV_WM" | cut -d' ' -f1) % 1000))}
STEPS=${QV_STEPS:-16}
RANDOM_STATE=$SEED
# Sets PICK to a number from 0 to n - 1.
pick() {
  RANDOM_STATE=$(((RANDOM_STATE * 1103515245 + 12345) % 2147483648))
  PICK=$(((RANDOM_STATE >> 8) % $1))
}
STEP=0
ACTION="start"
fail() {
  qv_screenshot root "$out/failed_$QV_WM.png"
  qv_fail "seed $SEED, step $STEP of $STEPS ($ACTION) under $QV_WM: $*
replay: QV_SEED=$SEED QV_STEPS=$STEP ctest --test-dir build -R display_wm_random_$QV_WM"
}

# ---- the windows ----
FLOATING=(QV "Tool Options" "Log Window" Groups History)
# The windows whose title bar is not dragged: the palette's is too narrow
# to be held clear of the icon and buttons some managers draw on it
# (openbox opens its window menu from the icon), and how the palette
# follows a drag is checked on its own.
declare -A NOT_DRAGGED=([QV]=1)
# Expectations not checked yet, each for a fault it finds that is being
# mended elsewhere; an entry removed checks it again:
# - menus_kwin: menus of the menu bar opened and left with Escape under
#   kwin (once they left the palette and "Tool Options" unmapped); listed,
#   a menu step there becomes a click in the view, a View item the window's
#   key, and Save Layout is still chosen from its menu.
declare -A NOT_CHECKED_YET=()
# The windows the user opens and closes: their keys and View items.
declare -A KEY=([Log Window]=F4 [Groups]=F6 [History]=F7)
declare -A ITEM=([Log Window]="Log Window" [Groups]="Group Manager" [History]=History)
# Up presses from the View menu's last item ("Help Tips") to the item.
declare -A UPS=([Log Window]=3 [Groups]=2 [History]=1)
# What the user's actions leave open; where each window last stood (its
# frame, "x y w h"); whether the user put it there.
declare -A OPEN=() PLACE=() BY_USER=()
# The frames as the last check read them, "" for a window not shown.
declare -A FRAME=()
# Where a window is to come back (set when it is shown again, or opened
# after a restart), "" for nowhere in particular.
declare -A BACK_AT=()

# The started program's windows and bars: MAIN, the work area, the 3D
# view's rectangle on the screen, the menu bar's foot (the client panel's
# top, the view's top less its margin) and the status bar's top (from the
# program's report), the menu bar's labels (read from a screenshot).
started() {
  local view
  MAIN=$QV_WINDOW
  qv_wait_log '^Active tool ' 60 || fail "no tool active after start-up"
  QV_AREA=$(qv_work_area)
  read -r AX AY AW AH <<<"$QV_AREA"
  settle
  view=$(qv_view_rect "$MAIN")
  read -r VX VY VW VH <<<"$view"
  [ -n "${VH:-}" ] || fail "no 3D view inside the main window"
  MENU_FOOT=$((VY - margin_top * SCALE))
  qv_screenshot root "$out/start_${QV_WM}_$QV_RUNS.png" || fail "screenshot failed"
  qv_read_menu_bar "$MAIN" "$out/start_${QV_WM}_$QV_RUNS.png" ||
    fail "no menu bar read from the screen (main window $MAIN at $(qv_client_rect "$MAIN"), foot ${QV_MENU_FOOT:-})"
  MAIN_FRAME=${SEEN[main]%%|*}
  echo "run $QV_RUNS under $QV_WM at $QV_SCREEN: main $MAIN_FRAME, view $view, menu bar foot $MENU_FOOT"
}

# ---- reading the program and the screen ----
# REPORT: the program's state report; SHOWN[title], CLIENT[title] from it,
# TICK[item] of the View menu, STATUS_TOP.
declare -A SHOWN=() CLIENT=() TICK=()
read_report() {
  local kind a b c d e f
  REPORT=$(qv_state) || fail "the program gave no state report"
  SHOWN=() CLIENT=() TICK=() STATUS_TOP=""
  while IFS=$'\t' read -r kind a b c d e f; do
    case $kind in
      window)
        # The main window's title names the scene.
        [[ $a == Qorvane*" - "* ]] && a=main
        SHOWN[$a]=$b
        CLIENT[$a]="$c $d $e $f"
        ;;
      tick) [ "$a" = View ] && TICK[$b]=$c ;;
      status) [[ $a == Qorvane*" - "* ]] && STATUS_TOP=$c ;;
    esac
  done <<<"$REPORT"
  [ -n "$STATUS_TOP" ] || fail "the program reported no status bar"
}

# ON_SCREEN[title]: the window's id where it is mapped, "" where not;
# SEEN[title]: "frame|client|states" of a mapped one; ACTIVE, the active
# window; ORDER, the top-level windows from the bottom of the stack up.
declare -A ON_SCREEN=() SEEN=()
read_screen() {
  local kind name id mapped client frame states
  ON_SCREEN=() SEEN=() ACTIVE="" ORDER=""
  while IFS=$'\t' read -r kind name id mapped client frame states; do
    case $kind in
      window)
        # The main window's title names the scene; the splash is
        # "Qorvane" alone.
        [[ $name == "Qorvane "* ]] && name=main
        [ "$mapped" = 1 ] && [ -z "${ON_SCREEN[$name]:-}" ] || continue
        ON_SCREEN[$name]=$id
        SEEN[$name]="$frame|$client|$states"
        ;;
      active) ACTIVE=$name ;;
      stacking) ORDER=$name ;;
    esac
  done < <(timeout 10 "$x11_windows" "$QV_PID" "Qorvane *" "${FLOATING[@]}")
}

# The screen and the report together, read into the arrays above and into
# SNAPSHOT, one line, to wait for both to stand still.
snapshot() {
  local name
  read_report
  read_screen
  SNAPSHOT=""
  for name in main "${FLOATING[@]}"; do
    SNAPSHOT+="$name=${SHOWN[$name]:-}/${CLIENT[$name]:-}/${SEEN[$name]:-};"
  done
}

# Waits until what the program reports and what the screen shows have
# stood still for a moment (at most about 15 s; the checks then say what
# is wrong); the arrays hold the last reading.
settle() {
  local last="" tick
  for ((tick = 0; tick < 40; ++tick)); do
    qv_running || fail "the program ended"
    snapshot
    [ "$SNAPSHOT" = "$last" ] && return 0
    last=$SNAPSHOT
    sleep 0.3
  done
}

# The active window now.
active_window() {
  read_screen
  echo "$ACTIVE"
}

# ---- the checks after a step ----
# DRAGGED: the window the step dragged and DROP, where to ("x y").
DRAGGED="" DROP=""
check() {
  local name frame client state shown w id seen_main=0 x y fw fh dx dy other snap
  settle
  # The main window.
  [ "${SHOWN[main]:-0}" = 1 ] || fail "the program holds its main window hidden"
  [ -n "${ON_SCREEN[main]:-}" ] || fail "the main window is not on the screen"
  IFS='|' read -r frame client state <<<"${SEEN[main]:-}"
  grep -q _NET_WM_STATE_HIDDEN <<<"$state" && fail "the main window is hidden by the manager ($state)"
  [ "$frame" = "$MAIN_FRAME" ] || fail "the main window moved: $MAIN_FRAME, now $frame"
  for name in "${FLOATING[@]}"; do
    shown=${SHOWN[$name]:-0}
    # What the user's actions leave open, and the report.
    if [ "${OPEN[$name]:-}" = 1 ]; then
      [ "$shown" = 1 ] || fail "\"$name\" is open but the program holds it hidden"
    else
      [ "$shown" = 0 ] || fail "\"$name\" was closed but the program holds it shown"
    fi
    if [ -n "${ITEM[$name]:-}" ]; then
      [ "${TICK[${ITEM[$name]:-}]:-}" = "$shown" ] ||
        fail "the View menu's \"${ITEM[$name]}\" is ticked ${TICK[${ITEM[$name]}]:-?}, the window shown $shown"
    fi
    # The report against the screen.
    if [ "$shown" = 0 ]; then
      [ -z "${ON_SCREEN[$name]:-}" ] || fail "\"$name\" is on the screen but the program holds it hidden"
      FRAME[$name]=""
      continue
    fi
    [ -n "${ON_SCREEN[$name]:-}" ] || fail "the program holds \"$name\" shown but it is not on the screen"
    IFS='|' read -r frame client state <<<"${SEEN[$name]:-}"
    [ "$frame" != - ] || fail "\"$name\" is shown but the manager has not framed it"
    grep -q _NET_WM_STATE_HIDDEN <<<"$state" && fail "\"$name\" is hidden by the manager ($state)"
    [ "$(window_pixels "$client")" = "${CLIENT[$name]:-}" ] ||
      fail "\"$name\" has the client area $client on the screen ($(window_pixels "$client") in window pixels), ${CLIENT[$name]:-} in the program's report"
    id=${ON_SCREEN[$name]:-}
    seen_main=0
    for w in $ORDER; do
      ((w == MAIN)) && seen_main=1
      ((w == id)) && { ((seen_main)) || fail "\"$name\" is behind the main window"; }
    done
    # Its place.
    read -r x y fw fh <<<"$frame"
    if [ "$name" = "$DRAGGED" ]; then
      read -r dx dy <<<"$DROP"
      snap=$((30 * SCALE))
      ((x - dx <= snap && dx - x <= snap && y - dy <= snap && dy - y <= snap)) ||
        fail "\"$name\" dragged to $DROP stands at $frame"
      [ "$frame" != "${FRAME[$name]:-}" ] || fail "\"$name\" did not move when dragged to $DROP"
      BY_USER[$name]=1
    elif [ -n "${FRAME[$name]:-}" ]; then
      [ "$frame" = "${FRAME[$name]:-}" ] || fail "\"$name\" moved from ${FRAME[$name]:-} to $frame"
    elif [ -n "${BACK_AT[$name]:-}" ]; then
      same_in_window_pixels "$frame" "${BACK_AT[$name]:-}" ||
        fail "\"$name\" came back at $frame, not where it last stood (${BACK_AT[$name]:-})"
    fi
    ((x >= AX && x + fw <= AX + AW && y >= AY && y + fh <= AY + AH)) ||
      fail "\"$name\" ($frame) is not within the work area ($QV_AREA)"
    ((y >= MENU_FOOT)) || fail "\"$name\" ($frame) is over the menu bar (foot $MENU_FOOT)"
    ((y + fh <= STATUS_TOP * SCALE)) || fail "\"$name\" ($frame) is over the status bar (top $((STATUS_TOP * SCALE)))"
    FRAME[$name]=$frame
    PLACE[$name]=$frame
    BACK_AT[$name]=""
  done
  DRAGGED="" DROP=""
}

# Before a window is shown again: where it is to come back, if anywhere in
# particular (see the top).
expect_back() {
  local name=$1 at=${2:-${PLACE[$1]:-}} other
  BACK_AT[$name]=""
  [ -n "$at" ] || return 0
  if [ "${BY_USER[$name]:-0}" != 1 ]; then
    for other in "${FLOATING[@]}"; do
      [ "$other" != "$name" ] && [ -n "${FRAME[$other]:-}" ] && qv_overlap "$at" "${FRAME[$other]:-}" && return 0
    done
  fi
  BACK_AT[$name]=$at
}

# ---- the actions ----
# A point of the 3D view no floating window covers, a random one: POINT,
# "x y". Nor does the rectangle `avoid` ("x y w h": a menu that is open).
free_view_point() {
  local avoid=${1:-} tries px py rect covered x y w h inset=$((20 * SCALE)) clear=$((8 * SCALE))
  for ((tries = 0; tries < 200; ++tries)); do
    pick $((VW - 2 * inset)); px=$((VX + inset + PICK))
    pick $((VH - 2 * inset)); py=$((VY + inset + PICK))
    covered=0
    for rect in "${FRAME[@]}" "$avoid"; do
      [ -n "$rect" ] || continue
      read -r x y w h <<<"$rect"
      ((px >= x - clear && px < x + w + clear && py >= y - clear && py < y + h + clear)) && covered=1
    done
    ((covered)) || { POINT="$px $py"; return 0; }
  done
  fail "no part of the view is free of floating windows"
}

click_view() {
  local mark
  free_view_point
  mark=$(qv_log_size)
  xdotool mousemove $POINT click 1
  qv_wait_new_log "$mark" ': lmouseup$' 10 || fail "the view did not take the click at $POINT"
}

# The main window active, as a user makes it with a click in the view.
main_active() {
  [ "$QV_WM" != none ] && [ "$(active_window)" = "$MAIN" ] && return 0
  click_view
  _qv_main_is_active() { [ "$QV_WM" = none ] || [ "$(active_window)" = "$MAIN" ]; }
  qv_until 5 _qv_main_is_active || fail "a click in the view left \"$(xdotool getwindowname "$(active_window)" 2>/dev/null)\" active"
}

# The menus of the menu bar: their Alt keys, and their labels' places.
MNEMONICS=(f e s m v t h)
MENU_LABELS=(File Edit Select Mesh View Tools Help)
# Opens a menu; its window in QV_NEW_WINDOW. With a key, or at random a
# click on its label (the n-th label of the menu bar, in the order above,
# the extensions' menus standing between Tools and Help).
open_menu() {
  local n=$1 how=$2 before label x y
  before=$(qv_visible_windows)
  if [ "$how" = key ]; then
    main_active
    qv_keys "alt+${MNEMONICS[n]}"
  else
    # Help is the last label; the others are counted from the left.
    if [ "${MENU_LABELS[n]}" = Help ]; then
      read -r x y < <(qv_menu_label_middle 1)
    else
      label=$(sed -n "$((n + 1))p" <<<"$QV_MENU_LABELS")
      x=$(((${label% *} + ${label#* }) / 2)) y=$(((QV_MENU_TOP + QV_MENU_FOOT) / 2))
    fi
    xdotool mousemove "$x" "$y" click 1
  fi
  qv_wait_new_window "$before" 10 || fail "the ${MENU_LABELS[n]} menu did not open"
  # A menu opened by its key on a scaled desktop (mutter, kwin at
  # GDK_SCALE=2) let a click in the view 0.3 s after it was mapped go by
  # and stayed open (every run of an unloaded 4-core machine; a second later
  # the click closes it): the user's next move comes after a look at it.
  sleep 1
}

action_menu() {
  local n how leave menu
  pick ${#MNEMONICS[@]}; n=$PICK
  pick 2; how=$([ "$PICK" = 0 ] && echo key || echo click)
  pick 2; leave=$([ "$PICK" = 0 ] && echo Escape || echo click)
  ACTION="${MENU_LABELS[n]} menu opened by $how, left by $leave"
  echo "step $STEP (${SECONDS} s): $ACTION"
  open_menu "$n" "$how"
  menu=$QV_NEW_WINDOW
  if [ "$leave" = Escape ]; then
    qv_keys Escape
  else
    free_view_point "$(qv_client_rect "$menu")"
    xdotool mousemove $POINT click 1
  fi
  qv_wait_window_gone "$menu" 10 || fail "the menu stayed open"
  check
}

# Shows or hides a window as the user asks; the model follows.
toggled() {
  local name=$1
  if [ "${OPEN[$name]:-}" = 1 ]; then
    OPEN[$name]=0
  else
    OPEN[$name]=1
    expect_back "$name"
  fi
}

pick_window() {
  local names=("Log Window" Groups History)
  pick 3
  WINDOW_NAME=${names[PICK]}
}

action_key() {
  local active
  pick_window
  ACTION="${KEY[$WINDOW_NAME]} (\"$WINDOW_NAME\", $([ "${OPEN[$WINDOW_NAME]:-}" = 1 ] && echo shown || echo hidden))"
  echo "step $STEP (${SECONDS} s): $ACTION"
  main_active
  qv_keys "${KEY[$WINDOW_NAME]}"
  toggled "$WINDOW_NAME"
  check
  if [ "$QV_WM" != none ]; then
    active=$(active_window)
    [ "$active" = "$MAIN" ] ||
      fail "${KEY[$WINDOW_NAME]} left \"$(xdotool getwindowname "${active:-0}" 2>/dev/null)\" active, not the main window"
  fi
}

action_item() {
  local how ups
  pick_window
  pick 2; how=$([ "$PICK" = 0 ] && echo key || echo click)
  ACTION="View > ${ITEM[$WINDOW_NAME]} (menu opened by $how)"
  echo "step $STEP (${SECONDS} s): $ACTION"
  open_menu 4 "$how"
  ups=()
  for ((i = 0; i < UPS[$WINDOW_NAME]; ++i)); do ups+=(Up); done
  # A menu opened by a click has no item selected, where End selects none:
  # Down selects one either way.
  qv_keys Down End "${ups[@]}" Return
  qv_wait_window_gone "$QV_NEW_WINDOW" 10 || fail "the View menu stayed open"
  toggled "$WINDOW_NAME"
  check
}

action_click() {
  ACTION="click in the view"
  echo "step $STEP (${SECONDS} s): $ACTION"
  click_view
  check
}

# A point of a window's title bar, at `frac` per cent of its width: POINT,
# "x y".
title_point() {
  local name=$1 frac=$2 frame client x y w h cx cy cw ch
  IFS='|' read -r frame client _ <<<"${SEEN[$name]:-}"
  read -r x y w h <<<"$frame"
  read -r cx cy cw _ <<<"$client"
  POINT="$((cx + cw * frac / 100)) $(((y + cy) / 2))"
}

# title_point_clear <name> <percent>: title_point, and whether the point
# lies clear of every other window's frame by a margin: a manager's
# invisible resize borders (kwin's) reach a few pixels past a frame, and a
# press there takes the other window's border, not this title bar.
title_point_clear() {
  local name=$1 other px py other_x other_y other_w other_h clear=$((12 * SCALE))
  title_point "$name" "$2"
  read -r px py <<<"$POINT"
  for other in "${!FRAME[@]}"; do
    [ "$other" != "$name" ] && [ -n "${FRAME[$other]}" ] || continue
    read -r other_x other_y other_w other_h <<<"${FRAME[$other]}"
    ((px >= other_x - clear && px < other_x + other_w + clear &&
      py >= other_y - clear && py < other_y + other_h + clear)) && return 1
  done
  return 0
}

action_drag() {
  local names=() name x y w h tx ty px py i frac far=$((40 * SCALE))
  for name in "${FLOATING[@]}"; do
    [ -n "${FRAME[$name]:-}" ] && [ -z "${NOT_DRAGGED[$name]:-}" ] && names+=("$name")
  done
  pick ${#names[@]}; name=${names[PICK]}
  read -r x y w h <<<"${FRAME[$name]:-}"
  # Somewhere over the 3D view, far enough to be a move.
  for ((i = 0; i < 20; ++i)); do
    tx=$VX ty=$VY
    ((VW > w)) && { pick $((VW - w)); tx=$((VX + PICK)); }
    ((VH > h)) && { pick $((VH - h)); ty=$((VY + PICK)); }
    ((tx > x + far || tx < x - far || ty > y + far || ty < y - far)) && break
  done
  # A press clear of every other window (title_point_clear).
  local tries near
  for ((tries = 0; tries < 20; ++tries)); do
    pick 40; frac=$((30 + PICK))
    near=0
    title_point_clear "$name" "$frac" || near=1
    read -r px py <<<"$POINT"
    ((near)) || break
  done
  if ((near)); then
    ACTION="click in the view (no free part of the title bar of \"$name\" to drag)"
    echo "step $STEP (${SECONDS} s): $ACTION"
    click_view
    check
    return
  fi
  ACTION="drag \"$name\" by its title bar at $px,$py from $x,$y to $tx,$ty"
  echo "step $STEP (${SECONDS} s): $ACTION"
  # As a hand moves: a pixel or two first (fluxbox starts the move from
  # the first motion, not from the press), then on in steps, resting at
  # the end.
  xdotool mousemove "$px" "$py" mousedown 1
  sleep 0.3
  xdotool mousemove_relative 1 1
  sleep 0.1
  for i in 1 2 3 4 5 6 7 8; do
    xdotool mousemove $((px + (tx - x) * i / 8)) $((py + (ty - y) * i / 8))
    sleep 0.05
  done
  sleep 0.3
  xdotool mouseup 1
  DRAGGED=$name DROP="$tx $ty"
  check
}

action_escape() {
  local names=() name px py
  for name in "Log Window" Groups History; do [ "${OPEN[$name]:-}" = 1 ] && names+=("$name"); done
  ((${#names[@]})) || { action_key; return; }
  pick ${#names[@]}; name=${names[PICK]}
  ACTION="Escape in \"$name\""
  echo "step $STEP (${SECONDS} s): $ACTION"
  if [ "$QV_WM" = none ]; then
    timeout 5 xdotool windowfocus --sync "${ON_SCREEN[$name]:-}" 2>/dev/null
  else
    # A click on its title bar where no other window lies over it (a window
    # dropped over the middle of it, say); where none is free, as a user
    # would take it from the task bar, the manager's activation.
    local frac free=0
    for frac in 50 40 60 30 70 20 80 10 90; do
      title_point_clear "$name" "$frac" && { free=1; break; }
    done
    _qv_window_is_active() { [ "$(active_window)" = "${ON_SCREEN[$name]:-}" ]; }
    if ((free)); then
      read -r px py <<<"$POINT"
      xdotool mousemove "$px" "$py" click 1
      qv_until 5 _qv_window_is_active || fail "a click on the title bar of \"$name\" at $px,$py left it inactive"
    else
      timeout 5 xdotool windowactivate --sync "${ON_SCREEN[$name]:-}" 2>/dev/null
      qv_until 5 _qv_window_is_active || fail "the manager's activation left \"$name\" inactive"
    fi
  fi
  sleep 0.3
  qv_keys Escape
  OPEN[$name]=0
  check
}

action_restart() {
  local layout="$QV_DATA/Data/Skins/default/layout.cfg" version before name
  ACTION="Edit > Save Layout, then a restart"
  echo "step $STEP (${SECONDS} s): $ACTION"
  version=$(qv_file_version "$layout")
  open_menu 1 key
  # Preferences (the Options extension's) comes last, Reset Layout above it.
  qv_keys Down End Up Up Return
  qv_wait_window_gone "$QV_NEW_WINDOW" 10 || fail "the Edit menu stayed open"
  _qv_layout_saved() { [ "$(qv_file_version "$layout")" != "$version" ]; }
  qv_until 10 _qv_layout_saved || fail "Save Layout did not write $layout"
  # Where the windows are to come back: the palette and Tool Options at
  # once, where they do not cover each other; Groups and History when next
  # opened.
  declare -A saved=()
  for name in "${FLOATING[@]}"; do saved[$name]=${PLACE[$name]:-}; done
  qv_stop 60 || fail "the program did not close within 60 s"
  qv_start_program "$program"
  OPEN=([QV]=1 [Tool Options]=1 [Log Window]=1 [Groups]=0 [History]=0)
  FRAME=() BY_USER=() BACK_AT=() PLACE=()
  started
  if [ -z "${NOT_CHECKED_YET[layout_restore]:-}" ]; then
    if [ -n "${saved[QV]}" ] && [ -n "${saved[Tool Options]}" ] &&
      ! qv_overlap "${saved[QV]}" "${saved[Tool Options]}"; then
      BACK_AT[QV]=${saved[QV]}
      BACK_AT[Tool Options]=${saved[Tool Options]}
    fi
    PLACE[Groups]=${saved[Groups]}
    PLACE[History]=${saved[History]}
  fi
  check
}

# ---- the run ----
qv_start_program_framed "$program"
OPEN=([QV]=1 [Tool Options]=1 [Log Window]=1 [Groups]=0 [History]=0)
started
# Save Layout and the restart once a run, at a step from the 5th to the
# 10th (whatever QV_STEPS, so that a run cut short replays the same steps).
pick 6; RESTART_STEP=$((5 + PICK))
echo "seed $SEED, $STEPS steps, the restart at step $RESTART_STEP"
check
for ((STEP = 1; STEP <= STEPS; ++STEP)); do
  pick 100
  if ((STEP == RESTART_STEP)); then
    action_restart
  elif ((PICK < 25)); then
    if [ -n "${NOT_CHECKED_YET[menus_$QV_WM]:-}" ]; then action_click; else action_menu; fi
  elif ((PICK < 45)); then
    action_key
  elif ((PICK < 55)); then
    if [ -n "${NOT_CHECKED_YET[menus_$QV_WM]:-}" ]; then action_key; else action_item; fi
  elif ((PICK < 70)); then
    action_click
  elif ((PICK < 87)); then
    if [ "$QV_WM" = none ]; then action_click; else action_drag; fi
  else
    action_escape
  fi
done
STEP=$STEPS
ACTION="the end"
qv_screenshot root "$out/end_$QV_WM.png" || fail "screenshot failed"
qv_stop 60 || fail "the program did not close within 60 s"
[ "$QV_STATUS" -eq 0 ] || fail "exit status $QV_STATUS"
echo "PASS: seed $SEED, $STEPS steps under $QV_WM"

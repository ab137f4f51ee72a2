#!/bin/bash
# The windows as the user keeps them, under the window manager QV_WM (CTest
# runs it under each of the matrix, and none, in an X server of its own at a
# laptop size). The main window is mapped in place (as the X server tells
# its maps and moves: its frame never moves after its map) with its client
# area within the screen. Menus and the window keys leave every window as
# it was:
# - right after start-up, before any click: a menu opened with its key
#   (Alt+V, Alt+F) and left with Escape, and one opened with a click on its
#   label and left with a click in the view or Escape;
# - F4, F6 and F7 show and hide the log, Groups and History, and the main
#   window stays the active one (the window a key shows does not take the
#   keyboard): the next Escape reaches the view and closes nothing;
# - then a seeded random sequence of the same (menus opened by key or
#   pointer and left by Escape or a click in the view, the window keys,
#   clicks in the view, Escape in the view).
# After every step the windows the program holds shown (its own state
# report: each top-level window's shown state and the View menu's ticks)
# are the windows the screen shows (mapped: a manager unmaps what it hides), the
# ones the test expects from the steps so far, the palette and "Tool
# Options" among them, and the main window is the active one (without a
# manager, the one with the X focus). QV_MENUS_SEED and QV_MENUS_STEPS
# replay another sequence.
# Then the log, Groups and History, asked to take a size of 1 x 1 pixel (as
# a drag of a border does, the request the manager weighs against the least
# size the window gives, WM_NORMAL_HINTS), stay at least 120 x 60, as the
# program says (without a manager the program itself keeps the size).
# Screenshots in OUT.
#
# usage: wm_keep_windows_test.sh PROGRAM OUT
set -u
. "$(dirname "$0")/qv_display_lib.sh"

program=$1 out=$2
mkdir -p "$out"
qv_init xwininfo xev stdbuf $(qv_wm_tools)
# Every window mapped, moved or resized on the screen from the start on,
# as the X server tells it (a map between two readings is seen too).
stdbuf -oL xev -root -event substructure >"$QV_SCRATCH/root_events.txt" 2>&1 &
qv_at_exit qv_end_process $! 2
qv_start_program_framed "$program"
qv_wait_log '^Active tool ' 60 || qv_fail "no tool active after start-up"
echo "under $QV_WM at $QV_SCREEN: main $(qv_frame_rect "$MAIN")"

# The main window is mapped in place: its outermost window stands where it
# was first mapped from then on (kwin mapped it with its title bar above the
# screen, then maximised it), and its client area is within the screen. Its
# corner may shift by the width of the manager's invisible resize borders
# as it maximises the window in place (mutter: 10 pixels at the side, 8 at
# the top), with the window itself where it was.
BORDER_SHIFT=16
outermost=$(qv_outermost_of "$MAIN") || qv_fail "the main window's frame was not found"
places=$(awk -v RS= -v id="$(printf '0x%x' "$outermost")" -v tolerance="$BORDER_SHIFT" '
  function off(a, b) { return a > b ? a - b : b - a }
  {
    # The window an event is about is named last, after the root that
    # reports it.
    n = split($0, w, /window /)
    win = w[n]
    sub(/[, ].*/, "", win)
    if (win != id) next
  }
  $1 == "CreateNotify" || $1 == "ConfigureNotify" {
    match($0, /\(-?[0-9]+,-?[0-9]+\)/); at = substr($0, RSTART + 1, RLENGTH - 2)
    split(at, xy, ",")
    if (mapped && at != place) {
      jump = off(xy[1], first[1]) > tolerance || off(xy[2], first[2]) > tolerance
      print (jump ? "moved " : "shifted ") place " -> " at
    }
    place = at
  }
  $1 == "MapNotify" && !mapped { mapped = 1; split(place, first, ","); print "mapped " place }
  END { if (mapped && place != first[1] "," first[2]) print "moved to stand at " place }
' "$QV_SCRATCH/root_events.txt")
echo "main window's outermost window $(printf '0x%x' "$outermost"): $(tr '\n' ';' <<<"$places")"
grep -q '^mapped' <<<"$places" || qv_fail "the main window's map was not seen"
# Known: fluxbox maps the main window where its own placement puts new
# windows and maximises it after the map, whatever the program asked for;
# that move is reported, not failed, until it is mended.
if [ "$QV_WM" = fluxbox ] && grep -q '^moved' <<<"$places"; then
  echo "KNOWN under fluxbox: the main window moved after its map: $(grep '^moved' <<<"$places" | tr '\n' ';')"
else
  ! grep -q '^moved' <<<"$places" || qv_fail "the main window moved after its map: $(grep '^moved' <<<"$places" | tr '\n' ';')"
fi
read -r cx cy cw ch < <(qv_client_rect "$MAIN")
IFS=x read -r screen_w screen_h <<<"$QV_SCREEN"
((cx >= 0 && cy >= 0 && cx + cw <= screen_w && cy + ch <= screen_h)) ||
  qv_fail "the main window's client area ($cx,$cy ${cw}x$ch) is not within the screen"

# The floating windows: title, View menu item ("" for none) and key.
TITLES=(QV "Tool Options" "Log Window" Groups History)
ITEMS=("" "" "Log Window" "Group Manager" History)
declare -A KEY_OF=([F4]="Log Window" [F6]=Groups [F7]=History)
# What the steps so far leave open: the log at start, the palette and Tool
# Options always.
declare -A EXPECTED=([QV]=1 ["Tool Options"]=1 ["Log Window"]=1 [Groups]=0 [History]=0)
STEP=0
ACTION="start-up"

# The program's X window of each title, looked up once it exists (Groups
# and History have none before their first showing).
declare -A WID=()
find_window() {
  [ -n "${WID[$1]:-}" ] ||
    WID[$1]=$(xdotool search --all --pid "$QV_PID" --name "^$1\$" 2>/dev/null | head -n 1)
}
window_id() {
  find_window "$1"
  echo "${WID[$1]}"
}
# Whether the window with this exact title is on the screen (a manager
# unmaps a window it hides).
on_screen() {
  find_window "$1"
  [ -n "${WID[$1]}" ] && xwininfo -id "${WID[$1]}" 2>/dev/null | grep -q 'Map State: IsViewable'
}
# The window that has the keyboard: the active window, or without a
# manager the top-level window holding the X focus.
active_window() { qv_active_window; }
# Whether the program, the screen and the expectation agree, and the main
# window is active; MISMATCH says where they do not. Few processes: the
# checks run after every step, beside other tests on a busy machine.
MISMATCH=""
windows_agree() {
  local report held visible i title id shown tick on active
  MISMATCH=""
  report=$(qv_state) || { MISMATCH="no state report"; return 1; }
  # "title<TAB>shown<TAB>tick" a line, in the order of TITLES.
  held=$(awk -F'\t' -v titles="$(printf '%s\t' "${TITLES[@]}")" -v items="$(printf '%s\t' "${ITEMS[@]}")" '
    BEGIN { n = split(titles, t, "\t") - 1; split(items, it, "\t") }
    $1 == "window" { shown[$2] = $3 }
    $1 == "tick" && $2 == "View" { tick[$3] = $4 }
    END { for (k = 1; k <= n; ++k) print t[k] "\t" shown[t[k]] "\t" (it[k] == "" ? "-" : tick[it[k]]) }' <<<"$report")
  for title in "${TITLES[@]}"; do find_window "$title"; done
  visible=" $(xdotool search --all --onlyvisible --pid "$QV_PID" --name . 2>/dev/null | tr '\n' ' ') "
  i=0
  while IFS=$'\t' read -r title shown tick; do
    id=${WID[$title]:-}
    on=0
    [ -n "$id" ] && [[ $visible == *" $id "* ]] && on=1
    [ "$shown" = "${EXPECTED[$title]}" ] || MISMATCH+=" \"$title\" held shown=$shown, expected ${EXPECTED[$title]};"
    [ "$on" = "${EXPECTED[$title]}" ] || MISMATCH+=" \"$title\" on the screen=$on, expected ${EXPECTED[$title]};"
    [ "$tick" = - ] || [ "$tick" = "${EXPECTED[$title]}" ] || MISMATCH+=" View > ${ITEMS[i]} ticked=$tick;"
    i=$((i + 1))
  done <<<"$held"
  active=$(active_window)
  [ "$active" = "$MAIN" ] ||
    MISMATCH+=" the active window is $(printf '0x%x' "${active:-0}") \"$(xdotool getwindowname "${active:-0}" 2>/dev/null)\", not the main window;"
  [ -z "$MISMATCH" ]
}
# After each step: the windows agree within 5 s, or the test fails naming
# the step.
check() {
  qv_running || qv_fail "the program ended at step $STEP ($ACTION)"
  if ! qv_until 5 windows_agree; then
    qv_screenshot root "$out/failed_$QV_WM.png"
    qv_fail "after step $STEP ($ACTION):$MISMATCH"
  fi
  echo "step $STEP: $ACTION: ok"
}
step() {
  local started=${EPOCHREALTIME/./} checked
  STEP=$((STEP + 1))
  ACTION=$*
  "$@"
  checked=${EPOCHREALTIME/./}
  check
  echo "  ($(((checked - started) / 1000)) ms, checked in $(((${EPOCHREALTIME/./} - checked) / 1000)) ms)"
}

# The 3D view and a random point of its middle that no floating window
# covers (the skin buttons stand along its edges), "x y".
read -r VX VY VW VH < <(qv_view_rect "$MAIN")
free_view_point() {
  local tries px py title rects="" x y w h covered
  for title in "${TITLES[@]}"; do
    on_screen "$title" && rects+="$(qv_frame_rect "$(window_id "$title")")"$'\n'
  done
  for ((tries = 0; tries < 200; ++tries)); do
    px=$((VX + VW / 4 + RANDOM % (VW / 2))) py=$((VY + VH / 4 + RANDOM % (VH / 2)))
    covered=0
    while read -r x y w h; do
      [ -n "$h" ] || continue
      ((px >= x - 8 && px < x + w + 8 && py >= y - 8 && py < y + h + 8)) && covered=1
    done <<<"$rects"
    ((covered)) || { echo "$px $py"; return 0; }
  done
  return 1
}
# A click in the view, taken in by the tool.
view_click() {
  local point mark
  point=$(free_view_point) || qv_fail "no free point in the view at step $STEP"
  mark=$(qv_log_size)
  xdotool mousemove $point click 1
  qv_wait_new_log "$mark" ': lmouseup$' 10 || qv_fail "the view took no click at step $STEP ($point)"
}
# A menu opened (`how`: a key such as alt+v, or "label N", a click on the
# N-th label of the menu bar) and left (`end`: Escape or a click in the
# view).
MENU_LABELS=""
menu() {
  local how=$1 end=$2 before menu from to
  before=$(qv_visible_windows)
  if [ "${how%% *}" = label ]; then
    read -r from to < <(sed -n "${how#label }p" <<<"$MENU_LABELS")
    xdotool mousemove $(((from + to) / 2)) $(((QV_MENU_TOP + QV_MENU_FOOT) / 2)) click 1
  else
    xdotool key --clearmodifiers "$how"
  fi
  qv_wait_new_window "$before" 10 || qv_fail "$how opened no menu at step $STEP"
  menu=$QV_NEW_WINDOW
  if [ "$end" = Escape ]; then
    qv_keys Escape
  else
    local point
    point=$(free_view_point) || qv_fail "no free point in the view at step $STEP"
    xdotool mousemove $point click 1
  fi
  qv_wait_window_gone "$menu" 10 || qv_fail "the menu opened by $how stayed open after the $end at step $STEP"
}
# A window key: the window it stands for opens or closes.
window_key() {
  local title=${KEY_OF[$1]}
  qv_keys "$1"
  EXPECTED[$title]=$((1 - EXPECTED[$title]))
}
escape_in_view() { qv_keys Escape; }

# The menu bar's labels, read while nothing covers it.
qv_screenshot root "$out/start_$QV_WM.png" || qv_fail "screenshot failed"
qv_read_menu_bar "$MAIN" "$out/start_$QV_WM.png" || qv_fail "no menu bar on the main window"
MENU_LABELS=$QV_MENU_LABELS
LABEL_COUNT=$(wc -l <<<"$MENU_LABELS")
check

# ---- named steps, before any click ----
step menu alt+v Escape
step menu alt+f Escape
step window_key F4
step window_key F4
step escape_in_view
step window_key F7
step escape_in_view
step window_key F6
step escape_in_view
step menu alt+v Escape
qv_screenshot root "$out/keys_$QV_WM.png" || qv_fail "screenshot failed"
step menu "label 1" view
step menu "label $((LABEL_COUNT > 4 ? 5 : LABEL_COUNT))" Escape
step view_click

# ---- a seeded random sequence ----
# Drawn in full before it runs, so that the points clicked (which depend on
# where the manager put the windows) leave the sequence the same under every
# manager.
seed=${QV_MENUS_SEED:-6151}
steps=${QV_MENUS_STEPS:-16}
RANDOM=$seed
MNEMONICS=(alt+f alt+e alt+s alt+m alt+v alt+t alt+h)
ENDS=(Escape view)
KEYS=(F4 F6 F7)
PLAN=()
for ((n = 0; n < steps; ++n)); do
  case $((RANDOM % 6)) in
    0) PLAN+=("menu|${MNEMONICS[RANDOM % ${#MNEMONICS[@]}]}|${ENDS[RANDOM % 2]}") ;;
    1) PLAN+=("menu|label $((1 + RANDOM % LABEL_COUNT))|${ENDS[RANDOM % 2]}") ;;
    2 | 3) PLAN+=("window_key|${KEYS[RANDOM % 3]}") ;;
    4) PLAN+=(view_click) ;;
    5) PLAN+=(escape_in_view) ;;
  esac
done
echo "random sequence: seed $seed, $steps steps"
for entry in "${PLAN[@]}"; do
  IFS='|' read -r -a words <<<"$entry"
  step "${words[@]}"
done
qv_screenshot root "$out/random_$QV_WM.png" || qv_fail "screenshot failed"

# ---- the least size of the windows the user resizes ----
LEAST_W=120 LEAST_H=60
# The least client size the window gives the manager, "w h".
least_size() {
  xprop -id "$1" WM_NORMAL_HINTS 2>/dev/null |
    sed -n 's/.*minimum size: *\([0-9]*\) by \([0-9]*\).*/\1 \2/p'
}
SIZE=""
size_settled() {
  local now
  now=$(qv_client_rect "$1" | cut -d' ' -f3-)
  [ "$now" = "$SIZE" ] && return 0
  SIZE=$now
  sleep 0.4
  return 1
}
for key in F4 F6 F7; do
  title=${KEY_OF[$key]}
  ((EXPECTED[$title])) || step window_key "$key"
  id=$(window_id "$title")
  read -r min_w min_h < <(least_size "$id")
  ((${min_w:-0} >= LEAST_W && ${min_h:-0} >= LEAST_H)) ||
    qv_fail "\"$title\" may be made ${min_w:-any} x ${min_h:-any} pixels small"
  xdotool windowsize "$id" 1 1
  SIZE=""
  qv_until 10 size_settled "$id" || qv_fail "\"$title\" did not settle after the request of 1 x 1 ($SIZE)"
  read -r w h <<<"$SIZE"
  ((w >= min_w && h >= min_h)) || qv_fail "\"$title\" was made $w x $h, its least size being $min_w x $min_h"
  STEP=$((STEP + 1)) ACTION="\"$title\" asked to be 1 x 1"
  check
  echo "\"$title\": at least $min_w x $min_h, $w x $h when asked for 1 x 1"
done
qv_screenshot root "$out/end_$QV_WM.png" || qv_fail "screenshot failed"

qv_stop 60 || qv_fail "the program did not close within 60 s"
[ "$QV_STATUS" -eq 0 ] || qv_fail "exit status $QV_STATUS"
echo "PASS: $QV_WM, $STEP steps"

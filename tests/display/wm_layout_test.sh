#!/bin/bash
# Layouts that come back as they were left, under the window manager QV_WM
# (CTest runs it under each of the matrix, and none, in an X server of its
# own at a laptop size; by hand also under fluxbox). Groups (F6) and History
# (F7) are opened, then, in
# rounds: the tool palette "QV", "Tool Options", Groups and History are
# moved, and Groups and History resized, by the manager's own move
# (_NET_MOVERESIZE_WINDOW through wmctrl; without a manager the windows
# themselves, through xdotool) to places and sizes drawn at random from a
# fixed seed, within the work area below the menu bar and above the status
# bar; "Save Layout" (the Edit menu) writes the layout file; the program is
# ended and started again, and Groups and History opened again. Each
# window's frame (its client area with the frame the manager reports,
# qv_frame_rect) must then stand exactly where it was left, Groups and
# History at the same size, the palette and Tool Options at the size they
# had at the first start, and the layout file must hold those frames. Every other round moves
# nothing, so a layout saved and read back unchanged is seen to stay the
# same however often the round is repeated. After every step the program's
# own report of its windows (qv_state) must agree with X about each one's
# client area. The layout file keeps no line for the log and no open or
# closed state. Screenshots in OUT.
#
# usage: wm_layout_test.sh PROGRAM OUT
set -u
. "$(dirname "$0")/qv_display_lib.sh"

program=$1 out=$2
mkdir -p "$out"
tools=(xwininfo $(qv_wm_tools))
[ "$QV_WM" = none ] || tools+=(wmctrl)
qv_init "${tools[@]}"
qv_start_program_framed "$program"
tag=${QV_WM}_$QV_SCREEN
read -r ax ay aw ah <<<"$QV_AREA"
layout="$QV_DATA/Data/Skins/default/layout.cfg"
qv_require_file "$layout" "layout file"

WINDOWS=(QV "Tool Options" Groups History)
# The windows' frames once they have stopped moving: FRAMES[name].
declare -A FRAMES
read_frames() {
  qv_frames_settled "${WINDOWS[@]}" || return 1
  local i=0 line
  while IFS= read -r line; do
    FRAMES[${WINDOWS[i]}]=$line
    i=$((i + 1))
  done <<<"$QV_FRAMES"
}
frames_text() {
  local name
  for name in "${WINDOWS[@]}"; do printf '%s %s | ' "$name" "${FRAMES[$name]:-?}"; done
}

# The program's report of each window's client area agrees with X's.
PROBLEM=""
report_agrees() {
  local report name id x y w h rx ry rw rh
  report=$(qv_state) || { PROBLEM="no state report"; return 1; }
  for name in "${WINDOWS[@]}"; do
    id=$(qv_window_named "$name")
    read -r x y w h < <(qv_client_rect "$id")
    read -r rx ry rw rh < <(awk -F'\t' -v n="$name" '$1 == "window" && $2 == n && $3 == 1 {
      print $4, $5, $6, $7; exit }' <<<"$report")
    [ "$rx $ry $rw $rh" = "$x $y $w $h" ] ||
      { PROBLEM="$name: the program reports its client area at ${rx:-?} ${ry:-?} ${rw:-?} ${rh:-?}, X at $x $y $w $h"; return 1; }
  done
}
check_report() {
  qv_until 5 report_agrees || qv_fail "$1: $PROBLEM"
}

# Opens Groups and History, as a start shows neither.
open_groups_history() {
  qv_focus_at "$MAIN" $((ax + aw / 2)) $((ay + ah / 2))
  qv_keys F6
  qv_wait_window '^Groups$' 10 || qv_fail "F6 opened no Groups window"
  qv_keys F7
  qv_wait_window '^History$' 10 || qv_fail "F7 opened no History window"
  QV_FRAMES=""
  qv_until 15 read_frames || qv_fail "the windows keep moving: $QV_FRAMES"
}

# Where the places are drawn: below the menu bar (its foot read from a
# picture, before Groups and History may cover its left end) and above the
# status bar (its top from the program's report).
qv_screenshot root "$QV_SCRATCH/start.png" || qv_fail "screenshot failed"
qv_read_menu_bar "$MAIN" "$QV_SCRATCH/start.png" || qv_fail "no menu bar in the main window"
open_groups_history
status_top=$(qv_state | awk -F'\t' '$1 == "status" { print $4; exit }')
[ -n "$status_top" ] || qv_fail "the program reported no status bar"
top=$QV_MENU_FOOT
foot=$((status_top < ay + ah ? status_top : ay + ah))
echo "$QV_WM $QV_SCREEN: work area $QV_AREA, menu bar foot $top, status bar top $status_top"
check_report "at the start"
# The palette and Tool Options keep the sizes their contents give them: the
# layout file holds their places alone (and fluxbox, moving one, may make
# it taller).
declare -A NATURAL
for name in QV "Tool Options"; do
  read -r _ _ w h <<<"${FRAMES[$name]}"
  NATURAL[$name]="$w $h"
done

# A frame's extents "left right top bottom" (none without a manager).
extents() {
  local ext
  ext=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= *//p' | tr -d ' ')
  [ -n "$ext" ] && tr , ' ' <<<"$ext" || echo "0 0 0 0"
}
# Moves the window's frame to (x, y) and, given a size, makes its frame
# w x h, as the manager's own move and resize do.
move_frame() {
  local name=$1 x=$2 y=$3 w=${4:-} h=${5:-} id left right top bottom cw=-1 ch=-1
  id=$(qv_window_named "$name")
  read -r left right top bottom < <(extents "$id")
  if [ -n "$w" ]; then
    cw=$((w - left - right))
    ch=$((h - top - bottom))
  fi
  if [ "$QV_WM" = none ]; then
    xdotool windowmove "$id" "$x" "$y"
    [ -n "$w" ] && xdotool windowsize "$id" "$cw" "$ch"
  else
    timeout 5 wmctrl -i -r "$id" -e "0,$x,$y,$cw,$ch"
  fi
}
# Sets the variable to a number drawn from [from, to] (in this shell: a
# subshell would not draw the next number of the sequence).
draw() {
  local -n into=$1
  local from=$2 to=$3
  into=$((to > from ? from + RANDOM % (to - from + 1) : from))
}

# The places and sizes, drawn from a fixed seed: the same run after run.
RANDOM=20240611
declare -A LEFT
rounds=3
for ((round = 1; round <= rounds; ++round)); do
  if ((round % 2)); then
    # New places: Groups and History each a new size, all four anywhere
    # within the work area below the menu bar and above the status bar.
    for name in Groups History; do
      draw w 200 340
      draw h 240 $((foot - top < 420 ? foot - top : 420))
      draw x "$ax" $((ax + aw - w))
      draw y "$top" $((foot - h))
      move_frame "$name" "$x" "$y" "$w" "$h"
    done
    for name in QV "Tool Options"; do
      read -r _ _ w h <<<"${FRAMES[$name]}"
      draw x "$ax" $((ax + aw - w))
      draw y "$top" $((foot - h))
      move_frame "$name" "$x" "$y"
    done
    QV_FRAMES=""
    qv_until 15 read_frames || qv_fail "round $round: the windows keep moving: $QV_FRAMES"
  fi
  for name in "${WINDOWS[@]}"; do LEFT[$name]=${FRAMES[$name]}; done
  echo "round $round left: $(frames_text)"
  check_report "round $round, as left"
  qv_screenshot root "$out/left_${round}_$tag.png" || qv_fail "screenshot failed"

  # Save Layout: the Edit menu's third item from the end.
  version=$(qv_file_version "$layout")
  mark=$(qv_log_size)
  qv_focus_at "$MAIN" $((ax + aw / 2)) $((ay + ah / 2))
  qv_menu_bar alt+e Up Up Up Return || qv_fail "round $round: the Edit menu failed"
  qv_wait_new_log "$mark" '^save_layout$' 10 || qv_fail "round $round: the Edit menu did not run \"save_layout\""
  qv_until 10 eval '[ "$(qv_file_version "$layout")" != "$version" ]' ||
    qv_fail "round $round: save_layout did not write $layout"
  # The frames, as they were left; nothing of the log, nothing of which
  # window is open.
  for pair in "GROUPS:Groups" "HISTORY:History" "TOOLS:QV" "TOOLOPTIONS:Tool Options"; do
    keyword=${pair%%:*} name=${pair#*:}
    read -r x y w h <<<"${LEFT[$name]}"
    want="$keyword $x $y"
    [ "$keyword" = GROUPS ] || [ "$keyword" = HISTORY ] && want+=" $w $h"
    got=$(grep "^$keyword " "$layout" | sed 's/ *$//')
    [ "$got" = "$want" ] || qv_fail "round $round: the layout file holds \"$got\" for $name, left at ${LEFT[$name]}"
  done
  others=$(grep -v -E '^(VIEWPORT|APPBACKGROUND|GROUPS|HISTORY|TOOLS|TOOLOPTIONS) |^<(CHECK)?BUTTON ' "$layout")
  [ -z "$others" ] || qv_fail "round $round: the layout file holds more: $others"
  qv_stop 60 || qv_fail "round $round: the program did not close within 60 s"

  qv_start_program "$program"
  MAIN=$QV_WINDOW
  open_groups_history
  qv_screenshot root "$out/back_${round}_$tag.png" || qv_fail "screenshot failed"
  echo "round $round back: $(frames_text)"
  for name in "${WINDOWS[@]}"; do
    want=${LEFT[$name]}
    if [ -n "${NATURAL[$name]:-}" ]; then
      read -r x y _ <<<"$want"
      want="$x $y ${NATURAL[$name]}"
    fi
    [ "${FRAMES[$name]}" = "$want" ] ||
      qv_fail "round $round: $name came back at ${FRAMES[$name]}, left at ${LEFT[$name]}, wanted at $want (all: $(frames_text))"
  done
  check_report "round $round, after the restart"
done
qv_stop 60 || qv_fail "the program did not close within 60 s"
[ "$QV_STATUS" -eq 0 ] || qv_fail "exit status $QV_STATUS"
echo "PASS"

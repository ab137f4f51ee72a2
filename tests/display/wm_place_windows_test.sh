#!/bin/bash
# The windows the program places hide nothing of each other, of the status
# bar or of the skin buttons on a laptop screen, under a window manager
# (openbox) in an X server of its own (CTest runs this at 1024 x 768 and
# 1366 x 768). At the start the tool palette "QV", "Tool Options" and the
# log; then Groups (F6) and Generate Maps (the Bake menu) opened one after
# the other: each window's frame (with the manager's title bar and borders,
# _NET_FRAME_EXTENTS) stands within the work area below the menu bar, above
# the status bar, clear of every skin button the layout file shows and of
# the frames of the others. The palette and "Tool Options" keep the places
# the layout gives them. Groups dragged by its title bar over Generate Maps,
# closed and opened again, stays where the user put it. Screenshots in OUT.
#
# usage: wm_place_windows_test.sh PROGRAM OUT
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/qv_display_lib.sh"

program=$1
out=$2
mkdir -p "$out"
qv_init openbox xwininfo identify
skin="$here/../../Data/Skins/default"
qv_require_file "$skin/layout.cfg" "shipped layout"
read -r _ tools_x tools_y < <(grep '^TOOLS ' "$skin/layout.cfg")
read -r _ options_x options_y < <(grep '^TOOLOPTIONS ' "$skin/layout.cfg")
read -r _ _ _ _ margin_bottom < <(grep '^VIEWPORT ' "$skin/layout.cfg")
qv_start_program_framed "$program"
tag=$QV_SCREEN
read -r ax ay aw ah <<<"$QV_AREA"

# The frames of the open windows once they have stopped moving (the
# manager frames them, the program places them again around the main
# window's frame): FRAMES, one "x y w h" a line in the order of OPEN.
FRAMES=""
settled() { qv_frames_settled "${OPEN[@]}" && FRAMES=$QV_FRAMES; }
OPEN=(QV "Tool Options" "Log Window")
qv_until 15 settled || qv_fail "the floating windows are missing or still moving: $QV_FRAMES"

# ---- what the windows keep clear of ----
qv_screenshot root "$QV_SCRATCH/start.png" || qv_fail "screenshot failed"
qv_read_menu_bar "$MAIN" "$QV_SCRATCH/start.png" || qv_fail "no menu bar in the main window"
read -r cx cw < <(xwininfo -id "$MAIN" |
  awk '/Absolute upper-left X/ {x = $4} /^ *Width:/ {w = $2} END {print x, w}')
read -r vx vy vw vh < <(qv_view_rect "$MAIN")
[ -n "${vh:-}" ] || qv_fail "no 3D view inside the main window"
# The status bar begins where the client panel ends, the view's bottom
# margin below the view.
status_top=$((vy + vh + margin_bottom))
CLEAR=("$ax $status_top $aw $((ay + ah - status_top))")
# The skin buttons the layout shows, anchored to the panel's sides and top,
# as far as the panel shows them.
while read -r name bx by bw bh; do
  ((bh > 0)) || qv_fail "no image for the skin button $name"
  ((by < status_top)) || continue
  ((by + bh > status_top)) && bh=$((status_top - by))
  CLEAR+=("$bx $by $bw $bh")
done < <(qv_skin_buttons "$skin/layout.cfg" "$cx" "$QV_MENU_FOOT" "$cw")
((${#CLEAR[@]} > 40)) || qv_fail "only ${#CLEAR[@]} skin buttons and status bar read from the layout"
echo "menu bar foot $QV_MENU_FOOT, status bar from $status_top, ${#CLEAR[@]} rectangles to keep clear; work area $QV_AREA"

# Every open window's frame within the work area below the menu bar, clear
# of the status bar, the buttons and the other frames.
check_apart() {
  local when=$1 i j rect r
  local -a rects
  mapfile -t rects <<<"$FRAMES"
  for ((i = 0; i < ${#OPEN[@]}; ++i)); do
    rect=${rects[i]}
    qv_below_menu_bar_within "$rect" "$QV_AREA" ||
      qv_fail "$when: \"${OPEN[i]}\" (frame $rect) is not below the menu bar (foot $QV_MENU_FOOT) within the work area"
    for r in "${CLEAR[@]}"; do
      qv_overlap "$rect" "$r" && qv_fail "$when: \"${OPEN[i]}\" (frame $rect) covers the status bar or a skin button ($r)"
    done
    for ((j = 0; j < i; ++j)); do
      qv_overlap "$rect" "${rects[j]}" &&
        qv_fail "$when: \"${OPEN[i]}\" (frame $rect) covers \"${OPEN[j]}\" (frame ${rects[j]})"
    done
  done
  echo "$when: $(paste -d: <(printf '%s\n' "${OPEN[@]}") <(echo "$FRAMES") | tr '\n' '|')"
}

# ---- at the start ----
check_apart "at the start"
read -r x y _ <<<"$(sed -n 1p <<<"$FRAMES")"
[ "$x $y" = "$tools_x $tools_y" ] || qv_fail "the palette ($x,$y) left the layout's place $tools_x,$tools_y"
read -r x y _ <<<"$(sed -n 2p <<<"$FRAMES")"
[ "$x $y" = "$options_x $options_y" ] || qv_fail "Tool Options ($x,$y) left the layout's place $options_x,$options_y"
qv_screenshot root "$out/start_$tag.png" || qv_fail "screenshot failed"

# ---- Groups, then Generate Maps ----
qv_focus_at "$MAIN" $((vx + vw - 100)) $((vy + vh / 2))
qv_keys F6
OPEN+=(Groups)
qv_until 15 settled || qv_fail "no Groups window, or it keeps moving: $QV_FRAMES"
check_apart "with Groups"
qv_bake_menu "$MAIN" Return
OPEN+=("Generate Maps")
qv_until 15 settled || qv_fail "no Generate Maps window, or it keeps moving: $QV_FRAMES"
check_apart "with Generate Maps"
qv_screenshot root "$out/opened_$tag.png" || qv_fail "screenshot failed"

# ---- the place a user drags a window to is the user's ----
read -r gx gy _ <<<"$(sed -n 4p <<<"$FRAMES")"
read -r mx my mw _ <<<"$(sed -n 5p <<<"$FRAMES")"
groups=$(qv_window_named Groups)
xdotool mousemove $((gx + 40)) $((gy + 8)) mousedown 1
for ((step = 1; step <= 10; ++step)); do
  xdotool mousemove $((gx + 40 + (mx + 20 - gx) * step / 10)) $((gy + 8 + (my + 60 - gy) * step / 10))
  sleep 0.1
done
xdotool mouseup 1
sleep 0.5
dragged=$(qv_frame_rect "$groups")
read -r dx dy _ <<<"$dragged"
((dx != gx || dy != gy)) || qv_fail "Groups did not follow the drag of its title bar (frame $dragged)"
qv_focus_at "$MAIN" $((vx + vw - 100)) $((vy + vh / 2))
qv_keys F6
qv_wait_window_gone "$groups" 10 || qv_fail "F6 left Groups open"
qv_keys F6
qv_wait_window '^Groups$' 10 || qv_fail "F6 did not open Groups again"
sleep 1
again=$(qv_frame_rect "$groups")
[ "$again" = "$dragged" ] || qv_fail "Groups, dragged to $dragged, opened again at $again"
echo "Groups dragged to $dragged and opened there again"

qv_stop 60 || qv_fail "the program did not close within 60 s"
[ "$QV_STATUS" -eq 0 ] || qv_fail "exit status $QV_STATUS"
echo "PASS"

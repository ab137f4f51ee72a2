#!/bin/bash
# The main window and the windows the program places at start, under the
# window manager QV_WM (openbox, metacity, icewm or none), in an X server of
# its own at a laptop size (CTest runs it under each manager):
# - the main window's frame (its client area with the title bar and borders
#   the manager reports, qv_frame_rect) stands within the work area (the
#   screen less the manager's panels, icewm's taskbar), the client area
#   alone where the manager maximised it (a maximised window's borders are
#   where the manager puts them), the window is not full screen
#   (_NET_WM_STATE) and, under a manager, it has a title bar, on the screen;
# - the start layout: the tool palette "QV", "Tool Options" and the log
#   stand side by side, none over another, each with its frame below the
#   menu bar, within the work area and clear of the status bar;
# - Groups (F6) and History (F7), opened after the start, stand below the
#   menu bar, within the work area, above the status bar, clear of every
#   skin button and of each other;
# - Generate Maps (the Bake menu's first entry) opens below the menu bar,
#   within the work area and clear of the status bar; closed (Escape) and
#   opened again it stands so again.
# The start layout's menu bar and status bar are read from a screenshot
# (the light rows above and below the dark panel around the view); the
# later checks take them from the 3D view's window and the layout's margins
# around it (the client panel's top is the menu bar's foot, its foot the
# status bar's top) and the skin buttons from the layout file, whatever
# font the bars are drawn in. Windows' places are read from X: each one's
# client area and the frame the manager reports (_NET_FRAME_EXTENTS).
# Screenshots in OUT.
#
# usage: wm_desktops_test.sh PROGRAM OUT
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/qv_display_lib.sh"

program=$1
out=$2
mkdir -p "$out"
qv_init xwininfo wmctrl identify $(qv_wm_tools)
skin="$here/../../Data/Skins/default"
qv_require_file "$skin/layout.cfg" "shipped layout"
read -r _ _ margin_top _ margin_bottom < <(grep '^VIEWPORT ' "$skin/layout.cfg")
qv_start_program_framed "$program"
tag=${QV_WM}_$QV_SCREEN
read -r ax ay aw ah <<<"$QV_AREA"

# ---- the main window ----
read -r fx fy fw fh < <(qv_frame_rect "$MAIN")
state=$(xprop -id "$MAIN" _NET_WM_STATE 2>/dev/null)
extents=$(qv_frame_extents "$MAIN" | tr ' ' ,)
echo "$QV_WM $QV_SCREEN: work area $QV_AREA; main window frame $fx,$fy ${fw}x$fh, extents ${extents:-none}; ${state}"
qv_screenshot root "$out/start_$tag.png" || qv_fail "screenshot failed"
grep -q _NET_WM_STATE_FULLSCREEN <<<"$state" && qv_fail "the main window is full screen: $state"
# A maximised window's borders are where its manager puts them (icewm's
# beyond the work area): its client area is what must be within it.
if grep -q _NET_WM_STATE_MAXIMIZED <<<"$state"; then
  read -r fx fy fw fh < <(qv_client_rect "$MAIN")
  what="client area"
else
  what="frame"
fi
((fx >= ax && fy >= ay && fx + fw <= ax + aw && fy + fh <= ay + ah)) ||
  qv_fail "the main window's $what ($fx,$fy ${fw}x$fh) is not within the work area ($QV_AREA)"
if [ "$QV_WM" != none ]; then
  title=$(cut -d, -f3 <<<"${extents:-0,0,0,0}")
  ((title > 0)) || qv_fail "the main window has no title bar (frame extents ${extents:-none})"
fi

# ---- the start layout ----
layout=(QV "Tool Options" "Log Window")
qv_until 15 qv_frames_settled "${layout[@]}" ||
  qv_fail "the floating windows are missing or still moving: $QV_FRAMES"
qv_screenshot root "$out/layout_$tag.png" || qv_fail "screenshot failed"

# ---- what the windows the program places keep clear of ----
# The client panel stands below the menu bar and above the status bar; the
# view inside it keeps the layout's margins.
read -r vx vy vw vh < <(qv_view_rect "$MAIN")
[ -n "${vh:-}" ] || qv_fail "no 3D view inside the main window"
read -r cx client_top cw client_height < <(qv_client_rect "$MAIN")
menu_foot=$((vy - margin_top))
status_top=$((vy + vh + margin_bottom))
((menu_foot > client_top)) || qv_fail "no menu bar above the client panel (its top $menu_foot, the client area's $client_top)"
((status_top < client_top + client_height)) ||
  qv_fail "no status bar below the client panel (its foot $status_top, the client area's $((client_top + client_height)))"
# The skin buttons: NAMES, and BX, BY, BW, BH their rectangles.
NAMES=() BX=() BY=() BW=() BH=()
while read -r name bx by bw bh; do
  ((bh > 0)) || qv_fail "no image for the skin button $name"
  ((by < status_top)) || continue
  ((by + bh > status_top)) && bh=$((status_top - by))
  NAMES+=("$name") BX+=("$bx") BY+=("$by") BW+=("$bw") BH+=("$bh")
done < <(qv_skin_buttons "$skin/layout.cfg" "$cx" "$menu_foot" "$cw")
((${#NAMES[@]} > 40)) || qv_fail "only ${#NAMES[@]} skin buttons read from the layout"
echo "client panel (menu bar foot to status bar top) $menu_foot to $status_top; ${#NAMES[@]} skin buttons"

# Whether the window `name`'s frame "x y w h" stands below the menu bar,
# within the work area, above the status bar and, with `buttons` given,
# clear of every skin button; PROBLEM says what is wrong where it does not.
PROBLEM=""
well_placed() {
  local name=$1 rect=$2 buttons=${3:-} x y w h i
  read -r x y w h <<<"$rect"
  PROBLEM=""
  ((y >= menu_foot)) || PROBLEM="$name ($rect) is over the menu bar (foot $menu_foot)"
  ((x >= ax && y >= ay && x + w <= ax + aw && y + h <= ay + ah)) ||
    PROBLEM="$name ($rect) is not within the work area ($QV_AREA)"
  ((y + h <= status_top)) || PROBLEM="$name ($rect) is over the status bar (top $status_top)"
  if [ -z "$PROBLEM" ] && [ -n "$buttons" ]; then
    for ((i = 0; i < ${#NAMES[@]}; ++i)); do
      if ((x < BX[i] + BW[i] && BX[i] < x + w && y < BY[i] + BH[i] && BY[i] < y + h)); then
        PROBLEM="$name ($rect) covers the skin button ${NAMES[i]} (${BX[i]} ${BY[i]} ${BW[i]} ${BH[i]})"
        break
      fi
    done
  fi
  [ -z "$PROBLEM" ]
}

mapfile -t frames <<<"$QV_FRAMES"
for ((i = 0; i < ${#layout[@]}; ++i)); do
  echo "${layout[i]}: ${frames[i]}"
  well_placed "${layout[i]}" "${frames[i]}" || qv_fail "$PROBLEM"
done
for ((i = 0; i < ${#layout[@]}; ++i)); do
  read -r x y w h <<<"${frames[i]}"
  for ((j = i + 1; j < ${#layout[@]}; ++j)); do
    read -r bx by bw bh <<<"${frames[j]}"
    ((x + w <= bx || bx + bw <= x || y + h <= by || by + bh <= y)) ||
      qv_fail "${layout[i]} (${frames[i]}) and ${layout[j]} (${frames[j]}) overlap"
  done
done

# The main window active, as after a click in an empty part of the view:
# the menu bar and the F keys take the active window's keys.
activate_main() {
  timeout 5 xdotool windowactivate --sync "$MAIN" 2>/dev/null
  qv_focus_at "$MAIN" $((vx + vw / 2)) $((vy + vh / 2))
  xdotool click 1
  sleep 0.3
}

# ---- Groups and History ----
activate_main
qv_keys F6
qv_wait_window '^Groups$' 10 || qv_fail "F6 opened no Groups window"
qv_keys F7
qv_wait_window '^History$' 10 || qv_fail "F7 opened no History window"
# Settled (the manager frames them, the program places them), and placed
# well, the one and the other apart.
groups_history_placed() {
  local groups history x y w h bx by bw bh
  qv_frames_settled Groups History || return 1
  groups=$(sed -n 1p <<<"$QV_FRAMES")
  history=$(sed -n 2p <<<"$QV_FRAMES")
  well_placed Groups "$groups" buttons && well_placed History "$history" buttons || return 1
  read -r x y w h <<<"$groups"
  read -r bx by bw bh <<<"$history"
  ((x + w <= bx || bx + bw <= x || y + h <= by || by + bh <= y)) ||
    { PROBLEM="History ($history) covers Groups ($groups)"; return 1; }
}
QV_FRAMES=""
qv_until 15 groups_history_placed || qv_fail "${PROBLEM:-Groups and History keep moving: $QV_FRAMES}"
sleep 1
QV_FRAMES=""
qv_until 5 groups_history_placed || qv_fail "${PROBLEM:-Groups and History keep moving: $QV_FRAMES}"
qv_screenshot root "$out/groups_history_$tag.png" || qv_fail "screenshot failed"
echo "Groups and History: $(tr '\n' '|' <<<"$QV_FRAMES")"
activate_main
qv_keys F6 F7
qv_wait_window_gone "$(qv_window_named History)" 10 || qv_fail "F7 left History open"

# ---- Generate Maps, opened, closed and opened again ----
maps_placed() {
  qv_frames_settled "Generate Maps" && well_placed "Generate Maps ($round)" "$QV_FRAMES"
}
for round in opened reopened; do
  activate_main
  qv_bake_menu "$MAIN" Return
  qv_wait_window '^Generate Maps$' 20 || qv_fail "no Generate Maps window ($round)"
  QV_FRAMES=""
  PROBLEM=""
  qv_until 10 maps_placed ||
    qv_fail "${PROBLEM:-Generate Maps keeps moving ($round): $QV_FRAMES}"
  echo "Generate Maps ($round): $QV_FRAMES"
  qv_screenshot root "$out/generate_maps_${round}_$tag.png" || qv_fail "screenshot failed"
  [ "$round" = reopened ] && break
  maps=$(qv_window_named "Generate Maps")
  qv_activate "$maps" || qv_fail "Generate Maps could not be made the active window"
  qv_keys Escape
  qv_wait_window_gone "$maps" 10 || qv_fail "Escape left Generate Maps open"
done

qv_stop 60 || qv_fail "the program did not close within 60 s"
[ "$QV_STATUS" -eq 0 ] || qv_fail "exit status $QV_STATUS"
echo "PASS"

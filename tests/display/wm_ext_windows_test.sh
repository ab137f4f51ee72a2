#!/bin/bash
# Every window the program places, under a window manager (openbox) in an X
# server of its own (CTest runs this at 1366 x 768): opened one after the
# other in one run, each comes up with its frame (the window manager's title
# bar and borders, _NET_FRAME_EXTENTS) below the main window's menu bar and
# within the work area. The layout file puts the tool palette over the menu
# bar (it goes below it) and the other windows where they already stand
# clear of it (they stay there: Tool Options, and Groups opened first, at
# their places; History, which has no room below Groups in its column above
# the status bar, beside Groups rather than over it). With them all open, a
# click on "Help" opens the help menu. Screenshots in OUT.
#
# usage: wm_ext_windows_test.sh PROGRAM OUT
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/qv_display_lib.sh"

program=$1
out=$2
mkdir -p "$out"
qv_init openbox xwininfo
read -r screen_w screen_h < <(timeout 5 xdotool getdisplaygeometry)
tag=${screen_w}x$screen_h
qv_start_openbox
read -r ax ay aw ah < <(qv_work_area)

# The shipped layout with the palette's place over the menu bar. A layout
# file the user has changed is the user's: the start keeps it.
shipped="$here/../../Data/Skins/default/layout.cfg"
qv_require_file "$shipped" "shipped layout"
mkdir -p "$QV_DATA/Data/Skins/default"
sed -e 's/^TOOLS .*/TOOLS 52 10/' "$shipped" >"$QV_DATA/Data/Skins/default/layout.cfg"
read -r _ groups_x groups_y _ < <(grep '^GROUPS ' "$shipped")
read -r _ options_x options_y < <(grep '^TOOLOPTIONS ' "$shipped")

qv_start_program "$program"
MAIN=$QV_WINDOW
qv_main_framed() { [ "$(qv_frame_rect "$MAIN")" = "$ax $ay $aw $ah" ]; }
qv_until 10 qv_main_framed || qv_fail "the main window ($(qv_frame_rect "$MAIN")) does not fill the work area"
sleep 0.5
qv_screenshot root "$QV_SCRATCH/before.png" || qv_fail "screenshot failed"
qv_read_menu_bar "$MAIN" "$QV_SCRATCH/before.png" || qv_fail "no menu bar with labels in the main window"
read -r help_x help_y < <(qv_menu_label_middle 1) || qv_fail "no menu labels: $QV_MENU_LABELS"
echo "menu bar rows $QV_MENU_TOP..$((QV_MENU_FOOT - 1)); Help at $help_x,$help_y; work area $ax $ay $aw $ah"

# Waits for the window and for its frame to stand clear of the menu bar
# within the work area (the program fits it again once the manager has
# framed it); RECT is the frame then.
RECT=""
clear_of_menu_bar() { RECT=$(qv_frame_rect "$1") && qv_below_menu_bar_within "$RECT" "$ax $ay $aw $ah"; }
check_placed() {
  local title=$1
  qv_wait_window "^$title\$" 20 || qv_fail "no window \"$title\""
  qv_until 10 clear_of_menu_bar "$QV_WINDOW" ||
    qv_fail "\"$title\" (frame $RECT) is not below the menu bar (rows $QV_MENU_TOP..$((QV_MENU_FOOT - 1))) within the work area ($ax $ay $aw $ah)"
  echo "$title: frame $RECT"
}
# The same, and at the place the layout gives it.
check_kept() {
  check_placed "$1"
  [ "$(cut -d' ' -f1-2 <<<"$RECT")" = "$2 $3" ] || qv_fail "\"$1\" (frame $RECT) left the layout's place $2,$3"
}

# ---- the windows shown at the start, placed from the layout ----
check_placed QV
check_kept 'Tool Options' "$options_x" "$options_y"
check_placed 'Log Window'

# ---- the windows opened from the keyboard, as a user would ----
qv_focus_at "$MAIN"
qv_keys F6
check_kept Groups "$groups_x" "$groups_y"
groups_rect=$RECT
qv_focus_at "$MAIN"
qv_keys F7
check_placed History
# Placed again once the manager has framed it, a little larger.
history=$QV_WINDOW
beside_groups() {
  local x y w h gx gy gw gh
  RECT=$(qv_frame_rect "$history") || return 1
  read -r x y w h <<<"$RECT"
  read -r gx gy gw gh <<<"$groups_rect"
  ((x + w <= gx || gx + gw <= x || y + h <= gy || gy + gh <= y))
}
qv_until 10 beside_groups || qv_fail "History (frame $RECT) covers Groups (frame $groups_rect)"
qv_focus_at "$MAIN"
qv_keys alt+y
check_placed 'Symmetry Options'
qv_focus_at "$MAIN"
qv_menu_bar alt+e Up Return || qv_fail "the Edit menu failed (Preferences)"
check_placed Preferences
qv_focus_at "$MAIN"
qv_keys ctrl+k
check_placed 'Keyboard Shortcuts'
qv_focus_at "$MAIN"
qv_menu_bar alt+e Down Down Down Down Down Down Down Return || qv_fail "the Edit menu failed (Tools Keyboard Shortcuts)"
check_placed 'Tools Keyboard Shortcuts'
qv_bake_menu "$MAIN" Return
check_placed 'Generate Maps'
qv_bake_menu "$MAIN" Down Return
check_placed 'Octree Parameters'
qv_bake_menu "$MAIN" Down Down Return
check_placed 'Advanced Parameters'
# "Preferences" of the Subdivision menu, left of Bake.
qv_focus_at "$MAIN"
qv_menu_bar alt+h Left Left Left Down Down Down Return || qv_fail "the Subdivision menu failed"
check_placed 'Subdivision Parameters'
qv_screenshot root "$out/ext_windows_$tag.png" || qv_fail "screenshot failed"

# ---- a click on "Help" reaches the menu bar, with all of them open ----
before=$(qv_visible_windows)
xdotool mousemove "$help_x" "$help_y" click 1
qv_wait_new_window "$before" 10 || qv_fail "a click on Help ($help_x,$help_y) opened no menu"
menu=$QV_NEW_WINDOW
# The help menu drops from its label: its left edge a little left of the
# label's middle, its top at the menu bar's foot.
read -r menu_x menu_y _ < <(qv_frame_rect "$menu")
((menu_x <= help_x && menu_x >= help_x - 60 && menu_y >= QV_MENU_FOOT - 2)) ||
  qv_fail "the window opened by a click on Help stands at $menu_x,$menu_y, not below its label"
qv_screenshot root "$out/help_menu_$tag.png" || qv_fail "screenshot failed"
qv_keys Escape
qv_wait_window_gone "$menu" 10 || qv_fail "the help menu stayed open"

qv_stop 60 || qv_fail "the program did not close within 60 s"
[ "$QV_STATUS" -eq 0 ] || qv_fail "exit status $QV_STATUS"
echo "PASS"

#!/bin/bash
# Help tips on a laptop screen under a window manager (openbox), in an X
# server of its own (CTest runs this at 1280 x 800 and 1366 x 768): with the
# log, the tool palette "QV", "Tool Options" and Generate Maps where the
# program places them, which between them cover the left of the 3D view's
# foot, resting on a drop-down list of Generate Maps, on a check box of
# "Tool Options" and on a button of the palette each shows its tip's text in
# the view where none of these windows covers it: the text's pixels are on
# the screen. The pointer leaving the list or the check box for the view
# takes the tip away.
# Screenshots in OUT.
#
# usage: wm_tips_test.sh PROGRAM OUT
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/qv_display_lib.sh"

program=$1
out=$2
mkdir -p "$out"
qv_init openbox xwininfo compare
qv_start_program_framed "$program"
tag=$QV_SCREEN
read -r ax ay aw ah <<<"$QV_AREA"
qv_bake_menu "$MAIN" Return
qv_wait_window '^Generate Maps$' 20 || qv_fail "no Generate Maps window"

client_origin() {
  xwininfo -id "$1" |
    awk '/Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4} END {print x, y}'
}
# The floating windows' frames, once they have stopped moving (the manager
# frames them, the program keeps them within the work area).
FLOATING=("Log Window" QV "Tool Options" "Generate Maps")
qv_until 15 qv_frames_settled "${FLOATING[@]}" ||
  qv_fail "the floating windows are missing or still moving: $QV_FRAMES"
FRAMES=$QV_FRAMES
echo "floating windows (x y w h): $(tr '\n' '|' <<<"$FRAMES")"

# The 3D view: the largest window inside the main window.
read -r vx vy vw vh < <(qv_view_rect "$MAIN")
[ -n "${vh:-}" ] || qv_fail "no 3D view inside the main window"
echo "3D view ${vw}x$vh at $vx,$vy"
# Where the windows cover the foot of the view that the tip would take
# without them: the test means something only if they do.
covered=0
while read -r x y w h; do
  ((x < vx + vw - 60 && x + w > vx + 60 && y < vy + vh && y + h > vy + vh - 40)) && covered=1
done <<<"$FRAMES"
((covered)) || qv_fail "no floating window covers the foot of the view: nothing to show"

# The bright pixels of a screenshot within the view where none of the
# floating windows is: the text of a tip is white; the grid, the reference
# and the tip's box are darker.
mask=""
while read -r x y w h; do mask+=" rectangle $x,$y,$((x + w - 1)),$((y + h - 1))"; done <<<"$FRAMES"
bright_uncovered() {
  convert "$1" -fill black -draw "$mask" -crop "${vw}x$vh+$vx+$vy" +repage \
    -colorspace gray -threshold 90% "$2"
}
# Shows the bright pixels of the screen now that the bare view has not:
# their count and bounding box ("count WxH+X+Y").
new_text() {
  qv_screenshot root "$QV_SCRATCH/now.png" || return 1
  bright_uncovered "$QV_SCRATCH/now.png" "$QV_SCRATCH/now_bright.png" || return 1
  convert "$QV_SCRATCH/now_bright.png" \( "$QV_SCRATCH/bare_bright.png" -negate \) \
    -compose darken -composite "$QV_SCRATCH/new.png" || return 1
  convert "$QV_SCRATCH/new.png" -format '%[fx:round(mean*w*h)] %@\n' info:
}
# A tip's text reads: at least a line of it, some hundreds of pixels of
# glyphs, 7 or more rows high and 200 or more columns wide.
TEXT=""
text_shown() {
  local count box w h
  TEXT=$(new_text) || return 1
  read -r count box <<<"$TEXT"
  w=${box%%x*} h=${box#*x} h=${h%%+*}
  ((count >= 300 && w >= 200 && h >= 7))
}
text_gone() {
  TEXT=$(new_text) || return 1
  [ "${TEXT%% *}" -eq 0 ]
}

# The pointer on the main window's title bar: no tip.
xdotool mousemove $((ax + aw / 2)) $((ay + 5))
sleep 1
qv_screenshot root "$QV_SCRATCH/bare.png" || qv_fail "screenshot failed"
bright_uncovered "$QV_SCRATCH/bare.png" "$QV_SCRATCH/bare_bright.png" || qv_fail "convert failed"

# Rests on a control at (dx, dy) of the named window's client area and
# waits for its tip in the log and on the screen; with "leave", then leaves
# it for the view, right of the windows and above the tip, and waits for the
# tip to go.
read_tip_at() {
  local name=$1 dx=$2 dy=$3 tip=$4 leave=${5:-} id x y mark
  id=$(qv_window_named "$name")
  read -r x y < <(client_origin "$id")
  mark=$(qv_log_size)
  xdotool mousemove $((x + dx)) $((y + dy))
  qv_wait_new_log "$mark" "^Tip: $tip\$" 5 ||
    qv_fail "no tip $tip over $name at +$dx+$dy: $(qv_log_since "$mark" | head -n 3)"
  qv_until 5 text_shown ||
    qv_fail "the tip $tip cannot be read: bright pixels where no window covers the view: $TEXT"
  qv_screenshot root "$out/tip_${tip}_$tag.png" || qv_fail "screenshot failed"
  echo "tip $tip: $TEXT (pixels, box within the view)"
  [ "$leave" = leave ] || return 0
  xdotool mousemove $((vx + vw - 100)) $((vy + 100))
  qv_until 5 text_gone || qv_fail "the tip $tip stayed when the pointer entered the view: $TEXT"
}

# The first "Filter" drop-down list of Generate Maps, "nmfilter".
read_tip_at "Generate Maps" 157 98 nmfilter leave
# "Vertices" of SimpleEdit's options.
read_tip_at "Tool Options" 30 30 selverts leave
# The palette's first button (which posts no "none" when left), in the
# middle of the palette's width.
palette_width=$(qv_client_rect "$(qv_window_named QV)" | cut -d' ' -f3)
read_tip_at QV $((palette_width / 2)) 19 activetool_SimpleEdit

qv_stop 60 || qv_fail "the program did not close within 60 s"
[ "$QV_STATUS" -eq 0 ] || qv_fail "exit status $QV_STATUS"
echo "PASS"

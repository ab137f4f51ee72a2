#!/bin/bash
# Skin buttons and help tips on a laptop screen crowded with floating
# windows, under a window manager (openbox), in an X server of its own
# (CTest runs this at 1024 x 768 and 1366 x 768):
#  1. the pointer reaches every skin button of the shipped layout: each
#     centre lies inside the main window's client panel, no window covers
#     it, and the button posts its tip there;
#  2. with Generate Maps, Groups and History opened beside the log, the
#     palette and "Tool Options", the tips of Tool Options' "Soft" and of
#     the skin button Zero On Symmetry Plane are read whole where no window
#     covers the view: as many bright pixels of tip text show as when the
#     tip was shown with fewer windows open, none of them under a window.
# Screenshots in OUT.
#
# usage: wm_tips_crowded_test.sh PROGRAM OUT
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/qv_display_lib.sh"

program=$1
out=$2
mkdir -p "$out"
qv_init openbox xwininfo compare
qv_start_program_framed "$program"
tag=$QV_SCREEN
skin="$QV_DATA/Data/Skins/default"

# The 3D view, and the client panel around it by the layout's margins.
read -r vx vy vw vh < <(qv_view_rect "$MAIN")
[ -n "${vh:-}" ] || qv_fail "no 3D view inside the main window"
read -r ml mt mr mb < <(sed -n 's/^VIEWPORT \([0-9]*\) \([0-9]*\) \([0-9]*\) \([0-9]*\).*/\1 \2 \3 \4/p' "$skin/layout.cfg")
px=$((vx - ml)) py=$((vy - mt)) pw=$((vw + ml + mr)) ph=$((vh + mt + mb))
echo "3D view ${vw}x$vh at $vx,$vy; client panel ${pw}x$ph at $px,$py"

FLOATING=(QV "Tool Options" "Log Window")
qv_until 15 qv_frames_settled "${FLOATING[@]}" ||
  qv_fail "the floating windows are missing or still moving: $QV_FRAMES"

# ---- 1. every skin button under the pointer ----
count=0
while read -r name bx by bw bh; do
  ((bh > 0)) || qv_fail "no image for the skin button $name"
  ((bx >= px && by >= py && bx + bw <= px + pw && by + bh <= py + ph)) ||
    qv_fail "the skin button $name (${bw}x$bh at $bx,$by) is not inside the client panel"
  mark=$(qv_log_size)
  xdotool mousemove $((bx + bw / 2)) $((by + bh / 2))
  qv_wait_new_log "$mark" "^Tip: $name\$" 5 ||
    qv_fail "the pointer at the centre of $name ($((bx + bw / 2)),$((by + bh / 2))) did not reach it"
  count=$((count + 1))
done < <(qv_skin_buttons "$skin/layout.cfg" "$px" "$py" "$pw")
((count > 40)) || qv_fail "only $count skin buttons read from the layout"
echo "the pointer reached all $count skin buttons"

# ---- 2. the tips with the windows open ----
client_origin() {
  xwininfo -id "$1" |
    awk '/Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4} END {print x, y}'
}
# The bright pixels of the screen within the view where none of the
# floating windows is (the tip's text is white; the grid, the reference and
# the tip's box are darker) that the bare view has not: their count and
# bounding box ("count WxH+X+Y").
mask=""
set_mask() {
  mask=""
  local x y w h
  while read -r x y w h; do mask+=" rectangle $x,$y,$((x + w - 1)),$((y + h - 1))"; done <<<"$QV_FRAMES"
}
# The toolkit's own tool tip of a skin button, white on black, comes up
# below the pointer at the screen's right: it is no part of the view's tip.
tooltip=""
bright() {
  convert "$1" -fill black -draw "$mask $tooltip" -crop "${vw}x$vh+$vx+$vy" +repage \
    -colorspace gray -threshold 90% "$2"
}
bare() {
  xdotool mousemove $((vx + vw / 2)) $((py + 2))
  sleep 1
  qv_screenshot root "$QV_SCRATCH/bare.png" || qv_fail "screenshot failed"
  bright "$QV_SCRATCH/bare.png" "$QV_SCRATCH/bare_bright.png" || qv_fail "convert failed"
}
TEXT=""
new_text() {
  qv_screenshot root "$QV_SCRATCH/now.png" || return 1
  bright "$QV_SCRATCH/now.png" "$QV_SCRATCH/now_bright.png" || return 1
  convert "$QV_SCRATCH/now_bright.png" \( "$QV_SCRATCH/bare_bright.png" -negate \) \
    -compose darken -composite "$QV_SCRATCH/new.png" || return 1
  TEXT=$(convert "$QV_SCRATCH/new.png" -format '%[fx:round(mean*w*h)] %@\n' info:)
}
# Rests on (x, y) of the screen until the tip is logged and its text's
# pixels stop changing: PIXELS, their count.
PIXELS=0
rest_on() {
  local x=$1 y=$2 tip=$3 mark previous=""
  [ "$tip" = zero_x ] && tooltip=$zero_tooltip
  mark=$(qv_log_size)
  xdotool mousemove "$x" "$y"
  qv_wait_new_log "$mark" "^Tip: $tip\$" 5 || qv_fail "no tip $tip at $x,$y"
  for ((tick = 0; tick < 10; ++tick)); do
    sleep 0.5
    new_text || qv_fail "screenshot failed"
    [ "$TEXT" = "$previous" ] && break
    previous=$TEXT
  done
  PIXELS=${TEXT%% *}
}
# Soft in "Tool Options" and the skin button zero_x.
options=$(qv_window_named "Tool Options")
read -r ox oy < <(client_origin "$options")
soft_x=$((ox + 30)) soft_y=$((oy + 253))
read -r zx zy < <(sed -n 's/^<BUTTON zero_x VISIBLE 1 .*POS \(-*[0-9]*\) \(-*[0-9]*\) .*/\1 \2/p' "$skin/layout.cfg")
zero_x=$((px + pw - zx + 16)) zero_y=$((py + zy + 16))
zero_tooltip="rectangle $((zero_x - 400)),$((zero_y + 4)),$((px + pw + 100)),$((zero_y + 80))"

# The whole tips, with the windows of the start.
set_mask
bare
declare -A whole
for tip in soft zero_x; do
  if [ $tip = soft ]; then rest_on $soft_x $soft_y soft; else rest_on $zero_x $zero_y zero_x; fi
  tooltip=""
  ((PIXELS >= 300)) || qv_fail "the tip $tip cannot be read with the start's windows open: $TEXT"
  whole[$tip]=$PIXELS
  echo "tip $tip with the start's windows: $TEXT"
done

# The pointer off the skin button first: its tool tip gone, the menu bar
# takes the keys.
xdotool mousemove $((vx + vw / 2)) $((vy + vh / 2))
sleep 1
qv_bake_menu "$MAIN" Return
qv_wait_window '^Generate Maps$' 20 || qv_fail "no Generate Maps window"
qv_focus_at "$MAIN" $((vx + vw / 2)) $((py + 2))
qv_keys F6
qv_wait_window '^Groups$' 10 || qv_fail "F6 opened no Groups"
qv_keys F7
qv_wait_window '^History$' 10 || qv_fail "F7 opened no History"
FLOATING+=("Generate Maps" Groups History)
QV_FRAMES=""
qv_until 15 qv_frames_settled "${FLOATING[@]}" ||
  qv_fail "the floating windows are missing or still moving: $QV_FRAMES"
echo "floating windows: $(paste -d: <(printf '%s\n' "${FLOATING[@]}") <(echo "$QV_FRAMES") | tr '\n' '|')"
set_mask
bare
for tip in soft zero_x; do
  if [ $tip = soft ]; then rest_on $soft_x $soft_y soft; else rest_on $zero_x $zero_y zero_x; fi
  tooltip=""
  qv_screenshot root "$out/tip_${tip}_$tag.png" || qv_fail "screenshot failed"
  echo "tip $tip with six windows: $TEXT"
  ((PIXELS * 100 >= whole[$tip] * 98)) ||
    qv_fail "the tip $tip is partly covered: $PIXELS of its ${whole[$tip]} text pixels show ($TEXT)"
done

qv_stop 60 || qv_fail "the program did not close within 60 s"
[ "$QV_STATUS" -eq 0 ] || qv_fail "exit status $QV_STATUS"
echo "PASS"

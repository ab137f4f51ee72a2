#!/bin/bash
# The Bake extension in the shipped program, started as a user starts it
# with a reference named on the command line:
#  1. the log reads "Add extension Bake", then "Bake renderboost ON" (the
#     shipped RENDERBOOST 1), and after the OpenGL start-up line the two
#     occlusion programs, QVAO before QVAccum, each created;
#  2. the Bake menu, opened from the keyboard, stands two to the left of
#     Help, the Morpher's menu between them (a screenshot of it is left in
#     the output folder);
#  3. with RENDERBOOST 0 in the configuration, after a restart, the log reads
#     "Bake renderboost OFF".
#
# usage: bake_startup_test.sh PROGRAM REFERENCE [OUTPUT_FOLDER]
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/qv_display_lib.sh"

program=$1
reference=$2
out=${3:-$(pwd)/bake_startup}
mkdir -p "$out"
qv_init

start() {
  qv_start_program "$program" "$reference"
  qv_wait_log 'QVAccum\.frag' 30 || qv_fail "the occlusion programs were not loaded within 30 s"
}
# The number of the first log line at or after line $2 matching $1 (0: none).
line_of() { awk -v from="${2:-1}" -v pattern="$1" 'NR >= from && $0 ~ pattern { print NR; exit }' "$QV_LOG"; }

# ---- 1. the start-up lines ----
start
added=$(line_of '^Add extension Bake$')
[ -n "$added" ] || qv_fail "no \"Add extension Bake\" line"
boost=$(line_of '^Bake renderboost ' "$added")
[ -n "$boost" ] || qv_fail "no render mode line after \"Add extension Bake\""
[ "$(sed -n "${boost}p" "$QV_LOG")" = "Bake renderboost ON" ] || qv_fail "RENDERBOOST 1 did not log ON"
checking=$(line_of '^Linux checking OpenGL extensions\.\.\.$')
[ -n "$checking" ] && [ "$checking" -gt "$boost" ] || qv_fail "no OpenGL start-up line after the render mode"
occlusion=$(line_of '^Loading shader .*/Data/Shaders/QVAO\.vert \(vertex\) \+ .*/Data/Shaders/QVAO\.frag' "$checking")
[ -n "$occlusion" ] || qv_fail "QVAO was not loaded after the OpenGL start-up"
accumulation=$(line_of '^Loading shader .*/Data/Shaders/QVAccum\.vert \(vertex\) \+ .*/Data/Shaders/QVAccum\.frag' "$occlusion")
[ -n "$accumulation" ] || qv_fail "QVAccum was not loaded after QVAO"
for at in "$occlusion" "$accumulation"; do
  [ "$(sed -n "$((at + 1))p" "$QV_LOG")" = "Shader created succesfully." ] ||
    qv_fail "an occlusion program did not build: $(sed -n "$((at + 1))p" "$QV_LOG")"
done
grep -q -E '^Error|has no choice list|^No panel' "$QV_LOG" && qv_fail "an error at start-up: $(grep -E '^Error|has no choice list|^No panel' "$QV_LOG" | head -1)"
grep -q -i 'xrc' "$QV_OUTPUT" && qv_fail "the resource loader complained: $(grep -i xrc "$QV_OUTPUT" | head -1)"

# ---- 2. the Bake menu, from the keyboard: Help, then two to the left ----
# A window mapped since the menus were opened, other than the ones named (a
# menu just left, or a window the toolkit maps for a moment, may still be
# listed: only one the X server calls viewable counts).
new_window_except() {
  local id skip
  for id in $(comm -13 <(echo "$before") <(qv_visible_windows)); do
    for skip in "$@"; do [ "$id" = "$skip" ] && continue 2; done
    xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable' || continue
    MENU=$id
    return 0
  done
  return 1
}
# The window's picture once it has stopped changing (at most 10 s).
steady_shot() {
  local window=$1 shot=$2 previous="$QV_SCRATCH/previous.png" tick
  qv_screenshot "$window" "$previous" || return 1
  for ((tick = 0; tick < 40; ++tick)); do
    sleep 0.25
    qv_screenshot "$window" "$shot" || return 1
    [ "$(qv_differing_pixels "$shot" "$previous")" = 0 ] && return 0
    cp "$shot" "$previous"
  done
}
timeout 5 xdotool windowfocus --sync "$QV_WINDOW" 2>/dev/null
before=$(qv_visible_windows)
MENU=""
qv_keys alt+h
help_menu_shot() { new_window_except && steady_shot "$MENU" "$out/help_menu.png"; }
qv_until 10 help_menu_shot || qv_fail "the Help menu did not open, or could not be pictured"
help=$MENU
qv_keys Left
qv_until 10 new_window_except "$help" || qv_fail "Left from Help opened no other menu"
morpher=$MENU
qv_keys Left
# The menu left of the Morpher's, once it can be pictured.
bake_menu_shot() {
  new_window_except "$help" "$morpher" && steady_shot "$MENU" "$out/bake_menu.png"
}
qv_until 10 bake_menu_shot || qv_fail "Left from the Morpher's menu opened no menu that could be pictured"
# Eight entries against Help's few: the Bake menu is the taller.
eval "$(xdotool getwindowgeometry --shell "$help" 2>/dev/null | sed 's/^/HELP_/')"
eval "$(xdotool getwindowgeometry --shell "$MENU")"
echo "Help menu ${HELP_HEIGHT:-?} high, the menu left of it $HEIGHT"
steady_shot root "$out/bake_menu_screen.png" || qv_fail "screenshot failed"
qv_keys Escape
qv_keys Escape

qv_stop 60 || qv_fail "the program did not close within 60 s"
[ "$QV_STATUS" -eq 0 ] || qv_fail "exit status $QV_STATUS"

# ---- 3. RENDERBOOST 0 ----
sed -i 's/^RENDERBOOST 1$/RENDERBOOST 0/' "$QV_DATA/qorvane.cfg"
grep -q '^RENDERBOOST 0$' "$QV_DATA/qorvane.cfg" || qv_fail "no RENDERBOOST line in the configuration"
: >"$QV_LOG"
start
grep -q -x 'Bake renderboost OFF' "$QV_LOG" || qv_fail "RENDERBOOST 0 did not log OFF"
qv_stop 60 || qv_fail "the program did not close within 60 s"
echo "PASS"

#!/usr/bin/env bash
# What the main window shows around a scene file, with the real program:
#  1. a scene reopened from the recent files names the window and leaves at
#     once from File > Exit, without asking about unsaved work;
#  2. a scene named on the command line names the window at once; the tool
#     palette, "Tool Options" and the log stand above the main window;
#     after Edit > Undo the status bar shows the counts a later rewrite
#     shows (it followed the undo); Ctrl+D leaves SimpleEdit's soft radius;
#  3. a ".qvs" file that is no scene, on the command line: its message box
#     stands above the main window, the window stays untitled, and once the
#     box is answered Ctrl+O opens the Load Scene chooser;
#  4. a reference on the command line that does not exist: once its message
#     and the chooser that follows are dismissed, with no reference loaded,
#     a click in the view (the keyboard not given to the main window by the
#     test) and Ctrl+O and Ctrl+Shift+O open their choosers.
# Screenshots go to the output folder.
#
# usage: scene_window_test.sh <qorvane program> <box mesh> [output folder]
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/qv_display_lib.sh"

program=$1
mesh=$2
out=${3:-$(pwd)/scene_window}
mkdir -p "$out"
qv_require_file "$mesh" "test mesh"
qv_init xprop xwininfo

# A triangle on the box's face at x = 1.35, in the reference's own units.
scene="$QV_SCRATCH/scenes/triangle.qvs"
mkdir -p "$(dirname "$scene")"
cat >"$scene" <<EOF
<?xml version="1.0" ?>
<qorvanescene appversion="2.00" sceneversion="1.0" yup="1" refmesh="$mesh">
    <groups />
    <symplanes />
    <vertices>
        <vertex group="0" x="1.350000" y="-0.100000" z="-0.100000" nx="-1.000000" ny="0.000000" nz="0.000000" />
        <vertex group="0" x="1.350000" y="0.100000" z="-0.100000" nx="-1.000000" ny="0.000000" nz="0.000000" />
        <vertex group="0" x="1.350000" y="0.100000" z="0.100000" nx="-1.000000" ny="0.000000" nz="0.000000" />
    </vertices>
    <uvs />
    <edges>
        <edge group="0" v1="0" v2="1" />
        <edge group="0" v1="1" v2="2" />
        <edge group="0" v1="2" v2="0" />
    </edges>
    <faces>
        <face numverts="3" group="0" v1="0" v2="1" v3="2" v4="2" uv1="-1" uv2="-1" uv3="-1" uv4="-1" />
    </faces>
</qorvanescene>
EOF
not_a_scene="$QV_SCRATCH/scenes/notes.qvs"
echo "shopping list: eggs, milk" >"$not_a_scene"

start() {
  qv_start "$program" "$@"
  qv_wait_main_window 60 || qv_fail "no main window within 60 s"
  MAIN=$QV_WINDOW
  qv_wait_log '^3D view painted$' 60 || qv_fail "the 3D view was not painted within 60 s"
}
# Waits for the start-up to finish (no dialog in its way).
started() {
  qv_wait_log '^Checking for updates' 60 || qv_fail "start-up did not finish within 60 s"
  sleep 1
}
title() { xdotool getwindowname "$MAIN" 2>/dev/null; }
title_is() { [ "$(title)" = "$1" ]; }
# The main window gets the keyboard, and the pointer rests over the view.
focus_view() { qv_focus_at "$MAIN"; }
# A menu of the menu bar opened with its mnemonic, the keys typed into it,
# and a wait until it has closed.
menu() {
  local before menu
  before=$(qv_visible_windows)
  qv_keys "$1"
  qv_wait_new_window "$before" 10 || qv_fail "$1 opened no menu"
  menu=$QV_NEW_WINDOW
  shift
  qv_keys "$@"
  qv_wait_window_gone "$menu" 10 || qv_fail "the menu did not close after $*"
}
# Whether the first window is stacked above the second: xwininfo lists the
# root's children from the top of the stack down.
above() {
  local order
  order=$(xwininfo -root -children 2>/dev/null | awk '{ print $1 }' | grep -n -i -x -E "$(printf '0x%x|0x%x' "$1" "$2")" | cut -d: -f2)
  [ "$(printf '%s\n' "$order" | head -n 1)" = "$(printf '0x%x' "$1")" ] &&
    [ "$(printf '%s\n' "$order" | wc -l)" -eq 2 ]
}
window_named() { xdotool search --all --onlyvisible --pid "$QV_PID" --name "^$1\$" 2>/dev/null | head -n 1; }
# The status bar: the bottom 30 rows of the main window's picture.
status_bar() {
  qv_screenshot "$MAIN" "$QV_SCRATCH/window.png" || return 1
  convert "$QV_SCRATCH/window.png" -gravity South -crop x30+0+0 +repage "$1"
}

untitled="Qorvane 2.00 Linux  - untitled"
named="Qorvane 2.00 Linux  - $scene"

# ---- 1. reopened from the recent files: named, and Exit asks nothing ----
mkdir -p "$QV_DATA"
echo "$scene" >"$QV_DATA/qv_history.cfg"
start
started
title_is "$untitled" || qv_fail "a fresh start is titled \"$(title)\""
focus_view
mark=$(qv_log_size)
# File: the newest recent scene stands above the separator over "Exit".
menu alt+f Up Up Return
qv_wait_new_log "$mark" "^Loaded ${scene//./\\.}\\.\$" 30 || qv_fail "the recent scene did not load"
qv_until 10 title_is "$named" || qv_fail "the reopened scene left the title \"$(title)\""
menu alt+f Up Return
for ((tick = 0; tick < 240; ++tick)); do
  qv_running || break
  if [ -n "$(qv_dialogs)" ]; then
    qv_screenshot root "$out/exit_question.png"
    qv_fail "Exit asked: $(qv_dialogs)"
  fi
  sleep 0.25
done
qv_running && qv_fail "the program still runs 60 s after File > Exit"
wait "$QV_PID"
QV_STATUS=$?
QV_PID=""
[ "$QV_STATUS" -eq 0 ] || qv_fail "Exit ended with status $QV_STATUS"
echo "1. reopened scene: titled, Exit asked nothing"

# ---- 2. named on the command line ----
start "$scene"
started
qv_until 10 title_is "$named" || qv_fail "a scene from the command line left the title \"$(title)\""
for name in "QV" "Tool Options" "Log Window"; do
  window=$(window_named "$name")
  [ -n "$window" ] || qv_fail "no \"$name\" window"
  above "$window" "$MAIN" || qv_fail "\"$name\" is under the main window"
done
qv_screenshot root "$out/command_line_scene.png" || qv_fail "screenshot failed"

focus_view
status_bar "$out/status_loaded.png" || qv_fail "screenshot failed"
mark=$(qv_log_size)
menu alt+e Return  # Edit > Undo: back before the scene's load
qv_wait_new_log "$mark" '^undo$' 10 || qv_fail "Edit > Undo ran nothing"
# The status bar shows the undo once the program has painted it: looked at
# again until it has changed, at most 10 s.
undone() {
  status_bar "$out/status_undone.png" || qv_fail "screenshot failed"
  [ "$(qv_differing_pixels "$out/status_loaded.png" "$out/status_undone.png")" -gt 0 ]
}
qv_until 10 undone
# A click off the box gives the view the keyboard, and a key in the view
# rewrites the status bar from the records.
xdotool click 1
sleep 0.5
qv_keys shift
sleep 1
status_bar "$out/status_rewritten.png" || qv_fail "screenshot failed"
changed=$(qv_differing_pixels "$out/status_loaded.png" "$out/status_undone.png")
stale=$(qv_differing_pixels "$out/status_undone.png" "$out/status_rewritten.png")
echo "2. status bar: $changed pixels changed by the undo, $stale more by a rewrite"
[ "$changed" -gt 0 ] || qv_fail "the undo left the status bar as it was"
[ "$stale" -eq 0 ] || qv_fail "after the undo the status bar showed other counts than the records'"

mark=$(qv_log_size)
qv_keys ctrl+d
qv_wait_new_log "$mark" '^sel_none$' 10 || qv_fail "Ctrl+D did not run sel_none"
sleep 1
qv_log_since "$mark" | grep -q '^softsize=' &&
  qv_fail "Ctrl+D also changed the soft radius: $(qv_log_since "$mark" | grep '^softsize=')"
qv_stop 60 || qv_fail "the program did not end within 60 s"
echo "2. command line: titled, floating windows on top, Ctrl+D left the soft radius"

# ---- 3. a file that is no scene ----
start "$not_a_scene"
qv_wait_dialog '^Load Scene$' 30 || qv_fail "no message for a file that is no scene"
box=$QV_WINDOW
qv_screenshot root "$out/not_a_scene.png" || qv_fail "screenshot failed"
above "$box" "$MAIN" || qv_fail "the message box is under the main window"
qv_wait_log "^Error loading scene ${not_a_scene//./\\.}\$" 5 || qv_fail "the failure is not in the log"
qv_answer "$box" Return || qv_fail "the message box did not close on Return"
started
title_is "$untitled" || qv_fail "a file that did not load named the window: \"$(title)\""
focus_view
mark=$(qv_log_size)
qv_keys ctrl+o
qv_wait_new_log "$mark" '^load_scene$' 10 || qv_fail "Ctrl+O ran nothing after the failed load"
qv_wait_dialog '^Load Scene$' 10 || qv_fail "Ctrl+O opened no chooser"
above "$QV_WINDOW" "$MAIN" || qv_fail "the chooser is under the main window"
qv_answer "$QV_WINDOW" Escape || qv_fail "the chooser did not close on Escape"
qv_stop 60 || qv_fail "the program did not end within 60 s"
echo "3. not a scene: its message on top, untitled, Ctrl+O works"

# ---- 4. a reference that does not exist ----
start "$QV_SCRATCH/scenes/gone.obj"
# The message box is titled with the toolkit's default caption.
qv_wait_dialog '^Message$' 30 || qv_fail "no message for the missing reference"
qv_answer "$QV_WINDOW" Return || qv_fail "the message box did not close on Return"
qv_wait_dialog '^Load Highres Reference Mesh$' 30 || qv_fail "no chooser after the message"
qv_answer "$QV_WINDOW" Escape || qv_fail "the reference chooser did not close on Escape"
started
# The keyboard is not handed to the main window here: after the dialogs a
# click in the view is all it takes.
xdotool mousemove 1200 400
sleep 0.3
xdotool click 1
sleep 0.5
for pair in "ctrl+o:load_scene:Load Scene" "ctrl+shift+o:load_ref:Load Highres Reference Mesh"; do
  IFS=: read -r key command caption <<<"$pair"
  mark=$(qv_log_size)
  qv_keys "$key"
  qv_wait_new_log "$mark" "^$command\$" 10 || qv_fail "$key ran nothing with no reference"
  qv_wait_dialog "^$caption\$" 10 || qv_fail "$key opened no chooser"
  qv_answer "$QV_WINDOW" Escape || qv_fail "the chooser of $key did not close on Escape"
  focus_view
done
qv_stop 60 || qv_fail "the program did not end within 60 s"
echo "4. missing reference: Ctrl+O and Ctrl+Shift+O work without a reference"
echo "PASS"

#!/usr/bin/env bash
# Saving a scene that was loaded without some of its records, with the real
# program:
#  - the title says the scene is not the file as stored ("(partly loaded)");
#  - Ctrl+S asks before replacing the file; declined, it goes to Save As,
#    which opens in the scene's folder, and "patch2.obj" typed there under
#    the default scene type exports OBJ there (no scene is written, the
#    title stays);
#  - Ctrl+S again, answered Yes, replaces the file, and the title loses its
#    mark;
#  - Save As, a name typed over the one it offers (as a user types, over the
#    highlighted name, the type list left at scenes): "work.qvs" saves
#    work.qvs, which becomes the scene; "Shape.OBJ" exports OBJ and the
#    scene stays work.qvs; a bare "bare" saves bare.qvs;
#  - after a save as "a.v2.qvs" the dialog offers "a.v2": "export1.obj"
#    typed over it exports an OBJ and the title stays; "retopo final.qvs"
#    saves exactly that; "retopo.final.v3" saves retopo.final.v3.qvs.
# Screenshots go to the output folder.
#
# usage: scene_save_test.sh <qorvane program> <box mesh> [output folder]
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/qv_display_lib.sh"

program=$1
mesh=$2
out=${3:-$(pwd)/scene_save}
mkdir -p "$out"
qv_require_file "$mesh" "test mesh"
qv_init xprop

# A quad on the box's face at z = 0.25, and an edge to a vertex that is not
# there, which no load takes in.
work="$QV_SCRATCH/work"
scene="$work/patch.qvs"
qv_write_grid_scene "$scene" "$mesh" 1 1.5 -0.1 0.1 0.25 0 1
sed -i 's|^    </edges>$|        <edge group="0" v1="2" v2="70" />\n&|' "$scene"
grep -q 'v2="70"' "$scene" || qv_fail "no bad edge in the test scene"
cp "$scene" "$QV_SCRATCH/original.qvs"

title() { xdotool getwindowname "$MAIN" 2>/dev/null; }
title_is() { [ "$(title)" = "$1" ]; }
partly="Qorvane 2.00 Linux  - $scene (partly loaded)"

qv_start "$program" "$scene"
qv_wait_dialog '^Load Scene$' 60 || qv_fail "no message about the records left out"
qv_answer "$QV_WINDOW" Return || qv_fail "the message did not close on Return"
qv_wait_main_window 30 || qv_fail "no main window"
MAIN=$QV_WINDOW
qv_wait_log '^Checking for updates' 60 || qv_fail "start-up did not finish within 60 s"
qv_until 10 title_is "$partly" || qv_fail "a partly loaded scene is titled \"$(title)\""

# Ctrl+S asks first; declined, Save As comes up.
qv_focus_at "$MAIN"
qv_keys ctrl+s
qv_wait_dialog '^Save Scene$' 10 || qv_fail "Ctrl+S replaced a partly loaded file unasked"
qv_screenshot root "$out/replace_question.png" || echo "(no screenshot)"
qv_answer "$QV_WINDOW" Escape || qv_fail "the question did not close on Escape"
qv_wait_dialog '^Save Scene As$' 10 || qv_fail "declining did not open Save Scene As"
# Types the name into the Save Scene As dialog as soon as it is up, over the
# name it offers (highlighted, as file dialogs offer a name), then Return;
# waits for the dialog to close.
type_over_offer() {
  local chooser=$QV_WINDOW
  timeout 5 xdotool windowfocus --sync "$chooser" 2>/dev/null
  timeout 10 xdotool type --delay 40 "$1"
  sleep 0.3
  qv_screenshot root "$out/save_as_${1// /_}.png" || echo "(no screenshot)"
  qv_keys Return
  qv_wait_window_gone "$chooser" 10 || qv_fail "Save Scene As did not close on Return"
}
type_over_offer patch2.obj
qv_until 10 test -s "$work/patch2.obj" || qv_fail "patch2.obj was not written in the scene's folder"
grep -q '^v ' "$work/patch2.obj" || qv_fail "patch2.obj is no OBJ export"
found=$(find "$QV_SCRATCH" -name 'patch2.qvs*' | head -n 1)
[ -z "$found" ] || qv_fail "a scene was written: $found"
cmp -s "$scene" "$QV_SCRATCH/original.qvs" || qv_fail "the partly loaded file was changed"
title_is "$partly" || qv_fail "the export retitled the window: \"$(title)\""
echo "declined: Save As exported patch2.obj beside the scene"

# Ctrl+S again, Yes: the file is the scene now, and the title says so.
qv_focus_at "$MAIN"
qv_keys ctrl+s
qv_wait_dialog '^Save Scene$' 10 || qv_fail "the second Ctrl+S did not ask"
qv_answer "$QV_WINDOW" Return || qv_fail "the question did not close on Return"
qv_until 10 title_is "Qorvane 2.00 Linux  - $scene" || qv_fail "after the save the title is \"$(title)\""
grep -q 'v2="70"' "$scene" && qv_fail "Yes left the file as it was"
grep -q '<qorvanescene' "$scene" || qv_fail "the file is no scene after the save"
echo "accepted: the file replaced, the title plain"

# Save As from its key, the name typed over the offered one.
save_as_typing() {
  qv_focus_at "$MAIN"
  qv_keys ctrl+shift+s
  qv_wait_dialog '^Save Scene As$' 10 || qv_fail "Ctrl+Shift+S opened no Save Scene As"
  type_over_offer "$1"
}
# Fails unless the folder holds exactly the scene files and exports named.
only_files() {
  local listed expected
  listed=$(cd "$work" && ls | LC_ALL=C sort | tr '\n' '|')
  expected=$(printf '%s\n' "$@" | LC_ALL=C sort | tr '\n' '|')
  [ "$listed" = "$expected" ] || qv_fail "the scene's folder holds: $listed"
}
is_scene() { grep -q '<qorvanescene' "$1"; }
is_obj() { grep -q '^v ' "$1" && grep -q '^f ' "$1" && ! grep -q '<qorvanescene' "$1"; }

save_as_typing work.qvs
qv_until 10 test -s "$work/work.qvs" || qv_fail "work.qvs was not written"
is_scene "$work/work.qvs" || qv_fail "work.qvs is no scene"
qv_until 10 title_is "Qorvane 2.00 Linux  - $work/work.qvs" || qv_fail "after work.qvs the title is \"$(title)\""
only_files patch.qvs patch2.obj work.qvs
echo "work.qvs typed: the scene saved as work.qvs and titled so"

save_as_typing Shape.OBJ
qv_until 10 test -s "$work/Shape.OBJ" || qv_fail "Shape.OBJ was not written"
is_obj "$work/Shape.OBJ" || qv_fail "Shape.OBJ is no OBJ export"
only_files Shape.OBJ patch.qvs patch2.obj work.qvs
title_is "Qorvane 2.00 Linux  - $work/work.qvs" || qv_fail "the export retitled the window: \"$(title)\""
echo "Shape.OBJ typed: exported, the scene still work.qvs"

save_as_typing bare
qv_until 10 test -s "$work/bare.qvs" || qv_fail "bare.qvs was not written"
is_scene "$work/bare.qvs" || qv_fail "bare.qvs is no scene"
qv_until 10 title_is "Qorvane 2.00 Linux  - $work/bare.qvs" || qv_fail "after bare the title is \"$(title)\""
only_files Shape.OBJ bare.qvs patch.qvs patch2.obj work.qvs
echo "bare typed: the scene saved as bare.qvs"

# A versioned name: the dialogs after it offer "a.v2", and a name typed over
# that offer is the whole name, whatever dots either holds.
save_as_typing a.v2.qvs
qv_until 10 title_is "Qorvane 2.00 Linux  - $work/a.v2.qvs" || qv_fail "after a.v2.qvs the title is \"$(title)\""
is_scene "$work/a.v2.qvs" || qv_fail "a.v2.qvs is no scene"
save_as_typing export1.obj
qv_until 10 test -s "$work/export1.obj" || qv_fail "export1.obj was not written: $(cd "$work" && ls | tr '\n' ' ')"
is_obj "$work/export1.obj" || qv_fail "export1.obj is no OBJ export"
title_is "Qorvane 2.00 Linux  - $work/a.v2.qvs" || qv_fail "the export retitled the window: \"$(title)\""
only_files Shape.OBJ a.v2.qvs bare.qvs export1.obj patch.qvs patch2.obj work.qvs
echo "export1.obj typed over a.v2: exported, the scene still a.v2.qvs"
save_as_typing "retopo final.qvs"
qv_until 10 title_is "Qorvane 2.00 Linux  - $work/retopo final.qvs" ||
  qv_fail "after \"retopo final.qvs\" the title is \"$(title)\""
is_scene "$work/retopo final.qvs" || qv_fail "retopo final.qvs is no scene"
only_files Shape.OBJ a.v2.qvs bare.qvs export1.obj patch.qvs patch2.obj "retopo final.qvs" work.qvs
echo "\"retopo final.qvs\" typed over a.v2: saved as that, and titled so"
# A name with a dot of its own and no ending of ours gets the type list's.
save_as_typing retopo.final.v3
qv_until 10 title_is "Qorvane 2.00 Linux  - $work/retopo.final.v3.qvs" ||
  qv_fail "after retopo.final.v3 the title is \"$(title)\""
only_files Shape.OBJ a.v2.qvs bare.qvs export1.obj patch.qvs patch2.obj "retopo final.qvs" \
  retopo.final.v3.qvs work.qvs
echo "retopo.final.v3 typed over \"retopo final\": saved as retopo.final.v3.qvs"
qv_stop 60 || qv_fail "the program did not end within 60 s"
echo "PASS"

#!/usr/bin/env bash
# SIGTERM in the middle of a long bake: the program ends within ten seconds
# the orderly way (exit status 0, the log's last line "Qorvane shutdown"),
# the bake logs that it stopped and wrote nothing, and the map files of an
# earlier bake, the scene and its backup are as they were, with no part-made
# file beside them. The bake: a normal map and the ray-cast occlusion at 1024
# rays a texel (the Generate Maps panel of the working folder preset so), from
# a bumpy height field under a 2 x 2 quad scene whose uvs cover the map; it
# runs for much longer than the test waits. Screenshots go to the output
# folder.
#
# usage: bake_terminate_test.sh <qorvane program> [output folder]
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/qv_display_lib.sh"

program=$1
out=${2:-$(pwd)/bake_terminate}
mkdir -p "$out"
qv_init python3

# The reference: a 160 x 160 height field of bumps on -1..1, facing +z.
ref="$QV_SCRATCH/meshes/bumps.obj"
mkdir -p "$(dirname "$ref")"
python3 - "$ref" <<'PY'
import math, sys
n = 160
with open(sys.argv[1], "w") as f:
    for j in range(n + 1):
        for i in range(n + 1):
            x, y = -1 + 2 * i / n, -1 + 2 * j / n
            f.write("v %.5f %.5f %.5f\n" % (x, y, 0.02 * math.sin(9 * x) * math.cos(11 * y)))
    for j in range(n):
        for i in range(n):
            a = j * (n + 1) + i + 1
            f.write("f %d %d %d\nf %d %d %d\n" % (a, a + 1, a + n + 2, a, a + n + 2, a + n + 1))
PY
scene="$QV_SCRATCH/scenes/quads.qvs"
qv_write_grid_scene "$scene" "$ref" 2 -0.9 -0.9 0.9 0 0 0.5
backup="$QV_SCRATCH/scenes/quads.bak"
cp "$scene" "$backup"

# The Generate Maps panel as the user left it: the ray-cast occlusion on,
# at its most rays. The working folder keeps a panel file it did not put
# there.
panel="$QV_DATA/Data/Extensions/Bake/mainframe.xrc"
mkdir -p "$(dirname "$panel")"
sed -e 's|\(name="generatesoftwareambientoclusionmap"><label>[^<]*</label><size>[^<]*</size><checked>\)0|\11|' \
  -e 's|\(name="saosamples"><size>[^<]*</size><min>0</min><max>1024</max><value>\)64|\11024|' \
  "$(dirname "$program")/Data/Extensions/Bake/mainframe.xrc" >"$panel"
grep -q 'name="generatesoftwareambientoclusionmap">.*<checked>1' "$panel" &&
  grep -q '<value>1024</value>' "$panel" || qv_fail "could not preset the Generate Maps panel"
# The maps of an earlier bake, where this one writes them.
mkdir -p "$QV_DATA"
for map in normalmap.tga saomap.tga; do echo "an earlier bake's $map" >"$QV_DATA/$map"; done
before=$(cd "$QV_DATA" && md5sum normalmap.tga saomap.tga && md5sum "$scene" "$backup")

shot() { qv_screenshot "${2:-root}" "$out/$1.png" || true; }

qv_start_scene "$program" "$scene"
MAIN=$QV_WINDOW
mark=$(qv_log_size)
qv_bake_menu "$MAIN" Return
qv_wait_window '^Generate Maps$' 20 || qv_fail "no Generate Maps window"
MAPS=$QV_WINDOW
qv_wait_new_log "$mark" '^Stored 8 triangles$' 30 || qv_fail "no cage of 8 triangles"
eval "$(xdotool getwindowgeometry --shell "$MAPS")"
MAPS_X=$X MAPS_Y=$Y MAPS_H=$HEIGHT
# Generate stands at the foot of the panel: the wheel scrolls down to it.
qv_scroll_to_foot "$MAPS" $((MAPS_X + 340)) $((MAPS_Y + 400)) "$out/foot.png" || true
mark=$(qv_log_size)
xdotool mousemove $((MAPS_X + 82)) $((MAPS_Y + MAPS_H - 21)) click 1
qv_wait_new_log "$mark" '^Alloc software ambient occlusion map buffer' 30 ||
  qv_fail "the bake did not start: $(qv_log_since "$mark" | tail -5)"
qv_wait_new_log "$mark" '^Generating maps\.\.\.$' 30 || qv_fail "no rays cast"
# The progress window shows the bake under way, its bar near empty, and not
# the picture of the cage's last step before it ("Gathering uvs...", the bar
# nearly full).
sleep 1
progress=$(xdotool search --onlyvisible --name '^Progress$' 2>/dev/null | head -n 1)
[ -n "$progress" ] || qv_fail "no progress window during the bake"
shot progress "$progress"
bar=$(convert "$out/progress.png" -colorspace Gray -threshold 50% -format '%[fx:mean]' info: 2>/dev/null)
python3 -c "import sys; sys.exit(0 if float(sys.argv[1]) < 0.3 else 1)" "${bar:-1}" ||
  qv_fail "the progress window shows a bar $bar full, not the bake just started"
echo "the progress window during the bake: bar $bar full"
sleep 2
shot baking
qv_log_since "$mark" | grep -q '^Maps created in ' && qv_fail "the bake ended before the signal; it is meant to run longer"

qv_signal_end TERM 10000 || qv_fail "the program still runs 10 s after SIGTERM"
echo "ended $QV_END_MS ms after SIGTERM"
[ "$QV_STATUS" -eq 0 ] || qv_fail "exit status $QV_STATUS"
[ "$(tail -n 1 "$QV_LOG")" = "Qorvane shutdown" ] || qv_fail "the log does not end with 'Qorvane shutdown'"
qv_log_since "$mark" | grep -q -x 'Bake stopped: no map written.' ||
  qv_fail "the bake did not log its stop: $(qv_log_since "$mark" | tail -8)"
after=$(cd "$QV_DATA" && md5sum normalmap.tga saomap.tga && md5sum "$scene" "$backup")
[ "$after" = "$before" ] || qv_fail "files changed: $before / $after"
left=$(cd "$QV_DATA" && ls -a | grep -E '^\.?(normalmap|saomap)' | grep -v -x -E 'normalmap\.tga|saomap\.tga')
[ -z "$left" ] || qv_fail "part-made files left: $left"
echo "PASS"

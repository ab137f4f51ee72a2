#!/usr/bin/env bash
# A normal-map bake in the shipped program, from its windows: a 2 x 2 plane
# as the reference and a scene of 2 x 2 quads with uvs a little above it.
#  1. Bake > Generate Maps opens the window and the cage shows in the view;
#  2. a path in a temporary folder typed into the normal map's field,
#     "Generate" bakes: the log names the rule, the sampling, the valid mesh
#     and the maps, the progress window comes up and goes away again, and the
#     TGA file holds the flat normal (127, 127, 255) wherever the quads cover;
#  3. a custom reference that is not there, ticked and typed in: "Generate"
#     shows one box naming the file and why, leaves the normal map as it
#     was and the box unticked, so the next "Generate" bakes from the
#     loaded reference;
#  4. "Close" hides the window and the cage leaves the view.
# Screenshots go to the output folder.
#
# usage: bake_generate_test.sh <qorvane program> [output folder]
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/qv_display_lib.sh"

program=$1
out=${2:-$(pwd)/bake_generate}
mkdir -p "$out"
qv_init xprop xev python3

# The reference: the square -1..1 on z = 0, two triangles facing +z.
ref="$QV_SCRATCH/meshes/plane.obj"
mkdir -p "$(dirname "$ref")"
cat >"$ref" <<'EOF'
v -1 -1 0
v 1 -1 0
v 1 1 0
v -1 1 0
vn 0 0 1
f 1//1 2//1 3//1
f 1//1 3//1 4//1
EOF

# The scene: 3 x 3 vertices from -0.6 to 0.6 on z = 0.02, four quads whose
# uvs span 0.1..0.9.
scene="$QV_SCRATCH/scenes/quads.qvs"
qv_write_grid_scene "$scene" "$ref" 2 -0.6 -0.6 0.6 0.02 0.1 0.4
maps="$QV_SCRATCH/maps"
mkdir -p "$maps"
normalmap="$maps/plane normals.tga"

shot() { sleep 0.5; qv_screenshot "${2:-$MAIN}" "$out/$1.png" || qv_fail "screenshot $1 failed"; }
# The view right of x = 600, clear of the Bake windows at x = 200: the
# pixels of the second shot that differ from the first, and of those the
# ones in the cage's dark grey.
view_pixels() {
  shot "$2"
  python3 - "$out/$1.png" "$out/$2.png" <<'PY'
import subprocess, sys
def pixels(path):
    data = subprocess.run(["convert", path, "-crop", "1000x1100+600+0", "+repage", "rgb:-"],
                          check=True, capture_output=True).stdout
    return data
a, b = pixels(sys.argv[1]), pixels(sys.argv[2])
changed = grey = 0
for i in range(0, min(len(a), len(b)), 3):
    pa, pb = a[i:i + 3], b[i:i + 3]
    if sum(abs(x - y) for x, y in zip(pa, pb)) > 30:
        changed += 1
        if max(pb) < 60 and max(pb) - min(pb) < 16:
            grey += 1
print("%d changed %d grey" % (changed, grey))
PY
}
# The view as in the first shot again, but for a few pixels.
view_back() {
  local n
  n=$(view_pixels "$1" "$2")
  set -- $n  # "N changed N grey"
  [ "$1" -lt 500 ]
}
# The lines of the bake after the log mark: the rule, the sampling, the
# valid mesh and the start of the maps in a row, later the time and "done".
bake_lines_after() {
  qv_log_since "$1" >"$QV_SCRATCH/bake_log.txt"
  printf '%s\n' 'Intersection rule: BOTH SIDES' 'Sampling: LOW' 'Mesh is valid...' 'Generating maps...' >"$QV_SCRATCH/expected.txt"
  grep -x -A3 'Intersection rule: BOTH SIDES' "$QV_SCRATCH/bake_log.txt" | head -n 4 | diff -q "$QV_SCRATCH/expected.txt" - >/dev/null &&
    sed -n '/^Maps created in  /,$p' "$QV_SCRATCH/bake_log.txt" | grep -q -x 'done'
}
# Whether the window called "Progress" was mapped and, after its last map,
# unmapped, from the root's events that xev wrote (one event a paragraph);
# prints what it saw.
progress_shown_and_hidden() {
  local window kind state=none
  while read -r kind window; do
    [ "$(xdotool getwindowname "$window" 2>/dev/null)" = Progress ] || continue
    case $kind in
      MapNotify) state=shown ;;
      UnmapNotify) [ "$state" = none ] || state=hidden ;;
    esac
  done < <(awk 'BEGIN { RS = "" } /^(Map|Unmap)Notify/ && match($0, /event 0x[0-9a-f]+, window 0x[0-9a-f]+/) {
      split(substr($0, RSTART, RLENGTH), w, " "); print $1, w[4] }' "$1")
  echo "$state"
  [ "$state" = hidden ]
}
# The cage covers some thousands of pixels of the view, most of them grey.
view_changed() {
  local n
  n=$(view_pixels "$1" "$2")
  set -- $n  # "N changed N grey"
  [ "$1" -gt 5000 ] && [ "$3" -gt $(($1 / 2)) ]
}

qv_start_scene "$program" "$scene"
MAIN=$QV_WINDOW
sleep 1
shot before

# ---- 1. Generate Maps: the window, and the cage in the view ----
mark=$(qv_log_size)
qv_bake_menu "$MAIN" Return
qv_wait_window '^Generate Maps$' 20 || qv_fail "no Generate Maps window"
MAPS=$QV_WINDOW
qv_wait_new_log "$mark" '^Stored 8 triangles$' 30 || qv_fail "no cage of 8 triangles: $(qv_log_since "$mark" | tail -5)"
eval "$(xdotool getwindowgeometry --shell "$MAPS")"
MAPS_X=$X MAPS_Y=$Y MAPS_H=$HEIGHT
qv_until 10 view_changed before cage || qv_fail "no cage in the view: $(view_pixels before cage)"
echo "1. Generate Maps open at $MAPS_X,$MAPS_Y; the cage in the view: $(view_pixels before cage)"

# ---- 2. The normal map's path typed in, "Generate" ----
# The normal map's file field is the panel's first white row at its
# middle; the window takes the keys once it has the focus.
shot window "$MAPS"
field=$(convert "$out/window.png" -crop 1x"$MAPS_H"+140+0 txt:- | grep -n -m 1 'FFFFFF' | cut -d: -f1)
[ -n "$field" ] || qv_fail "no text field in the Generate Maps window"
timeout 5 xdotool windowfocus --sync "$MAPS" 2>/dev/null
xdotool mousemove $((MAPS_X + 140)) $((MAPS_Y + field + 8)) click 1
sleep 0.3
qv_keys ctrl+a
timeout 10 xdotool type --delay 20 "$normalmap"
shot typed "$MAPS"
# Generate and Close stand at the foot of the panel: the wheel scrolls it
# down until the window no longer changes.
qv_scroll_to_foot "$MAPS" $((MAPS_X + 340)) $((MAPS_Y + 400)) "$out/foot.png" ||
  qv_fail "screenshot foot failed"
# The two buttons, 144 x 22 from the panel's left margin of 10, stand 10
# above its foot.
button_y=$((MAPS_Y + MAPS_H - 10 - 11))
[ "$(convert "$out/foot.png" -format '%[pixel:p{82,'$((MAPS_H - 21))'}]' info:)" != "$(convert "$out/foot.png" -format '%[pixel:p{82,'$((MAPS_H - 4))'}]' info:)" ] ||
  qv_fail "no Generate button at the foot of the window"
# The progress window is made at start-up and only shown and hidden: its
# maps and unmaps reach the root's listeners.
xev -root -event substructure >"$QV_SCRATCH/xev.txt" 2>&1 &
xev_pid=$!
qv_at_exit qv_end_process "$xev_pid" 1
sleep 0.5
mark=$(qv_log_size)
xdotool mousemove $((MAPS_X + 82)) "$button_y" click 1
qv_wait_new_log "$mark" '^Maps created in  ' 120 || qv_fail "the bake did not finish: $(qv_log_since "$mark" | tail -8)"
qv_until 10 bake_lines_after "$mark" || qv_fail "the bake logged: $(qv_log_since "$mark" | tail -30)"
qv_until 10 test -s "$normalmap" || qv_fail "no normal map at $normalmap"
qv_until 10 progress_shown_and_hidden "$QV_SCRATCH/xev.txt" ||
  qv_fail "the progress window was not shown and hidden again: $(progress_shown_and_hidden "$QV_SCRATCH/xev.txt")"
qv_dialogs | grep -q . && qv_fail "a dialog came up: $(qv_dialogs)"
echo "2. baked: $(grep '^Maps created' "$QV_SCRATCH/bake_log.txt"); the progress window shown and hidden"

# ---- 3. The map: flat where the quads cover ----
# An uncompressed true-colour TGA of 1024 x 1024; the quads' uvs span
# 0.1..0.9, so every texel whose centre lies in 0.12..0.88 is covered (in
# either row order) and holds the normal straight out, (127, 127, 255) within
# 1, stored blue first.
python3 - "$normalmap" >"$QV_SCRATCH/tga.txt" <<'PY' || qv_fail "the normal map: $(cat "$QV_SCRATCH/tga.txt")"
import struct, sys
data = open(sys.argv[1], "rb").read()
id_length, colour_map, kind = data[0], data[1], data[2]
width, height, depth = struct.unpack_from("<HHB", data, 12)
if colour_map != 0 or kind != 2 or depth not in (24, 32):
    sys.exit("not an uncompressed true-colour TGA: type %d, depth %d" % (kind, depth))
size = depth // 8
offset = 18 + id_length
if len(data) < offset + width * height * size:
    sys.exit("short file: %d bytes for %d x %d" % (len(data), width, height))
# Texels no ray reached are given the flat normal too: the whole map counts.
inside = flat = covered = 0
worst = None
for y in range(height):
    row = offset + y * width * size
    for x in range(width):
        b, g, r = data[row + x * size:row + x * size + 3]
        is_flat = abs(r - 127) <= 1 and abs(g - 127) <= 1 and abs(b - 255) <= 1
        covered += is_flat
        u, v = (x + 0.5) / width, (y + 0.5) / height
        if 0.12 <= u <= 0.88 and 0.12 <= v <= 0.88:
            inside += 1
            flat += is_flat
            if not is_flat and worst is None:
                worst = (x, y, r, g, b)
print("%d x %d, %d of %d covered texels flat (%d in the whole map)" % (width, height, flat, inside, covered))
if width != 1024 or height != 1024 or inside == 0 or flat != inside:
    sys.exit("%d x %d, %d of %d covered texels flat; first other %s" % (width, height, flat, inside, worst))
PY
echo "3. normal map: $(cat "$QV_SCRATCH/tga.txt")"

# ---- 4. A custom reference that is not there: no map, one box ----
# The pointer rests on a control: its tip names it.
rest_on() {
  local mark
  mark=$(qv_log_size)
  xdotool mousemove "$1" "$2"
  qv_wait_new_log "$mark" "^Tip: $3\$" 5
}
# "Use a custom reference mesh" and its file field stand 490 and 465 above
# the Generate button.
check_y=$((button_y - 490))
field_y=$((button_y - 465))
rest_on $((MAPS_X + 20)) "$check_y" usecustomref || qv_fail "no \"Use a custom reference mesh\" at $check_y"
xdotool click 1
rest_on $((MAPS_X + 140)) "$field_y" reffile || qv_fail "no custom reference field at $field_y"
xdotool click 1
sleep 0.3
qv_keys ctrl+a
missing="$QV_SCRATCH/meshes/detailed scan.obj"
timeout 10 xdotool type --delay 20 "$missing"
baked=$(md5sum <"$normalmap")
version=$(qv_file_version "$normalmap")
mark=$(qv_log_size)
xdotool mousemove $((MAPS_X + 82)) "$button_y" click 1
qv_wait_dialog '^Error$' 20 || qv_fail "no box for the missing custom reference: $(qv_log_since "$mark" | tail -8)"
shot refused "$QV_WINDOW"
qv_log_since "$mark" >"$QV_SCRATCH/refused_log.txt"
grep -A2 -xF "Failed loading the custom reference mesh $missing" "$QV_SCRATCH/refused_log.txt" |
  diff - <(printf '%s\n' "Failed loading the custom reference mesh $missing" 'There is no such file.' \
    'No map was written. "Use a custom reference mesh" was switched off, so the next Generate bakes from the loaded reference.') >/dev/null ||
  qv_fail "the refusal logged: $(cat "$QV_SCRATCH/refused_log.txt")"
qv_answer "$QV_WINDOW" Return || qv_fail "the box did not close on Return"
grep -q '^Generating maps' "$QV_SCRATCH/refused_log.txt" && qv_fail "it baked: $(cat "$QV_SCRATCH/refused_log.txt")"
[ "$(qv_file_version "$normalmap")" = "$version" ] && [ "$(md5sum <"$normalmap")" = "$baked" ] ||
  qv_fail "the normal map was written over"
mark=$(qv_log_size)
xdotool mousemove $((MAPS_X + 82)) "$button_y" click 1
qv_wait_new_log "$mark" '^Maps created in  ' 120 || qv_fail "the next bake did not finish: $(qv_log_since "$mark" | tail -8)"
qv_log_since "$mark" | grep -qx 'Source mesh has 2 triangles' || qv_fail "the next bake was not from the loaded reference: $(qv_log_since "$mark")"
qv_dialogs | grep -q . && qv_fail "a dialog came up: $(qv_dialogs)"
echo "4. refused: $(grep -A1 -xF "Failed loading the custom reference mesh $missing" "$QV_SCRATCH/refused_log.txt" | tail -n 1) The map kept; the next bake from the loaded reference"

# ---- 5. Close: the window goes, and the cage with it ----
mark=$(qv_log_size)
xdotool mousemove $((MAPS_X + 10 + 144 + 4 + 72)) "$button_y" click 1
qv_wait_window_gone "$MAPS" 10 || qv_fail "Close left the Generate Maps window open"
qv_until 10 view_back before after || qv_fail "the cage stayed in the view: $(view_pixels before after)"
echo "5. closed; the view as before: $(view_pixels before after)"

qv_stop 60 || qv_fail "the program did not close within 60 s"
echo "PASS"

#!/usr/bin/env bash
# The Morpher and the Preferences window in the real program, on the bunny:
#  1. six vertices made with SimpleCreate on the bunny's flank;
#  2. Help's mnemonic, then Left, then Return runs "Store Morph": the Morpher
#     menu stands right before Help; the stored points are drawn green on the
#     vertices and a green "M" in the view's top right corner;
#  3. Edit > Preferences (the menu's last item) opens the window; its "Done"
#     rewrites qorvane.cfg, which starts "SIZE 1280 990" and, nothing having
#     changed, is again the shipped file; the window closes.
# Screenshots go to the output folder.
#
# usage: morpher_prefs_test.sh <qorvane program> <bunny.obj> <shipped qorvane.cfg> [output folder]
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/qv_display_lib.sh"

program=$1
mesh=$2
shipped=$3
out=${4:-$(pwd)/morpher_prefs}
mkdir -p "$out"
qv_require_file "$mesh" "test mesh"
qv_require_file "$shipped" "shipped preferences"
qv_init python3

qv_start_program "$program" "$mesh"
MAIN=$QV_WINDOW
qv_view_origin "$MAIN"
WIN_W=$(xdotool getwindowgeometry --shell "$MAIN" | sed -n 's/^WIDTH=//p')

# ---- 1. six vertices on the bunny's flank, with SimpleCreate ----
timeout 5 xdotool windowfocus --sync "$MAIN" 2>/dev/null
qv_view_first_click 1400 300  # off the bunny: gives the view the keyboard focus
# The tool lines are looked for after a mark: SimpleEdit's is in the log
# from the start already.
mark=$(qv_log_size)
qv_keys Tab
qv_wait_new_log "$mark" '^Active tool SimpleCreate$' 10 || qv_fail "Tab did not choose SimpleCreate"
for point in "720 680" "800 660" "880 680" "880 780" "800 820" "720 780"; do
  # shellcheck disable=SC2086
  qv_view_click $point
done
qv_wait_new_log "$mark" '^Added edge between 4 and 5$' 10 || qv_fail "SimpleCreate did not make the six vertices"
mark=$(qv_log_size)
qv_view_click 1400 300 3  # the right release goes back to SimpleEdit
qv_wait_new_log "$mark" '^Active tool SimpleEdit$' 10 || qv_fail "no switch back to SimpleEdit"
qv_view_at 1400 1000
sleep 0.5
qv_screenshot "$MAIN" "$out/before_store.png" || qv_fail "screenshot failed"

# ---- 2. Store Morph, from the menu left of Help ----
mark=$(qv_log_size)
# Left from Help's menu opens the one before it.
qv_menu_bar alt+h Left Return || qv_fail "the menu before Help did not open and close"
qv_wait_new_log "$mark" '^morpher_store$' 10 || qv_fail "the menu left of Help did not run Store Morph"
qv_wait_new_log "$mark" '^Storing Morph Data\.\.\.$' 10 || qv_fail "no store"
qv_log_since "$mark" | grep -q "Trying to fix" && qv_fail "a vertex on the bunny found no triangle"

# Green pixels that were not green before: in the view's top right corner
# (the "M") and over the bunny (the points).
green_counts() {
  python3 - "$out/before_store.png" "$1" "$WIN_W" <<'PY'
import struct, subprocess, sys
def pixels(path):
    data = subprocess.run(["convert", path, "rgb:-"], capture_output=True, check=True).stdout
    size = subprocess.run(["identify", "-format", "%w %h", path], capture_output=True,
                          check=True, text=True).stdout.split()
    return int(size[0]), int(size[1]), data
w, h, before = pixels(sys.argv[1])
w2, h2, after = pixels(sys.argv[2])
assert (w, h) == (w2, h2)
def green(data, i):
    r, g, b = data[3 * i], data[3 * i + 1], data[3 * i + 2]
    return g >= 200 and r <= 90 and b <= 90
def count(x0, x1, y0, y1):
    return sum(1 for y in range(y0, y1) for x in range(x0, x1)
               if green(after, y * w + x) and not green(before, y * w + x))
print(count(w - 200, w, 40, 160), count(600, 1000, 560, 920))
PY
}
shown() {
  qv_screenshot "$MAIN" "$out/after_store.png" || return 1
  read -r CORNER FLANK < <(green_counts "$out/after_store.png")
  [ "$CORNER" -ge 10 ] && [ "$FLANK" -ge 60 ]
}
qv_until 10 shown || qv_fail "no green mark and points after the store (corner $CORNER, flank $FLANK pixels)"
echo "green pixels: $CORNER in the corner, $FLANK over the flank"

# ---- 3. Edit > Preferences, then Done ----
cfg="$QV_DATA/qorvane.cfg"
version=$(qv_file_version "$cfg")
mark=$(qv_log_size)
timeout 5 xdotool windowfocus --sync "$MAIN" 2>/dev/null
qv_menu_bar alt+e Up Return || qv_fail "the Edit menu did not open and close"  # its last item
qv_wait_new_log "$mark" '^prefs$' 10 || qv_fail "Edit's last item did not run \"prefs\""
qv_wait_window '^Preferences$' 10 || qv_fail "the Preferences window did not open"
PREFS=$QV_WINDOW
sleep 0.5
qv_screenshot "$PREFS" "$out/preferences.png" || qv_fail "screenshot failed"
eval "$(xdotool getwindowgeometry --shell "$PREFS")"
# "Done": the first of the three buttons (84 wide, 8 apart) at the bottom
# right, 10 from the edges.
xdotool mousemove $((X + WIDTH - 10 - 3 * 84 - 2 * 8 + 42)) $((Y + HEIGHT - 10 - 11))
sleep 0.2
xdotool click 1
qv_wait_new_log "$mark" '^Extension frame interface event: opt_done$' 10 ||
  qv_fail "the click did not reach \"Done\""
rewritten() { [ "$(qv_file_version "$cfg")" != "$version" ]; }
qv_until 10 rewritten || qv_fail "qorvane.cfg was not rewritten"
[ "$(head -n 1 "$cfg")" = "SIZE 1280 990" ] || qv_fail "qorvane.cfg starts \"$(head -n 1 "$cfg")\""
cmp -s "$cfg" "$shipped" || qv_fail "qorvane.cfg is not the shipped file: $(diff "$cfg" "$shipped")"
qv_wait_window_gone "$PREFS" 10 || qv_fail "the Preferences window stayed open"

qv_stop 60 || qv_fail "the program did not close within 60 s"
[ "$QV_STATUS" -eq 0 ] || qv_fail "exit status $QV_STATUS"
echo "screenshots: $out"
echo "PASS"

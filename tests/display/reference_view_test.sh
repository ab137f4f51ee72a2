#!/usr/bin/env bash
# Starts qorvane with a reference mesh on the command line, waits until the
# reference is loaded and the 3D view painted, takes a screenshot of the
# main window and checks that the reference fills a plausible part of the
# 3D view with varied tones (check_reference_shot.py). Every wait is bounded
# and the program is ended on any way out (qv_display_lib.sh).
#
# usage: reference_view_test.sh <qorvane program> <mesh file> <output folder>
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/qv_display_lib.sh"

program=$1
mesh=$2
out=${3:-$(pwd)/reference_view}
mkdir -p "$out"

qv_require_file "$mesh" "test mesh"
qv_init

qv_start "$program" "$mesh"
qv_wait_main_window 60 || qv_fail "no main window within 60 s"
qv_wait_log '^Ready$' 60 || qv_fail "the reference was not loaded within 60 s"
grep -q '^Loaded reference model ' "$QV_LOG" || qv_fail "no reference model in the log"
qv_wait_log '^3D view painted$' 30 || qv_fail "the 3D view was not painted within 30 s"

# The paint may reach the X server some time after its log line (a slow
# GL): looks half a second apart, for at most ten seconds.
shot="$out/reference_view.png"
for attempt in $(seq 1 20); do
  qv_screenshot "$QV_WINDOW" "$shot" || qv_fail "screenshot failed"
  timeout 30 convert "$shot" "$QV_SCRATCH/shot.ppm" || qv_fail "cannot convert the screenshot"
  python3 "$here/check_reference_shot.py" "$QV_SCRATCH/shot.ppm" >"$QV_SCRATCH/check.txt" && break
  [ "$attempt" -lt 20 ] || { cat "$QV_SCRATCH/check.txt"; qv_fail "the view does not show the reference ($shot)"; }
  sleep 0.5
done
cat "$QV_SCRATCH/check.txt"
echo "screenshot: $shot"

qv_stop 60 || qv_fail "the program did not close within 60 s"
[ "$QV_STATUS" -eq 0 ] || qv_fail "exit status $QV_STATUS"
echo "PASS"

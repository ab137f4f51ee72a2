#!/usr/bin/env bash
# Starts qorvane with a reference mesh on the command line, waits until the
# reference is loaded and drawn, takes a screenshot of the main window and
# checks that the reference fills a plausible part of the 3D view with
# varied tones (check_reference_shot.py). Every wait is bounded and the
# program is killed on any way out.
#
# usage: reference_view_test.sh <qorvane program> <mesh file> <output folder>
set -u

program=$1
mesh=$2
out=${3:-$(pwd)/reference_view}
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$out"

if [ -z "${DISPLAY:-}" ]; then
  echo "FAIL: needs an X display (scripts/test runs this under xvfb-run)"
  exit 1
fi
[ -f "$mesh" ] || { echo "FAIL: no mesh at $mesh"; exit 1; }

scratch=$(mktemp -d)
pid=""
cleanup() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  fi
  rm -rf "$scratch"
}
trap cleanup EXIT

export HOME="$scratch/home"
export XDG_DATA_HOME="$scratch/data"
mkdir -p "$HOME"
log="$XDG_DATA_HOME/qorvane/qorvane_log.txt"

fail() {
  echo "FAIL: $*"
  [ -f "$log" ] && { echo "---- log file ----"; cat "$log"; }
  echo "---- program output ----"
  cat "$scratch/output.txt" 2>/dev/null
  exit 1
}

"$program" "$mesh" >"$scratch/output.txt" 2>&1 &
pid=$!

# The main window is the visible "Qorvane" window wider than the splash.
window=""
for _ in $(seq 1 120); do
  kill -0 "$pid" 2>/dev/null || fail "the program ended during start-up"
  for id in $(timeout 5 xdotool search --onlyvisible --name '^Qorvane' 2>/dev/null); do
    width=$(timeout 5 xdotool getwindowgeometry --shell "$id" 2>/dev/null | sed -n 's/^WIDTH=//p')
    if [ -n "$width" ] && [ "$width" -gt 800 ]; then
      window=$id
      break 2
    fi
  done
  sleep 0.5
done
[ -n "$window" ] || fail "no main window within 60 s"

# The reference load ends with "Ready" in the log and draws the view.
for _ in $(seq 1 120); do
  grep -q '^Ready$' "$log" 2>/dev/null && break
  kill -0 "$pid" 2>/dev/null || fail "the program ended while loading the reference"
  sleep 0.5
done
grep -q '^Ready$' "$log" 2>/dev/null || fail "the reference was not loaded within 60 s"
grep -q '^Loaded reference model ' "$log" || fail "no reference model in the log"
# Let the paint that follows the load reach the screen.
sleep 2

shot="$out/reference_view.png"
rm -f "$shot"
timeout 30 import -window "$window" "$shot" || fail "screenshot failed"
timeout 30 convert "$shot" "$scratch/shot.ppm" || fail "cannot convert the screenshot"
python3 "$here/check_reference_shot.py" "$scratch/shot.ppm" || fail "the view does not show the reference ($shot)"
echo "screenshot: $shot"

kill -TERM "$pid"
for _ in $(seq 1 40); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.25
done
kill -0 "$pid" 2>/dev/null && fail "the program did not close within 10 s"
wait "$pid"
pid=""
echo "PASS"

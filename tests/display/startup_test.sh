#!/usr/bin/env bash
# Starts qorvane with a fresh home and data folder, waits for the main
# window, takes a screenshot, checks the start-up lines of the log file in
# order, then asks the program to close (SIGTERM closes the main frame the
# orderly way) and checks the shutdown line. Every wait is bounded and the
# program is killed on any way out.
#
# usage: startup_test.sh <qorvane program> <output folder for the screenshot>
#                        [reference mesh, relative to the current folder]
set -u

program=$1
out=${2:-$(pwd)/startup}
reference=${3:-}
mkdir -p "$out"

if [ -z "${DISPLAY:-}" ]; then
  echo "FAIL: needs an X display (scripts/test runs this under xvfb-run)"
  exit 1
fi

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

fail() {
  echo "FAIL: $*"
  if [ -f "$log" ]; then
    echo "---- log file ----"
    cat "$log"
  fi
  echo "---- program output ----"
  cat "$scratch/output.txt" 2>/dev/null
  exit 1
}

export HOME="$scratch/home"
export XDG_DATA_HOME="$scratch/data"
mkdir -p "$HOME"
data="$XDG_DATA_HOME/qorvane"
log="$data/qorvane_log.txt"

if [ -n "$reference" ]; then
  [ -f "$reference" ] || { echo "FAIL: no test mesh $reference"; exit 1; }
  "$program" "$reference" >"$scratch/output.txt" 2>&1 &
else
  "$program" >"$scratch/output.txt" 2>&1 &
fi
pid=$!

# The main window: the splash is also called "Qorvane", so wait for a
# visible window of that name that is larger than the splash picture.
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
echo "main window: $window ($(timeout 5 xdotool getwindowname "$window"))"

# The OpenGL part of start-up runs once the window is shown; wait for the
# last of its fixed lines, or for the mesh named on the command line.
ready='^Logotex: '
[ -n "$reference" ] && ready='^Loaded reference model '
for _ in $(seq 1 60); do
  grep -q -E "$ready" "$log" 2>/dev/null && break
  kill -0 "$pid" 2>/dev/null || fail "the program ended during start-up"
  sleep 0.5
done
sleep 1

shot="$out/startup.png"
rm -f "$shot"
timeout 30 import -window root "$shot" || fail "screenshot failed"
[ -s "$shot" ] || fail "empty screenshot"
spread=$(timeout 30 convert "$shot" -format '%[fx:standard_deviation]' info: 2>/dev/null)
awk -v s="$spread" 'BEGIN { exit !(s > 0.01) }' || fail "screenshot is one flat colour ($spread)"
echo "screenshot: $shot"

[ -f "$log" ] || fail "no log file at $log"

# The start-up lines, each a regular expression for one whole line, in the
# order the log must hold them (other lines may come between).
expected=(
  '^Qorvane started$'
  '^Version: 2\.00$'
  '^Target: L64$'
  '^Build no:13647$'
  '^Build date: Wed Sep 12 09:26:15 2012$'
  '^Operating System:$'
  '^Linux'
  '^Application Data folder:$'
  "^${data//./\\.}\$"
  '^Data tree: [1-9][0-9]* files added, 0 updated from '
  '^Number of threads set to [1-9][0-9]*\.$'
  '^OpenGL vendor: .+'
  '^OpenGL renderer: .+'
  '^OpenGL version: [0-9]'
  '^Linux checking OpenGL extensions\.\.\.$'
  '^GL_ARB_fragment_shader is available\.$'
  '^GL_ARB_vertex_shader is available\.$'
  '^GL_ARB_shader_objects is available\.$'
  '^GL_ARB_shading_language_100 is available\.$'
  '^GL_EXT_framebuffer_object is (NOT )?available\.$'
  '^GL_ARB_vertex_buffer_object is available\.$'
  '^Logotex: [0-9]+$'
)
line_no=0
for pattern in "${expected[@]}"; do
  found=$(tail -n +"$((line_no + 1))" "$log" | grep -n -m1 -E -- "$pattern" | cut -d: -f1)
  [ -n "$found" ] || fail "log line /$pattern/ missing after line $line_no"
  line_no=$((line_no + found))
done
[ "$(sed -n 2p "$log")" = "Qorvane started" ] || fail "second log line is not 'Qorvane started'"
grep -q -E 'Error|Fatal' "$log" && fail "errors in the start-up log"
echo "start-up lines: all ${#expected[@]} in order"

if [ -n "$reference" ]; then
  # Named relative to where the program was started, not to the working
  # folder start-up moves to.
  absolute="$(cd "$(dirname "$reference")" && pwd)/$(basename "$reference")"
  grep -q -F -x "Loaded reference model $absolute" "$log" ||
    fail "the command-line mesh $absolute was not loaded"
  echo "reference loaded: $absolute"
fi

# The working folder was provided from the installed data tree.
[ -s "$data/Data/Images/qv_splash.tex" ] || fail "the data tree was not provided"
[ -f "$data/qv_dynamic.cfg" ] || fail "qv_dynamic.cfg was not written"

# An orderly close: the log ends with the shutdown line.
kill -TERM "$pid"
for _ in $(seq 1 40); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.25
done
kill -0 "$pid" 2>/dev/null && fail "the program did not close within 10 s"
wait "$pid"
status=$?
pid=""
[ "$status" -eq 0 ] || fail "exit status $status"
[ "$(tail -n 1 "$log")" = "Qorvane shutdown" ] || fail "the log does not end with 'Qorvane shutdown'"
echo "PASS"

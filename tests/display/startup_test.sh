#!/usr/bin/env bash
# Starts qorvane with a fresh home and data folder, waits for the main
# window and for the first paint of the 3D view, takes a screenshot, checks
# the start-up lines of the log file in order, then asks the program to
# close (SIGTERM closes the main frame the orderly way) and checks the
# shutdown line. Every wait is bounded and the program is ended on any way
# out (qv_display_lib.sh).
#
# usage: startup_test.sh <qorvane program> <output folder for the screenshot>
#                        [reference mesh, relative to the current folder]
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/qv_display_lib.sh"

program=$1
out=${2:-$(pwd)/startup}
reference=${3:-}
mkdir -p "$out"

[ -n "$reference" ] && qv_require_file "$reference" "test mesh"
qv_init

if [ -n "$reference" ]; then
  qv_start "$program" "$reference"
else
  qv_start "$program"
fi

qv_wait_main_window 60 || qv_fail "no main window within 60 s"
echo "main window: $QV_WINDOW ($(xdotool getwindowname "$QV_WINDOW"))"

# A mesh named on the command line is loaded before the first paint.
if [ -n "$reference" ]; then
  qv_wait_log '^Ready$' 60 || qv_fail "the command-line mesh was not loaded within 60 s"
fi
qv_wait_log '^3D view painted$' 30 || qv_fail "the 3D view was not painted within 30 s"

shot="$out/startup.png"
qv_screenshot root "$shot" || qv_fail "screenshot failed"
spread=$(timeout 30 convert "$shot" -format '%[fx:standard_deviation]' info: 2>/dev/null)
awk -v s="$spread" 'BEGIN { exit !(s > 0.01) }' || qv_fail "screenshot is one flat colour ($spread)"
echo "screenshot: $shot"

# The floating windows shown at start-up lie side by side: none covers
# another (the log window at the bottom left, the tool palette with the
# first tool's options beside it).
rects=()
for title in 'Log Window' 'QV' 'Tool Options'; do
  id=$(xdotool search --all --onlyvisible --pid "$QV_PID" --name "^$title\$" 2>/dev/null | head -n 1)
  [ -n "$id" ] || qv_fail "no window '$title' at start-up"
  eval "$(xdotool getwindowgeometry --shell "$id")"
  rects+=("$title:$X:$Y:$WIDTH:$HEIGHT")
done
for ((i = 0; i < ${#rects[@]}; ++i)); do
  for ((j = i + 1; j < ${#rects[@]}; ++j)); do
    IFS=: read -r a ax ay aw ah <<<"${rects[i]}"
    IFS=: read -r b bx by bw bh <<<"${rects[j]}"
    if ((ax < bx + bw && bx < ax + aw && ay < by + bh && by < ay + ah)); then
      qv_fail "'$a' ($aw x $ah at $ax,$ay) overlaps '$b' ($bw x $bh at $bx,$by)"
    fi
  done
done
echo "floating windows apart: ${rects[*]}"

# The start-up lines, each a regular expression for one whole line, in the
# order the log must hold them (other lines may come between).
expected=(
  '^Qorvane started$'
  '^Version: 2\.00$'
  '^Target: L64$'
  '^Build no:13647$'
  '^Build date: (Mon|Tue|Wed|Thu|Fri|Sat|Sun) [A-Z][a-z]{2} [ 0-9][0-9] [0-9]{2}:[0-9]{2}:[0-9]{2} 20[0-9]{2}$'
  '^Operating System:$'
  '^Linux'
  '^Application Data folder:$'
  "^${QV_DATA//./\\.}\$"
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
[ -n "$reference" ] && expected+=('^Loaded reference model ' '^Ready$')
expected+=('^3D view painted$')
line_no=0
for pattern in "${expected[@]}"; do
  found=$(tail -n +"$((line_no + 1))" "$QV_LOG" | grep -n -m1 -E -- "$pattern" | cut -d: -f1)
  [ -n "$found" ] || qv_fail "log line /$pattern/ missing after line $line_no"
  line_no=$((line_no + found))
done
[ "$(sed -n 2p "$QV_LOG")" = "Qorvane started" ] || qv_fail "second log line is not 'Qorvane started'"
grep -q -E 'Error|Fatal' "$QV_LOG" && qv_fail "errors in the start-up log"
echo "start-up lines: all ${#expected[@]} in order"

if [ -n "$reference" ]; then
  # Named relative to where the program was started, not to the working
  # folder start-up moves to.
  absolute="$(cd "$(dirname "$reference")" && pwd)/$(basename "$reference")"
  grep -q -F -x "Loaded reference model $absolute" "$QV_LOG" ||
    qv_fail "the command-line mesh $absolute was not loaded"
  echo "reference loaded: $absolute"
fi

# The working folder was provided from the installed data tree.
[ -s "$QV_DATA/Data/Images/qv_splash.tex" ] || qv_fail "the data tree was not provided"
[ -s "$QV_DATA/Data/Samples/bunny.obj" ] || qv_fail "the sample meshes were not provided"
[ -f "$QV_DATA/qv_dynamic.cfg" ] || qv_fail "qv_dynamic.cfg was not written"

# An orderly close: the log ends with the shutdown line.
qv_stop 60 || qv_fail "the program did not close within 60 s"
[ "$QV_STATUS" -eq 0 ] || qv_fail "exit status $QV_STATUS"
[ "$(tail -n 1 "$QV_LOG")" = "Qorvane shutdown" ] || qv_fail "the log does not end with 'Qorvane shutdown'"
echo "PASS"

#!/usr/bin/env bash
# A termination signal while a modal window is up must end the modal loop and
# close the program the orderly way within a second: the process exits with
# status 0 and the log ends with its shutdown line. Two modal windows are
# tried, both reached by naming a missing reference on the command line:
# the message "Could not open ... Please locate it." and, after it is
# answered, the file chooser that follows. Every wait is bounded and the
# program is killed on every way out.
#
# usage: terminate_modal_test.sh <qorvane program> [output folder for screenshots]
set -u

program=$1
out=${2:-}
if [ -z "${DISPLAY:-}" ]; then
  echo "FAIL: needs an X display (scripts/test runs this under xvfb-run)"
  exit 1
fi
[ -x "$program" ] || { echo "FAIL: no program at $program"; exit 1; }
[ -n "$out" ] && mkdir -p "$out"

scratch=$(mktemp -d)
pid=""
stop() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  fi
  pid=""
}
trap 'stop; rm -rf "$scratch"' EXIT

export HOME="$scratch/home"
export XDG_DATA_HOME="$scratch/data"
mkdir -p "$HOME" "$scratch/meshes"
log="$XDG_DATA_HOME/qorvane/qorvane_log.txt"
missing="$scratch/meshes/missing.obj"

fail() {
  echo "FAIL: $*"
  [ -f "$log" ] && { echo "---- log file ----"; cat "$log"; }
  echo "---- program output ----"
  cat "$scratch/output.txt" 2>/dev/null
  exit 1
}

# The visible top-level windows of the dialog type, one "id name" a line.
# Without a window manager the top-level windows are the root's children.
dialogs() {
  local id
  for id in $(timeout 5 xdotool search --onlyvisible --maxdepth 1 --name '' 2>/dev/null); do
    if timeout 5 xprop -id "$id" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q DIALOG; then
      echo "$id $(timeout 5 xdotool getwindowname "$id" 2>/dev/null)"
    fi
  done
}

# Waits (at most the given seconds) for a dialog whose name matches the
# pattern; prints its id.
wait_dialog() {
  local pattern=$1 seconds=$2 found
  for _ in $(seq 1 $((seconds * 4))); do
    kill -0 "$pid" 2>/dev/null || return 1
    found=$(dialogs | awk -v p="$pattern" '{ id = $1; $1 = ""; sub(/^ /, ""); if ($0 ~ p) { print id; exit } }')
    [ -n "$found" ] && { echo "$found"; return 0; }
    sleep 0.25
  done
  return 1
}

shot() {
  [ -n "$out" ] && timeout 30 import -window root "$out/$1.png" 2>/dev/null
}

# Sends SIGTERM and expects the process to be gone within a second, with
# status 0 and the shutdown line last in the log.
terminate_within_a_second() {
  local what=$1 start now status
  start=$(date +%s%N)
  kill -TERM "$pid"
  while kill -0 "$pid" 2>/dev/null; do
    now=$(date +%s%N)
    if [ $(((now - start) / 1000000)) -gt 1000 ]; then
      echo "still on screen:"
      dialogs
      shot "${what}_stuck"
      fail "$what: the program still runs a second after SIGTERM"
    fi
    sleep 0.02
  done
  now=$(date +%s%N)
  wait "$pid"
  status=$?
  pid=""
  echo "$what: ended $(((now - start) / 1000000)) ms after SIGTERM"
  [ "$status" -eq 0 ] || fail "$what: exit status $status"
  [ "$(tail -n 1 "$log")" = "Qorvane shutdown" ] || fail "$what: the log does not end with 'Qorvane shutdown'"
}

start() {
  "$program" "$missing" >"$scratch/output.txt" 2>&1 &
  pid=$!
  # The message box is titled with the toolkit's default caption, which
  # GTK leaves empty: it is the untitled dialog.
  box=$(wait_dialog '^$' 60) || fail "$1: no message box for the missing reference"
  grep -q -F "$missing" "$log" || fail "$1: the missing reference is not in the log"
}

# 1. The message box.
start "message box"
shot message_box
terminate_within_a_second "message box"

# 2. The chooser that follows the message box once it is answered.
start "file chooser"
# GTK ignores keys sent to a window; the box gets the focus and the key.
timeout 5 xdotool windowfocus --sync "$box"
timeout 5 xdotool key Return
wait_dialog '^Load Highres Reference Mesh$' 30 >/dev/null ||
  fail "file chooser: no chooser after the message box"
shot file_chooser
terminate_within_a_second "file chooser"
echo "PASS"

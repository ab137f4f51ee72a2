#!/usr/bin/env bash
# A run that ends without its shutdown line is a crash: the next start in
# the same data folder must notice it from the log and offer to recover the
# automatic backup ("Recover autosave data"). The program is killed at the
# end of each run; every wait is bounded.
#
# usage: crash_recovery_test.sh <qorvane program>
set -u

program=$1
if [ -z "${DISPLAY:-}" ]; then
  echo "FAIL: needs an X display (scripts/test runs this under xvfb-run)"
  exit 1
fi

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
mkdir -p "$HOME"
log="$XDG_DATA_HOME/qorvane/qorvane_log.txt"

fail() {
  echo "FAIL: $*"
  [ -f "$log" ] && { echo "---- log file ----"; cat "$log"; }
  exit 1
}

# Waits (at most the given seconds) for a visible window whose name matches.
wait_window() {
  local pattern=$1 seconds=$2
  for _ in $(seq 1 $((seconds * 2))); do
    kill -0 "$pid" 2>/dev/null || return 1
    timeout 5 xdotool search --onlyvisible --name "$pattern" >/dev/null 2>&1 && return 0
    sleep 0.5
  done
  return 1
}

# First run: started, then killed the hard way once it is up.
"$program" >"$scratch/run1.txt" 2>&1 &
pid=$!
wait_window '^Qorvane.*untitled' 60 || fail "first run: no main window"
for _ in $(seq 1 40); do
  grep -q '^Logotex: ' "$log" 2>/dev/null && break
  sleep 0.5
done
stop
[ "$(sed -n 2p "$log")" = "Qorvane started" ] || fail "first run: no start line"
[ "$(tail -n 1 "$log")" != "Qorvane shutdown" ] || fail "first run: a shutdown line after a kill"

# Second run: the crash is seen and the recovery is offered.
"$program" >"$scratch/run2.txt" 2>&1 &
pid=$!
# The offer to send the crash report comes first; it is declined.
wait_window '^Confirm crash report$' 60 || fail "second run: no crash-report offer"
offer=$(timeout 5 xdotool search --onlyvisible --name '^Confirm crash report$' | head -n 1)
timeout 5 xdotool windowfocus --sync "$offer" 2>/dev/null
timeout 5 xdotool key Escape
wait_window '^Recover autosave data$' 60 || fail "second run: no recovery question"
echo "recovery question shown"
stop
echo "PASS"

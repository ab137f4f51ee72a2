# Helpers shared by the display test scripts; source it, then call qv_init.
#
# Each run of the program gets a fresh home and data folder in a scratch
# folder. Every wait is bounded and returns non-zero when its time is up or
# the program has ended: the caller checks it, usually with "|| qv_fail".
# On every way out (the end of the script, a failure, an interrupt) a program
# still running gets SIGTERM, then SIGKILL if it has not ended within five
# seconds, and the scratch folder is removed.
#
# After qv_init:
#   QV_SCRATCH  scratch folder (removed at exit)
#   QV_DATA     the program's working folder ($XDG_DATA_HOME/qorvane)
#   QV_LOG      its log file
# After qv_start:
#   QV_PID      the program's process id ("" once it has ended and been reaped)
#   QV_OUTPUT   its standard output and error
# After qv_wait_window / qv_wait_main_window:
#   QV_WINDOW   the window found

QV_SCRATCH=""
QV_PID=""
QV_OUTPUT=""
QV_WINDOW=""
QV_STATUS=""
QV_RUNS=0

# Ends the program if it still runs: SIGTERM first, SIGKILL after `seconds`.
_qv_end_program() {
  local seconds=${1:-5}
  [ -n "$QV_PID" ] || return 0
  if kill -0 "$QV_PID" 2>/dev/null; then
    kill -TERM "$QV_PID" 2>/dev/null
    local tick
    for ((tick = 0; tick < seconds * 4; ++tick)); do
      kill -0 "$QV_PID" 2>/dev/null || break
      sleep 0.25
    done
    kill -0 "$QV_PID" 2>/dev/null && kill -KILL "$QV_PID" 2>/dev/null
  fi
  wait "$QV_PID" 2>/dev/null
  QV_PID=""
}

_qv_on_exit() {
  _qv_end_program 5
  [ -n "$QV_SCRATCH" ] && rm -rf "$QV_SCRATCH"
}

# Needs an X display; makes the scratch folder, the fresh home and data
# folder, and sets the traps.
qv_init() {
  if [ -z "${DISPLAY:-}" ]; then
    echo "FAIL: needs an X display (scripts/test runs this under xvfb-run)"
    exit 1
  fi
  local tool
  for tool in xdotool import convert; do
    command -v "$tool" >/dev/null 2>&1 || { echo "FAIL: $tool is not installed (scripts/setup)"; exit 1; }
  done
  QV_SCRATCH=$(mktemp -d) || { echo "FAIL: no scratch folder"; exit 1; }
  trap _qv_on_exit EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM
  export HOME="$QV_SCRATCH/home"
  export XDG_DATA_HOME="$QV_SCRATCH/data"
  mkdir -p "$HOME"
  QV_DATA="$XDG_DATA_HOME/qorvane"
  QV_LOG="$QV_DATA/qorvane_log.txt"
}

# Fails at once, before anything starts, when an input file is missing.
qv_require_file() {
  local path=$1 what=${2:-input file}
  [ -f "$path" ] || { echo "FAIL: missing $what: $path"; exit 1; }
}

# Prints the reason, the log file and the program's output, and ends the
# script (the exit trap ends the program).
qv_fail() {
  echo "FAIL: $*"
  if [ -n "$QV_PID" ] && ! kill -0 "$QV_PID" 2>/dev/null; then
    wait "$QV_PID" 2>/dev/null
    echo "(the program had ended, exit status $?)"
    QV_PID=""
  fi
  if [ -n "${QV_LOG:-}" ] && [ -f "$QV_LOG" ]; then
    echo "---- log file ----"
    cat "$QV_LOG"
  fi
  if [ -n "$QV_OUTPUT" ] && [ -f "$QV_OUTPUT" ]; then
    echo "---- program output ----"
    cat "$QV_OUTPUT"
  fi
  exit 1
}

qv_running() { [ -n "$QV_PID" ] && kill -0 "$QV_PID" 2>/dev/null; }

# Starts the program in the background with the given arguments.
qv_start() {
  QV_RUNS=$((QV_RUNS + 1))
  QV_OUTPUT="$QV_SCRATCH/output$QV_RUNS.txt"
  "$@" >"$QV_OUTPUT" 2>&1 &
  QV_PID=$!
}

# Waits at most `seconds` for a visible window of the program whose name
# matches the regular expression and which is at least `min_width` wide.
qv_wait_window() {
  local pattern=$1 seconds=$2 min_width=${3:-0}
  local tick id width
  QV_WINDOW=""
  for ((tick = 0; tick < seconds * 2; ++tick)); do
    qv_running || return 1
    for id in $(timeout 5 xdotool search --onlyvisible --pid "$QV_PID" --name "$pattern" 2>/dev/null); do
      if [ "$min_width" -gt 0 ]; then
        width=$(timeout 5 xdotool getwindowgeometry --shell "$id" 2>/dev/null | sed -n 's/^WIDTH=//p')
        [ -n "$width" ] && [ "$width" -ge "$min_width" ] || continue
      fi
      QV_WINDOW=$id
      return 0
    done
    sleep 0.5
  done
  return 1
}

# The main frame: the splash is also called "Qorvane", but is narrower.
qv_wait_main_window() {
  qv_wait_window '^Qorvane' "$1" 800
}

# Waits at most `seconds` for a line of the log matching the extended
# regular expression.
qv_wait_log() {
  local pattern=$1 seconds=$2 tick
  for ((tick = 0; tick < seconds * 4; ++tick)); do
    grep -q -E -- "$pattern" "$QV_LOG" 2>/dev/null && return 0
    qv_running || break
    sleep 0.25
  done
  # A last look: the line may have come just before the program ended.
  grep -q -E -- "$pattern" "$QV_LOG" 2>/dev/null
}

# Saves a screenshot of a window (or "root") as a PNG file.
qv_screenshot() {
  local window=$1 file=$2
  rm -f "$file"
  timeout 30 import -window "$window" "$file" 2>/dev/null && [ -s "$file" ]
}

# Asks the program to close (SIGTERM closes the main frame the orderly way)
# and waits at most `seconds`; QV_STATUS holds its exit status. Non-zero
# when it did not end in time (it is then killed).
qv_stop() {
  local seconds=${1:-10} tick
  QV_STATUS=""
  [ -n "$QV_PID" ] || return 1
  kill -TERM "$QV_PID" 2>/dev/null
  for ((tick = 0; tick < seconds * 4; ++tick)); do
    kill -0 "$QV_PID" 2>/dev/null || break
    sleep 0.25
  done
  if kill -0 "$QV_PID" 2>/dev/null; then
    kill -KILL "$QV_PID" 2>/dev/null
    wait "$QV_PID" 2>/dev/null
    QV_PID=""
    return 1
  fi
  wait "$QV_PID"
  QV_STATUS=$?
  QV_PID=""
  return 0
}

# Ends the program the hard way, as a crash would.
qv_kill() {
  [ -n "$QV_PID" ] || return 0
  kill -KILL "$QV_PID" 2>/dev/null
  wait "$QV_PID" 2>/dev/null
  QV_PID=""
}

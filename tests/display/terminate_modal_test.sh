#!/usr/bin/env bash
# A termination signal while a modal window is up must end the modal loop and
# close the program the orderly way within a few seconds: the process exits with
# status 0 and the log ends with its shutdown line. Two modal windows are
# tried, both reached by naming a missing reference on the command line:
# the message "Could not open ... Please locate it." and, after it is
# answered, the file chooser that follows. A third comes before the main
# window exists: "Multiple Qorvane instances detected!", for a start while
# another holds the single-instance lock; the signal ends that start too. Every wait is bounded and the
# program is ended on any way out (qv_display_lib.sh).
#
# usage: terminate_modal_test.sh <qorvane program> [output folder for screenshots]
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/qv_display_lib.sh"

program=$1
out=${2:-}
[ -x "$program" ] || { echo "FAIL: no program at $program"; exit 1; }
[ -n "$out" ] && mkdir -p "$out"

qv_init xprop
mkdir -p "$QV_SCRATCH/meshes"
missing="$QV_SCRATCH/meshes/missing.obj"

shot() {
  [ -n "$out" ] && qv_screenshot root "$out/$1.png"
}

# Sends SIGTERM and expects the process to be gone within thirty seconds,
# with status 0 and the shutdown line last in the log. It takes well under a
# second on an idle machine, and more than five on a loaded two-core one,
# where the orderly shutdown (history and settings saved) waits its turn
# without anything being wrong. A program that ignores the signal in a modal
# loop never ends, and fails either way; the wait returns as soon as the
# program has gone.
kEndLimitMs=30000
terminate_in_time() {
  local what=$1
  if ! qv_signal_end TERM "$kEndLimitMs"; then
    echo "still on screen:"
    qv_dialogs
    shot "${what}_stuck"
    qv_fail "$what: the program still runs $((kEndLimitMs / 1000)) seconds after SIGTERM"
  fi
  echo "$what: ended $QV_END_MS ms after SIGTERM"
  [ "$QV_STATUS" -eq 0 ] || qv_fail "$what: exit status $QV_STATUS"
  [ "$(tail -n 1 "$QV_LOG")" = "Qorvane shutdown" ] || qv_fail "$what: the log does not end with 'Qorvane shutdown'"
}

# Starts the program with the missing reference and waits for its message
# box (QV_WINDOW).
start_with_missing_reference() {
  qv_start "$program" "$missing"
  # The message box is titled with the toolkit's default caption.
  qv_wait_dialog '^Message$' 60 || qv_fail "$1: no message box for the missing reference"
  grep -q -F "$missing" "$QV_LOG" || qv_fail "$1: the missing reference is not in the log"
}

# 1. The message box.
start_with_missing_reference "message box"
shot message_box
terminate_in_time "message box"

# 2. The chooser that follows the message box once it is answered.
start_with_missing_reference "file chooser"
qv_answer "$QV_WINDOW" Return || qv_fail "file chooser: the message box did not close on Return"
qv_wait_dialog '^Load Highres Reference Mesh$' 30 ||
  qv_fail "file chooser: no chooser after the message box"
shot file_chooser
terminate_in_time "file chooser"

# 3. The refused start's message. The toolkit's lock in the home folder,
# private to the user, names a process that runs: another instance in the
# middle of its own test.
command sleep 600 &
holder=$!
qv_at_exit qv_end_process "$holder" 1
lock="$HOME/QORVANE1.0-$(id -un)"
echo "$holder" >"$lock"
chmod 600 "$lock"
log_before=$(qv_log_size)
qv_start "$program" "$missing"
qv_wait_dialog '^Qorvane$' 60 || qv_fail "instances: no message for the refused start"
shot instances
qv_signal_end TERM "$kEndLimitMs" ||
  qv_fail "instances: the program still runs $((kEndLimitMs / 1000)) seconds after SIGTERM"
echo "instances: ended $QV_END_MS ms after SIGTERM (status $QV_STATUS)"
[ "$(qv_log_size)" = "$log_before" ] || qv_fail "instances: the refused start wrote to the log"
rm -f "$lock"
echo "PASS"

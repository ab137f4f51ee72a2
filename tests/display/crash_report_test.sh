#!/usr/bin/env bash
# A run that dies of SIGSEGV leaves a crash report holding its log in
# "Reports"; the next start offers to send it ("Confirm crash report"), asks
# for a comment and an e-mail address (both cancelled here), sends the report
# to a stand-in server on 127.0.0.1 (through QORVANE_REPORT_URL), shows the
# server's reply, says nothing of a recovery (the run had nothing unsaved)
# and empties "Reports". Every wait is bounded; the program and the server are
# ended on any way out (qv_display_lib.sh).
#
# usage: crash_report_test.sh <qorvane program> <output folder for screenshots>
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/qv_display_lib.sh"

program=$1
out=${2:-$(pwd)/crash_report}
mkdir -p "$out"
qv_init
received="$QV_SCRATCH/received"
mkdir -p "$received"

# The stand-in server, alive for at most three minutes.
python3 "$here/report_server.py" "$QV_SCRATCH/port" "$received" \
  "Thank you, report received.#" 180 &
qv_at_exit qv_end_process $! 5
for ((tick = 0; tick < 40; ++tick)); do
  [ -s "$QV_SCRATCH/port" ] && break
  sleep 0.25
done
[ -s "$QV_SCRATCH/port" ] || qv_fail "the report server did not start"
export QORVANE_REPORT_URL="http://127.0.0.1:$(cat "$QV_SCRATCH/port")"

# Saves a screenshot of the screen; one that fails is only said.
shot() {
  qv_screenshot root "$out/$1.png" || echo "(no screenshot $1.png)"
}

# Waits for the named dialog and answers it with a key.
answer() {
  local pattern=$1 seconds=$2 key=$3 what=$4 screenshot=${5:-}
  qv_wait_window "$pattern" "$seconds" || qv_fail "no $what"
  [ -n "$screenshot" ] && shot "$screenshot"
  qv_answer "$QV_WINDOW" "$key" || qv_fail "the $what did not close on $key"
}

# First run: up, then a fatal signal.
qv_start "$program"
qv_wait_window '^Qorvane.*untitled' 60 || qv_fail "first run: no main window"
qv_wait_log '^Logotex: ' 20 || qv_fail "first run: start-up did not finish"
qv_signal_end SEGV 30000 || qv_fail "first run: still running 30 s after SIGSEGV"
[ "$QV_STATUS" -eq $((128 + 11)) ] || qv_fail "first run: ended with status $QV_STATUS, not by SIGSEGV"
report=$(ls "$QV_DATA/Reports"/* 2>/dev/null | head -n 1)
[ -n "$report" ] || qv_fail "no crash report in Reports"
grep -q '^Signal: 11 (SIGSEGV)$' "$report" || qv_fail "the report does not name the signal"
grep -q '^Qorvane started$' "$report" || qv_fail "the report does not hold the log"
grep -q '^Logotex: ' "$report" || qv_fail "the report does not hold the whole log"
echo "crash report written: $(basename "$report")"

# Second run: the offer, the two questions, the upload and the reply.
qv_start "$program"
qv_wait_window '^Confirm crash report$' 60 || qv_fail "no crash-report offer"
qv_until 5 qv_centred "$QV_WINDOW" || qv_fail "the crash-report offer is not in the middle of the screen"
shot offer
qv_answer "$QV_WINDOW" Return || qv_fail "the crash-report offer did not close on Return"
answer '^User feedback$' 20 Escape "comment question"
answer '^User feedback$' 20 Escape "e-mail question"
answer '^Message from server$' 30 Return "message from the server" server_message
qv_wait_window '^Qorvane.*untitled' 60 || qv_fail "second run: no main window"
qv_wait_log '^Number of threads set to ' 20 || qv_fail "second run: start-up did not finish"
grep -q '^Nothing to recover' "$QV_LOG" && qv_fail "second run: a recovery told after a run with nothing unsaved"

sent="$received/1_bugtrap.php"
[ -f "$sent" ] || qv_fail "the server received no report"
grep -q 'name="crash"; filename="' "$sent" || qv_fail "the form has no crash file"
grep -q '^Signal: 11 (SIGSEGV)' "$sent" || qv_fail "the report sent is not the crash report"
grep -q 'NONE (canceled)' "$sent" || qv_fail "the cancelled comment was not sent as such"
grep -q 'NOMAIL (canceled)' "$sent" || qv_fail "the cancelled e-mail was not sent as such"
grep -q "^Removing Reports/$(basename "$report") Done$" "$QV_LOG" || qv_fail "the report was not removed"
[ -z "$(ls "$QV_DATA/Reports")" ] || qv_fail "Reports is not empty"
echo "report sent and removed"

# An orderly end leaves the shutdown line: the next start offers nothing.
qv_stop 60 || qv_fail "the program did not close within 60 s of SIGTERM"
[ "$(tail -n 1 "$QV_LOG")" = "Qorvane shutdown" ] || qv_fail "no shutdown line after SIGTERM"

# A run that left a report, then SIGTERM while the next start offers the
# report: the offer ends as declined (nothing is sent) and the program
# closes the orderly way, with status 0 and the shutdown line last.
qv_start "$program"
qv_wait_window '^Qorvane.*untitled' 60 || qv_fail "third run: no main window"
qv_wait_log '^Number of threads set to ' 20 || qv_fail "third run: start-up did not finish"
qv_kill
# A kill writes no report; one is put where a crash leaves it, so that the
# next start has one to offer.
printf 'Qorvane crash report\nSignal: 11 (SIGSEGV)\n' >"$QV_DATA/Reports/crash-1-1.txt"
sent_before=$(ls "$received" | grep -c bugtrap)
qv_start "$program"
qv_wait_window '^Confirm crash report$' 60 || qv_fail "fourth run: no crash-report offer"
shot offer_before_sigterm
if ! qv_signal_end TERM 60000; then
  shot offer_after_sigterm
  qv_fail "fourth run: still running 60 s after SIGTERM at the crash-report offer"
fi
echo "SIGTERM at the crash-report offer: ended after $QV_END_MS ms"
[ "$QV_STATUS" -eq 0 ] || qv_fail "fourth run: ended with status $QV_STATUS after SIGTERM"
[ "$(tail -n 1 "$QV_LOG")" = "Qorvane shutdown" ] ||
  qv_fail "fourth run: no shutdown line after SIGTERM at the crash-report offer"
[ "$(ls "$received" | grep -c bugtrap)" -eq "$sent_before" ] ||
  qv_fail "a report was sent although the offer ended with SIGTERM"
echo "PASS"

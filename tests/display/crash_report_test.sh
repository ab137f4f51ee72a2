#!/usr/bin/env bash
# A run that dies of SIGSEGV leaves a crash report holding its log in
# "Reports"; the next start offers to send it ("Confirm crash report"), asks
# for a comment and an e-mail address (both cancelled here), sends the report
# to a stand-in server on 127.0.0.1 (through QORVANE_REPORT_URL), shows the
# server's reply, offers to recover the backup and empties "Reports". Every
# wait is bounded; the program and the server are stopped on any way out.
#
# usage: crash_report_test.sh <qorvane program> <output folder for screenshots>
set -u

program=$1
out=${2:-$(pwd)/crash_report}
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$out"
if [ -z "${DISPLAY:-}" ]; then
  echo "FAIL: needs an X display (scripts/test runs this under xvfb-run)"
  exit 1
fi

scratch=$(mktemp -d)
pid=""
server=""
stop_program() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  fi
  pid=""
}
cleanup() {
  stop_program
  if [ -n "$server" ]; then
    touch "$scratch/received/stop"
    kill "$server" 2>/dev/null
    wait "$server" 2>/dev/null
  fi
  rm -rf "$scratch"
}
trap cleanup EXIT

export HOME="$scratch/home"
export XDG_DATA_HOME="$scratch/data"
mkdir -p "$HOME" "$scratch/received"
data="$XDG_DATA_HOME/qorvane"
log="$data/qorvane_log.txt"

fail() {
  echo "FAIL: $*"
  [ -f "$log" ] && { echo "---- log file ----"; cat "$log"; }
  for f in "$scratch"/run*.txt; do [ -f "$f" ] && { echo "---- $f ----"; cat "$f"; }; done
  exit 1
}

# The id of a visible window whose name matches, waiting at most the given
# seconds; nothing when there is none (or the program has ended).
find_window() {
  local pattern=$1 seconds=$2 id
  for _ in $(seq 1 $((seconds * 2))); do
    kill -0 "$pid" 2>/dev/null || return 1
    id=$(timeout 5 xdotool search --onlyvisible --name "$pattern" 2>/dev/null | head -n 1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.5
  done
  return 1
}

# Answers a dialog with a key, and waits until it has gone.
answer() {
  local id=$1 key=$2
  # Without a window manager the new dialog may not have the focus yet; the
  # key goes through XTEST to the focused window, as a user's would.
  timeout 5 xdotool windowfocus --sync "$id" 2>/dev/null
  timeout 5 xdotool key "$key"
  for _ in $(seq 1 20); do
    timeout 5 xdotool getwindowname "$id" >/dev/null 2>&1 || return 0
    timeout 5 xdotool search --onlyvisible --name . 2>/dev/null | grep -qx "$id" || return 0
    sleep 0.25
  done
  return 1
}

# The stand-in server, alive for at most three minutes.
python3 "$here/report_server.py" "$scratch/port" "$scratch/received" \
  "Thank you, report received.#" 180 &
server=$!
for _ in $(seq 1 40); do [ -s "$scratch/port" ] && break; sleep 0.25; done
[ -s "$scratch/port" ] || fail "the report server did not start"
export QORVANE_REPORT_URL="http://127.0.0.1:$(cat "$scratch/port")"

# First run: up, then a fatal signal.
"$program" >"$scratch/run1.txt" 2>&1 &
pid=$!
find_window '^Qorvane.*untitled' 60 >/dev/null || fail "first run: no main window"
for _ in $(seq 1 40); do
  grep -q '^Logotex: ' "$log" 2>/dev/null && break
  sleep 0.5
done
grep -q '^Logotex: ' "$log" || fail "first run: start-up did not finish"
kill -SEGV "$pid"
wait "$pid"
status=$?
pid=""
[ "$status" -eq $((128 + 11)) ] || fail "first run: ended with status $status, not by SIGSEGV"
report=$(ls "$data/Reports"/* 2>/dev/null | head -n 1)
[ -n "$report" ] || fail "no crash report in Reports"
grep -q '^Signal: 11 (SIGSEGV)$' "$report" || fail "the report does not name the signal"
grep -q '^Qorvane started$' "$report" || fail "the report does not hold the log"
grep -q '^Logotex: ' "$report" || fail "the report does not hold the whole log"
echo "crash report written: $(basename "$report")"

# Second run: the offer, the two questions, the upload and the reply.
"$program" >"$scratch/run2.txt" 2>&1 &
pid=$!
id=$(find_window '^Confirm crash report$' 60) || fail "second run: no crash-report offer"
import -window root "$out/offer.png" 2>/dev/null
answer "$id" Return || fail "the offer did not take Yes"
id=$(find_window '^User feedback$' 20) || fail "no comment question"
answer "$id" Escape || fail "the comment question did not close"
id=$(find_window '^User feedback$' 20) || fail "no e-mail question"
answer "$id" Escape || fail "the e-mail question did not close"
id=$(find_window '^Message from server$' 30) || fail "no message from the server"
import -window root "$out/server_message.png" 2>/dev/null
answer "$id" Return || fail "the server's message did not close"
id=$(find_window '^Recover autosave data$' 30) || fail "no recovery question"
answer "$id" Escape || fail "the recovery question did not close"
find_window '^Qorvane.*untitled' 60 >/dev/null || fail "second run: no main window"
for _ in $(seq 1 40); do
  grep -q '^Number of threads set to ' "$log" 2>/dev/null && break
  sleep 0.5
done

sent="$scratch/received/1_bugtrap.php"
[ -f "$sent" ] || fail "the server received no report"
grep -q 'name="crash"; filename="' "$sent" || fail "the form has no crash file"
grep -q '^Signal: 11 (SIGSEGV)' "$sent" || fail "the report sent is not the crash report"
grep -q 'NONE (canceled)' "$sent" || fail "the cancelled comment was not sent as such"
grep -q 'NOMAIL (canceled)' "$sent" || fail "the cancelled e-mail was not sent as such"
grep -q "^Removing Reports/$(basename "$report") Done$" "$log" || fail "the report was not removed"
[ -z "$(ls "$data/Reports")" ] || fail "Reports is not empty"
echo "report sent and removed"

# An orderly end leaves the shutdown line: the next start offers nothing.
kill -TERM "$pid"
for _ in $(seq 1 40); do kill -0 "$pid" 2>/dev/null || break; sleep 0.25; done
stop_program
[ "$(tail -n 1 "$log")" = "Qorvane shutdown" ] || fail "no shutdown line after SIGTERM"
echo "PASS"

# Helpers shared by the display test scripts; source it, then call qv_init.
#
# Each run of the program gets a fresh home and data folder in a scratch
# folder. Every wait is bounded and returns non-zero when its time is up or
# the program has ended: the caller checks it, usually with "|| qv_fail".
# A read of the X server or an input sent to it (xprop, xwininfo, xdotool's
# reads, moves, clicks and keys) answers at once and runs without a time
# limit of its own (a server that stops answering ends the test at CTest's
# limit); one that waits on another client (xdotool's --sync, a screenshot,
# wmctrl) runs under timeout.
# On every way out (the end of the script, a failure, an interrupt) a program
# still running gets SIGTERM, then SIGKILL if it has not ended within five
# seconds, then the clean-up hooks run (qv_at_exit: a stand-in server, say),
# last registered first, and the scratch folder is removed.
#
# After qv_init:
#   QV_SCRATCH  scratch folder (removed at exit)
#   QV_DATA     the program's working folder ($XDG_DATA_HOME/qorvane)
#   QV_LOG      its log file
#   QV_STATE_REPORT  the file the program writes its state report into
#               (qv_state)
# After qv_start:
#   QV_PID      the program's process id ("" once it has ended and been reaped)
#   QV_OUTPUT   its standard output and error
# After qv_wait_window / qv_wait_main_window / qv_wait_dialog:
#   QV_WINDOW   the window found
# After qv_wait_new_window:
#   QV_NEW_WINDOW  the window that came up
# After qv_stop / qv_signal_end:
#   QV_STATUS   the program's exit status
#   QV_END_MS   milliseconds from the signal to its end

QV_SCRATCH=""
QV_PID=""
QV_OUTPUT=""
QV_WINDOW=""
QV_NEW_WINDOW=""
QV_STATUS=""
QV_END_MS=""
QV_RUNS=0
QV_SHELL=""
QV_EXIT_HOOKS=()
QV_SLEEP_FD=""

# The scripts wait in many short steps while the program and the manager
# work; on a loaded machine a process started for each step costs more than
# the step. Once qv_init has opened a pipe that never delivers, a sleep is a
# read on it that times out, in the shell itself. (A sleep that must be a
# process of its own, to be killed or waited for, is "command sleep".)
sleep() {
  if [ -n "$QV_SLEEP_FD" ] && [ $# -eq 1 ] && [[ $1 =~ ^[0-9]*\.?[0-9]+$ ]]; then
    read -r -t "$1" -u "$QV_SLEEP_FD" _QV_SLEEP_NOTHING || :
  else
    command sleep "$@"
  fi
}

# Ends a process if it still runs: SIGTERM first, SIGKILL after `seconds`;
# reaps it when it is a child of this shell.
qv_end_process() {
  local pid=$1 seconds=${2:-5} tick
  [ -n "$pid" ] || return 0
  if kill -0 "$pid" 2>/dev/null; then
    kill -TERM "$pid" 2>/dev/null
    for ((tick = 0; tick < seconds * 4; ++tick)); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.25
    done
    kill -0 "$pid" 2>/dev/null && kill -KILL "$pid" 2>/dev/null
  fi
  wait "$pid" 2>/dev/null
  return 0
}

# Runs the command with its arguments at exit, after the program has been
# ended: e.g. "qv_at_exit qv_end_process $server_pid".
qv_at_exit() {
  QV_EXIT_HOOKS+=("$(printf '%q ' "$@")")
}

_qv_on_exit() {
  # A child forked for a background command runs this trap too when a
  # signal reaches it before it has become the command: only the script
  # itself cleans up.
  [ "$BASHPID" = "$QV_SHELL" ] || return 0
  qv_end_process "$QV_PID" 5
  QV_PID=""
  local i
  for ((i = ${#QV_EXIT_HOOKS[@]} - 1; i >= 0; --i)); do
    eval "${QV_EXIT_HOOKS[i]}"
  done
  [ -n "$QV_SCRATCH" ] && rm -rf "$QV_SCRATCH"
}

# Once its last client has gone, the X server resets itself and turns away
# whoever connects meanwhile: the program, restarted in a test, or started
# just after the previous test's program ended. A client of our own keeps the
# server up from here to the end: xprop, waiting for changes of a root
# property, connected once it has printed the property (at most half a
# minute).
qv_hold_display() {
  local tries tick pid file="$QV_SCRATCH/display_holder.txt"
  for ((tries = 0; tries < 6; ++tries)); do
    : >"$file"
    stdbuf -oL xprop -root -spy _XKB_RULES_NAMES >"$file" 2>&1 &
    pid=$!
    for ((tick = 0; tick < 100; ++tick)); do
      if ! kill -0 "$pid" 2>/dev/null; then
        wait "$pid" 2>/dev/null
        break  # turned away: once more
      fi
      if grep -q '^_XKB_RULES_NAMES' "$file"; then
        qv_at_exit qv_end_process "$pid" 1
        return 0
      fi
      sleep 0.05
    done
    qv_end_process "$pid" 1
    sleep 0.25
  done
  return 1
}

# The surroundings the program and the window manager run in: the X server
# the test was given and nothing of a desktop session the machine may hold
# (a terminal of a running desktop, a login over ssh, a container): no
# session bus (an address where none listens, so that nothing starts one of
# its own either), no runtime folder, session manager, Wayland display,
# input method, theme or scale of the desktop's, and the settings read from
# the fresh home (qv_init) rather than the user's. A test that wants one of
# these for the program and the manager (a scale, say) names it in
# QV_TEST_ENV, "NAME=value" words, set after this.
_qv_plain_desktop() {
  local name assignment
  for name in $(compgen -e); do
    case $name in
      DBUS_SESSION_* | WAYLAND_* | SESSION_MANAGER | DESKTOP_* | XDG_SESSION_* | XDG_CURRENT_DESKTOP | \
        XDG_SEAT | XDG_VTNR | XDG_CONFIG_HOME | XDG_CACHE_HOME | XDG_STATE_HOME | XDG_RUNTIME_DIR | \
        GNOME_* | KDE_* | PLASMA_* | I3SOCK | SWAYSOCK | GTK_* | GTK2_* | GTK3_* | GDK_* | QT_* | \
        CLUTTER_* | XMODIFIERS | GSETTINGS_* | FONTCONFIG_* | XCURSOR_*)
        unset "$name" ;;
    esac
  done
  export XDG_RUNTIME_DIR="$QV_SCRATCH/runtime"
  mkdir -m 700 -p "$XDG_RUNTIME_DIR"
  export DBUS_SESSION_BUS_ADDRESS="unix:path=$XDG_RUNTIME_DIR/no-session-bus"
  export GDK_BACKEND=x11 QT_QPA_PLATFORM=xcb
  for assignment in ${QV_TEST_ENV:-}; do
    [[ $assignment == [A-Za-z_]*=* ]] && export "$assignment"
  done
}

# Needs an X display and the X tools (xdotool, import, convert, and the
# extra ones named); makes the scratch folder, the fresh home and data
# folder, and sets the traps.
qv_init() {
  if [ -z "${DISPLAY:-}" ]; then
    echo "FAIL: needs an X display: CTest gives each display test its own (QV_XVFB in tests/display/CMakeLists.txt)"
    exit 1
  fi
  local tool
  for tool in xdotool xprop import convert "$@"; do
    command -v "$tool" >/dev/null 2>&1 || { echo "FAIL: $tool is not installed (scripts/setup)"; exit 1; }
  done
  QV_SCRATCH=$(mktemp -d) || { echo "FAIL: no scratch folder"; exit 1; }
  QV_SHELL=$BASHPID
  trap _qv_on_exit EXIT
  mkfifo "$QV_SCRATCH/never" && exec {QV_SLEEP_FD}<>"$QV_SCRATCH/never" ||
    { echo "FAIL: no pipe in the scratch folder"; exit 1; }
  [ -x "${QV_X11_WINDOWS:-}" ] ||
    { echo "FAIL: QV_X11_WINDOWS names no program (CTest sets it: tests/display/CMakeLists.txt)"; exit 1; }
  trap 'exit 130' INT
  trap 'exit 143' TERM
  qv_hold_display || { echo "FAIL: the X server $DISPLAY takes no connection"; exit 1; }
  _qv_plain_desktop
  export HOME="$QV_SCRATCH/home"
  export XDG_DATA_HOME="$QV_SCRATCH/data"
  # Settings and caches too, even where the environment names other folders:
  # tests run side by side and share nothing.
  export XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache"
  mkdir -p "$HOME"
  QV_DATA="$XDG_DATA_HOME/qorvane"
  QV_LOG="$QV_DATA/qorvane_log.txt"
  export QV_STATE_REPORT="$QV_SCRATCH/state_report.txt"
}

# A window's client area and frame, "x y width height left right top bottom
# framed state", read in one go (QV_X11_WINDOWS --rect); non-zero when it is
# gone.
qv_x11_rect() { "$QV_X11_WINDOWS" --rect "$1" 2>/dev/null; }

# The frame the window manager gives a window, "left right top bottom": as
# it reports it (_NET_FRAME_EXTENTS), or, from a manager that tells none
# (i3 draws a title bar and borders all the same), the window it put the
# client into, the client's ancestor below the root. "0 0 0 0" without a
# manager. Non-zero where a manager runs and has not framed the window yet
# (or the window is gone).
qv_frame_extents() {
  local x y w h left right top bottom framed state
  read -r x y w h left right top bottom framed state < <(qv_x11_rect "$1")
  [ "${framed:-0}" = 1 ] || return 1
  echo "$left $right $top $bottom"
}

# 1 where the running window manager reports the frames it gives
# (_NET_FRAME_EXTENTS among what it supports), else 0.
qv_wm_tells_frames() {
  if xprop -root _NET_SUPPORTED 2>/dev/null | grep -q '_NET_FRAME_EXTENTS'; then
    echo 1
  else
    echo 0
  fi
}

# The outer rectangle of a window, "x y width height": its client area
# widened by the frame the window manager gives it (qv_frame_extents; none
# without one, nor before the manager has framed it). Non-zero when the
# window is gone.
qv_frame_rect() {
  local x y w h left right top bottom framed state
  read -r x y w h left right top bottom framed state < <(qv_x11_rect "$1")
  [ -n "${framed:-}" ] || return 1
  echo "$((x - left)) $((y - top)) $((w + left + right)) $((h + top + bottom))"
}

# The first visible window of the program with exactly this name.
qv_window_named() {
  local id
  read -r id < <("$QV_X11_WINDOWS" --find "$QV_PID" "^$1\$" 2>/dev/null)
  echo "${id:-}"
}

# The frames (qv_frame_rect) of the named windows, one a line in the order
# given; non-zero when one is not shown.
qv_named_frames() {
  local name id
  for name in "$@"; do
    id=$(qv_window_named "$name")
    [ -n "$id" ] || return 1
    qv_frame_rect "$id" || return 1
  done
}

# Whether the named windows have stopped moving (the manager frames them,
# the program places them): their frames read as they were at the last
# call, kept in QV_FRAMES ("" before the first). Repeat it with qv_until;
# each call that finds them moved waits half a second.
QV_FRAMES=""
qv_frames_settled() {
  local now
  now=$(qv_named_frames "$@") || return 1
  [ "$now" = "$QV_FRAMES" ] && return 0
  QV_FRAMES=$now
  sleep 0.5
  return 1
}

# The 3D view of the main window, "x y width height" on the screen: the
# largest window inside it. Needs xwininfo (qv_init xwininfo).
qv_view_rect() {
  xwininfo -tree -id "$1" |
    sed -n 's/.* \([0-9]*\)x\([0-9]*\)+-*[0-9]*+-*[0-9]* *+\(-*[0-9]*\)+\(-*[0-9]*\)$/\3 \4 \1 \2/p' |
    awk '{a = $3 * $4; if (a > best) {best = a; line = $0}} END {print line}'
}

# The skin buttons a layout file shows, all anchored to the top of the
# client panel, whose top-left corner is at (x, y) of the screen and which
# is `width` wide: "name x y width height" a line, on the screen, the size
# that of the button's image beside the layout file (0 0 when it has none).
qv_skin_buttons() {
  local layout=$1 x=$2 y=$3 width=$4 name ox oy horizontal bw bh bx
  while read -r name ox oy horizontal; do
    read -r bw bh < <(identify -format '%w %h\n' "$(dirname "$layout")/$name.png" 2>/dev/null | head -n 1)
    case $horizontal in
      STICKYL) bx=$((x + ox)) ;;
      STICKYH) bx=$((x + width / 2 + ox)) ;;
      STICKYR) bx=$((x + width - ox)) ;;
    esac
    echo "$name $bx $((y + oy)) ${bw:-0} ${bh:-0}"
  done < <(sed -n 's/^<[A-Z]* \([a-z_]*\) VISIBLE 1 .*POS \(-*[0-9]*\) \(-*[0-9]*\) SNAP [0-9]* \(STICKY[LHR]\) .*/\1 \2 \3 \4/p' "$layout")
}

# The work area "x y width height": the window manager's first one, else
# the screen.
qv_work_area() {
  local area screen_w screen_h
  area=$(xprop -root _NET_WORKAREA 2>/dev/null | sed -n 's/.*= *//p' | cut -d, -f1-4 | tr -d ' ')
  if [ -n "$area" ]; then
    tr , ' ' <<<"$area"
  else
    read -r screen_w screen_h < <(timeout 5 xdotool getdisplaygeometry)
    echo "0 0 $screen_w $screen_h"
  fi
}

# A window's client area on the screen, "x y width height" (without the
# window manager's frame).
qv_client_rect() {
  local x y w h rest
  read -r x y w h rest < <(qv_x11_rect "$1")
  [ -n "${h:-}" ] || return 1
  echo "$x $y $w $h"
}

# The main window's menu bar, read from a screenshot of the screen (`shot`)
# taken while nothing covers it: QV_MENU_TOP, its first row (the top of the
# window's client area), QV_MENU_FOOT, the first row below it (the first
# dark row, the panel around the view, at the client area's left edge), and
# QV_MENU_LABELS, one "from to" a line, left to right: the screen columns of
# each label (runs of columns with text, more than 8 pixels apart). Needs
# xwininfo (qv_init xwininfo). Non-zero when there is no such menu bar.
qv_read_menu_bar() {
  local main=$1 shot=$2 cx cy cw ch
  read -r cx cy cw ch < <(qv_client_rect "$main")
  [ -n "${ch:-}" ] || return 1
  QV_MENU_TOP=$cy
  QV_MENU_FOOT=$(convert "$shot" -crop "1x80+$((cx + 2))+$cy" +repage -colorspace gray -depth 8 txt:- |
    awk -F'[,:() ]+' -v top="$cy" 'NR > 1 && $4 < 128 {print top + $2; exit}')
  [ -n "$QV_MENU_FOOT" ] || return 1
  QV_MENU_LABELS=$(convert "$shot" -crop "${cw}x$((QV_MENU_FOOT - cy - 8))+$cx+$((cy + 4))" +repage \
    -colorspace gray -threshold 50% -scale "${cw}x1!" -depth 8 txt:- |
    awk -F'[,:() ]+' 'NR > 1 && $3 < 250 {print $1}' |
    awk -v left="$cx" 'BEGIN {s = -1}
      {if (s < 0) s = $1; else if ($1 - p > 8) {print left + s, left + p; s = $1} p = $1}
      END {if (s >= 0) print left + s, left + p}')
  [ -n "$QV_MENU_LABELS" ]
}

# The main window's status bar, read from a screenshot of the screen
# (`shot`) taken while nothing covers its left end: QV_STATUS_TOP, its first
# row (the first light row above the foot of the client area, the panel
# around the view above it being dark, at the client area's left edge), and
# QV_STATUS_FOOT, the first row below the client area. Needs xwininfo (qv_init
# xwininfo). Non-zero when there is no such status bar.
qv_read_status_bar() {
  local main=$1 shot=$2 cx cy cw ch
  read -r cx cy cw ch < <(qv_client_rect "$main")
  [ -n "${ch:-}" ] || return 1
  QV_STATUS_FOOT=$((cy + ch))
  QV_STATUS_TOP=$(convert "$shot" -crop "1x80+$((cx + 2))+$((QV_STATUS_FOOT - 80))" +repage \
    -colorspace gray -depth 8 txt:- |
    awk -F'[,:() ]+' -v top=$((QV_STATUS_FOOT - 80)) 'NR > 1 && $4 < 128 {dark = top + $2} END {if (dark) print dark + 1}')
  [ -n "$QV_STATUS_TOP" ] && ((QV_STATUS_TOP < QV_STATUS_FOOT))
}

# The middle "x y" of the menu bar's label `n` from the right (1: the last,
# "Help"), after qv_read_menu_bar; non-zero without so many labels.
qv_menu_label_middle() {
  local from to
  (($(wc -l <<<"$QV_MENU_LABELS") >= $1)) || return 1
  read -r from to < <(tail -n "$1" <<<"$QV_MENU_LABELS" | head -n 1)
  echo "$(((from + to) / 2)) $(((QV_MENU_TOP + QV_MENU_FOOT) / 2))"
}

# Whether two rectangles "x y width height" share a pixel.
qv_overlap() {
  local x y w h bx by bw bh
  read -r x y w h <<<"$1"
  read -r bx by bw bh <<<"$2"
  ((x < bx + bw && bx < x + w && y < by + bh && by < y + h))
}

# Whether a window's outer rectangle "x y width height" stands below the
# menu bar (QV_MENU_FOOT, after qv_read_menu_bar) and within the work area
# "x y width height".
qv_below_menu_bar_within() {
  local x y w h ax ay aw ah
  read -r x y w h <<<"$1"
  read -r ax ay aw ah <<<"$2"
  ((y >= QV_MENU_FOOT && x >= ax && y >= ay && x + w <= ax + aw && y + h <= ay + ah))
}

# The window manager the display tests run under: QV_WM, one of openbox
# (the default), metacity, icewm, mutter (GNOME's), kwin (KDE's), xfwm4
# (XFCE's), fluxbox, i3 or none (CTest sets it for the tests it runs under
# each).
QV_WM=${QV_WM:-openbox}

# A session bus of the test's own, for the managers that want one (GNOME's
# and KDE's, and XFCE's, which reads its settings through it and stops
# without): its address in QV_WM_BUS. Given to the manager alone: the
# program keeps to none (_qv_plain_desktop). The bus ends with the test,
# after the manager, and so does every service it started for it (xfconfd,
# the accessibility bus); one left running would outlive the test.
qv_wm_bus() {
  local socket="$XDG_RUNTIME_DIR/wm-bus" file="$QV_SCRATCH/wm_bus.txt" pid tick
  dbus-daemon --session --nofork --nopidfile --address="unix:path=$socket" --print-address=3 \
    3>"$file" >"$QV_SCRATCH/wm_bus_log.txt" 2>&1 &
  pid=$!
  qv_at_exit qv_end_process "$pid" 2
  for ((tick = 0; tick < 40; ++tick)); do
    QV_WM_BUS=$(head -n 1 "$file" 2>/dev/null)
    [ -n "$QV_WM_BUS" ] && return 0
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.25
  done
  qv_fail "no session bus for $QV_WM: $(cat "$QV_SCRATCH/wm_bus_log.txt")"
}

# i3 as a user's would run, less what would get in a test's way: a
# configuration of the test's own, so that neither the first start's
# wizard nor a bar comes up and no key of i3's takes one of the program's
# (i3's own keys go with the Windows key); the focus stays where a click
# put it, not under the pointer; dialogs and tool windows float (i3 tiles
# every other window, the main window among them).
_qv_i3_config() {
  cat <<'I3'
# i3 config file (v4)
font pango:monospace 8
floating_modifier Mod4
focus_follows_mouse no
mouse_warping none
default_border normal 2
default_floating_border normal 2
for_window [window_type="dialog"] floating enable
for_window [window_type="utility"] floating enable
for_window [window_type="toolbar"] floating enable
for_window [window_type="splash"] floating enable
I3
}

# Starts the window manager QV_WM (nothing for "none") and waits at most
# thirty seconds until it manages the screen (kwin takes a few under load);
# it is ended at exit. Each starts the same way whatever the machine holds
# (_qv_plain_desktop): from the fresh home's settings, with a bus of its own
# where it wants one.
qv_start_wm() {
  local wm tick
  case "$QV_WM" in
    none) return 0 ;;
    mutter | kwin | xfwm4) qv_wm_bus ;;
  esac
  case "$QV_WM" in
    openbox) openbox >"$QV_SCRATCH/wm.txt" 2>&1 & ;;
    metacity) metacity --replace >"$QV_SCRATCH/wm.txt" 2>&1 & ;;
    icewm) icewm >"$QV_SCRATCH/wm.txt" 2>&1 & ;;
    mutter) DBUS_SESSION_BUS_ADDRESS=$QV_WM_BUS mutter --x11 --replace >"$QV_SCRATCH/wm.txt" 2>&1 & ;;
    kwin) DBUS_SESSION_BUS_ADDRESS=$QV_WM_BUS kwin_x11 --replace >"$QV_SCRATCH/wm.txt" 2>&1 & ;;
    xfwm4)
      DBUS_SESSION_BUS_ADDRESS=$QV_WM_BUS xfwm4 --replace --compositor=off >"$QV_SCRATCH/wm.txt" 2>&1 &
      ;;
    fluxbox) fluxbox >"$QV_SCRATCH/wm.txt" 2>&1 & ;;
    i3)
      _qv_i3_config >"$QV_SCRATCH/i3.config"
      i3 -c "$QV_SCRATCH/i3.config" >"$QV_SCRATCH/wm.txt" 2>&1 &
      ;;
    *) qv_fail "unknown window manager QV_WM=$QV_WM" ;;
  esac
  wm=$!
  QV_WM_PID=$wm
  qv_at_exit qv_end_process "$wm" 5
  for ((tick = 0; tick < 120; ++tick)); do
    "$QV_X11_WINDOWS" --manager 2>/dev/null && return 0
    kill -0 "$wm" 2>/dev/null || break
    sleep 0.25
  done
  qv_fail "$QV_WM did not come up: $(cat "$QV_SCRATCH/wm.txt")"
}

# Starts openbox whatever QV_WM says (the tests written for it).
qv_start_openbox() {
  QV_WM=openbox qv_start_wm
}

# The tools qv_init needs for QV_WM: its program, none for "none".
qv_wm_tools() {
  case "$QV_WM" in
    none) ;;
    mutter) echo mutter dbus-daemon ;;
    kwin) echo kwin_x11 dbus-daemon ;;
    xfwm4) echo xfwm4 dbus-daemon ;;
    *) echo "$QV_WM" ;;
  esac
}

# Starts the window manager QV_WM, then the program under it with the given
# arguments, and waits until the main window is framed: under openbox until
# the main window with its frame fills the work area, under another manager
# or none until its frame stops moving. Sets MAIN (the main window), QV_AREA
# (the work area, "x y width height") and QV_SCREEN (the screen's size,
# "1280x800"). Needs xwininfo (qv_init xwininfo $(qv_wm_tools)).
qv_start_program_framed() {
  local screen_w screen_h
  read -r screen_w screen_h < <(timeout 5 xdotool getdisplaygeometry)
  QV_SCREEN=${screen_w}x$screen_h
  qv_start_wm
  QV_AREA=$(qv_work_area)
  qv_start_program "$@"
  MAIN=$QV_WINDOW
  if [ "$QV_WM" = openbox ]; then
    _qv_main_framed() { [ "$(qv_frame_rect "$MAIN")" = "$QV_AREA" ]; }
    qv_until 10 _qv_main_framed ||
      qv_fail "the main window ($(qv_frame_rect "$MAIN")) does not fill the work area ($QV_AREA)"
  else
    _QV_MAIN_RECT=""
    _qv_main_settled() {
      local now
      now=$(qv_frame_rect "$MAIN") || return 1
      [ "$now" = "$_QV_MAIN_RECT" ] && return 0
      _QV_MAIN_RECT=$now
      sleep 0.5
      return 1
    }
    qv_until 10 _qv_main_settled || qv_fail "the main window did not settle ($_QV_MAIN_RECT)"
    # The work area may change once the manager's panels are up.
    QV_AREA=$(qv_work_area)
  fi
}

# Fails at once, before anything starts, when an input file is missing.
qv_require_file() {
  local path=$1 what=${2:-input file}
  [ -f "$path" ] || { echo "FAIL: missing $what: $path"; exit 1; }
}

# Prints the reason, the log file and the output of every run of the
# program, and ends the script (the exit trap ends the program).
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
  local run
  for ((run = 1; run <= QV_RUNS; ++run)); do
    [ -f "$QV_SCRATCH/output$run.txt" ] || continue
    echo "---- program output (run $run) ----"
    cat "$QV_SCRATCH/output$run.txt"
  done
  exit 1
}

qv_running() { [ -n "$QV_PID" ] && kill -0 "$QV_PID" 2>/dev/null; }

# Starts the program in the background with the given arguments (ending
# the previous run first if it still runs).
qv_start() {
  qv_end_process "$QV_PID" 5
  # A report of an earlier run would pass for a fresh one (qv_state).
  rm -f "${QV_STATE_REPORT:-}"
  QV_RUNS=$((QV_RUNS + 1))
  QV_OUTPUT="$QV_SCRATCH/output$QV_RUNS.txt"
  "$@" >"$QV_OUTPUT" 2>&1 &
  QV_PID=$!
}

# What the program holds, from the program itself rather than from pixels
# (app/QvStateReport.h): SIGUSR1 asks, and its GUI thread writes the report
# into QV_STATE_REPORT, a serial one higher each time. Prints a report made
# after the call: "tick<TAB>menu<TAB>item<TAB>0|1" for each check item of the
# menu bar, "window<TAB>title<TAB>shown<TAB>x<TAB>y<TAB>w<TAB>h" (client
# area) for each top-level window. Non-zero when none comes within 10 s or
# the program has ended.
qv_state() {
  local before="" now key tick
  qv_running || return 1
  # The report's first line is its serial; the report is replaced as a
  # whole, never read half written.
  [ -f "$QV_STATE_REPORT" ] && read -r key before <"$QV_STATE_REPORT"
  kill -USR1 "$QV_PID" 2>/dev/null || return 1
  for ((tick = 0; tick < 100; ++tick)); do
    now=""
    [ -f "$QV_STATE_REPORT" ] && read -r key now <"$QV_STATE_REPORT"
    if [ "${key:-}" = serial ] && [[ $now =~ ^[0-9]+$ ]] && ((now > ${before:-0})); then
      cat "$QV_STATE_REPORT"
      return 0
    fi
    qv_running || return 1
    sleep 0.1
  done
  return 1
}

# The check mark of a menu item, as the program holds it: prints 1 or 0.
# Non-zero when there is no report or no such check item.
qv_menu_tick() {
  local menu=$1 item=$2 report
  report=$(qv_state) || return 1
  awk -F'\t' -v m="$menu" -v i="$item" '
    $1 == "tick" && $2 == m && $3 == i { print $4; found = 1; exit }
    END { exit !found }' <<<"$report"
}

# Waits at most `seconds` for a visible window of the program whose name
# matches the regular expression and which is at least `min_width` wide.
# (xdotool's search takes any one of its conditions unless told --all.)
qv_wait_window() {
  local pattern=$1 seconds=$2 min_width=${3:-0}
  local tick id
  QV_WINDOW=""
  for ((tick = 0; tick < seconds * 2; ++tick)); do
    qv_running || return 1
    id=""
    read -r id < <("$QV_X11_WINDOWS" --find "$QV_PID" "$pattern" "$min_width" 2>/dev/null)
    if [ -n "$id" ]; then
      QV_WINDOW=$id
      return 0
    fi
    sleep 0.5
  done
  return 1
}

# The main frame: the splash is also called "Qorvane", but is narrower (on
# a scaled desktop, GDK_SCALE, both are that many times as wide).
qv_wait_main_window() {
  qv_wait_window '^Qorvane' "$1" $((800 * ${GDK_SCALE:-1}))
}

# Starts the program with the given arguments and waits until its main
# frame is up, its start-up done and its view painted (QV_WINDOW: the main
# frame).
qv_start_program() {
  qv_start "$@"
  qv_wait_main_window 60 || qv_fail "no main window within 60 s"
  qv_wait_log '^Checking for updates' 60 || qv_fail "start-up did not finish within 60 s"
  qv_wait_log '^3D view painted$' 30 || qv_fail "the 3D view was not painted within 30 s"
}

# Starts the program on a scene file as qv_start_program does and waits
# until the scene has loaded too.
qv_start_scene() {
  qv_start_program "$1" "$2"
  qv_wait_log '^Scene loaded successfully$' 30 || qv_fail "the scene did not load"
}

# Writes a ".qvs" scene over the reference file: a grid of n x n quads in
# the plane z, corner (x0, y0), step d, with uvs from u0 by du, every
# record in no group (0).
#   qv_write_grid_scene FILE REFERENCE N X0 Y0 D Z U0 DU
qv_write_grid_scene() {
  mkdir -p "$(dirname "$1")"
  awk -v ref="$2" -v n="$3" -v x0="$4" -v y0="$5" -v d="$6" -v z="$7" -v u0="$8" -v du="$9" '
    BEGIN {
      m = n + 1
      print "<?xml version=\"1.0\" ?>"
      printf "<qorvanescene appversion=\"2.00\" sceneversion=\"1.0\" yup=\"1\" refmesh=\"%s\">\n", ref
      print "    <groups />"
      print "    <symplanes />"
      print "    <vertices>"
      for (j = 0; j < m; ++j)
        for (i = 0; i < m; ++i)
          printf "        <vertex group=\"0\" x=\"%f\" y=\"%f\" z=\"%f\" nx=\"0.000000\" ny=\"0.000000\" nz=\"1.000000\" />\n", x0 + i * d, y0 + j * d, z
      print "    </vertices>"
      print "    <uvs>"
      for (j = 0; j < m; ++j)
        for (i = 0; i < m; ++i)
          printf "        <uv u=\"%f\" v=\"%f\" />\n", u0 + i * du, u0 + j * du
      print "    </uvs>"
      print "    <edges>"
      for (j = 0; j < m; ++j)
        for (i = 0; i < m; ++i) {
          v = m * j + i
          if (i < n) printf "        <edge group=\"0\" v1=\"%d\" v2=\"%d\" />\n", v, v + 1
          if (j < n) printf "        <edge group=\"0\" v1=\"%d\" v2=\"%d\" />\n", v, v + m
        }
      print "    </edges>"
      print "    <faces>"
      for (j = 0; j < n; ++j)
        for (i = 0; i < n; ++i) {
          v = m * j + i
          printf "        <face numverts=\"4\" group=\"0\" v1=\"%d\" v2=\"%d\" v3=\"%d\" v4=\"%d\" uv1=\"%d\" uv2=\"%d\" uv3=\"%d\" uv4=\"%d\" />\n", v, v + 1, v + m + 1, v + m, v, v + 1, v + m + 1, v + m
        }
      print "    </faces>"
      print "</qorvanescene>"
    }' >"$1"
}

# Keys through XTEST, the modifiers held by the test let go meanwhile.
qv_keys() { xdotool key --clearmodifiers "$@"; }

# The number of pixels in which two pictures differ.
qv_differing_pixels() { compare -metric AE "$1" "$2" null: 2>&1 | cut -d' ' -f1; }

# Gives the window the focus and puts the pointer at (x, y) of the screen,
# (1200, 400) unless told: over the 3D view of the main frame.
qv_focus_at() {
  timeout 5 xdotool windowfocus --sync "$1" 2>/dev/null
  xdotool mousemove "${2:-1200}" "${3:-400}"
  sleep 0.3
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

# The log's size now, what it gained since such a mark, and a bounded wait
# for a line matching the pattern among what it gained.
qv_log_size() { stat -c %s "$QV_LOG"; }
qv_log_since() { tail -c +$(($1 + 1)) "$QV_LOG"; }
qv_wait_new_log() {
  local mark=$1 pattern=$2 seconds=$3 tick
  for ((tick = 0; tick < seconds * 4; ++tick)); do
    qv_log_since "$mark" | grep -q -E -- "$pattern" && return 0
    qv_running || return 1
    sleep 0.25
  done
  return 1
}

# A file's identity: its inode and modification time ("" when it does not
# exist). The program writes a backup into a new file that then takes the
# old one's place, so every finished write changes it.
qv_file_version() { stat -c '%i %y' "$1" 2>/dev/null; }

# Waits at most `seconds` for the backup begun after the log mark to be
# written out: a "Backup" line after the mark, and the file replaced since it
# had the version given. Take the mark and the version before the edit, once
# the backups before it have been waited for.
qv_wait_backup() {
  local mark=$1 file=$2 version=$3 seconds=$4 tick
  for ((tick = 0; tick < seconds * 4; ++tick)); do
    if qv_log_since "$mark" | grep -q -E '^Backup ' && [ -f "$file" ] &&
      [ "$(qv_file_version "$file")" != "$version" ]; then
      return 0
    fi
    qv_running || return 1
    sleep 0.25
  done
  return 1
}

# Repeats the command until it succeeds, at most `seconds` long: for a check
# of the screen, which shows an event's outcome only once the program has
# taken the event in and painted.
qv_until() {
  local seconds=$1 tick
  shift
  for ((tick = 0; tick < seconds * 4; ++tick)); do
    "$@" && return 0
    qv_running || return 1
    sleep 0.25
  done
  "$@"
}

# The visible windows, one id a line, sorted; and a wait of at most `seconds`
# for one that was not among such a list: a menu or pop-up just opened. Keys
# typed before it shows would go to the window underneath. A GTK menu comes
# up as more than one window (a 1 x 1 one may show first): once one has
# shown, those that come with it have a moment to show too, and the largest
# of them is the one that came up.
qv_visible_windows() { "$QV_X11_WINDOWS" --visible 2>/dev/null; }
qv_wait_new_window() {
  local before=$1 seconds=$2 tick ids
  QV_NEW_WINDOW=""
  for ((tick = 0; tick < seconds * 4; ++tick)); do
    ids=$(comm -13 <(echo "$before") <(qv_visible_windows))
    if [ -n "$ids" ]; then
      sleep 0.3
      ids=$ids$'\n'$(comm -13 <(echo "$before") <(qv_visible_windows))
      # shellcheck disable=SC2086 # one id a word
      QV_NEW_WINDOW=$("$QV_X11_WINDOWS" --largest $ids 2>/dev/null)
      [ -n "$QV_NEW_WINDOW" ] || read -r QV_NEW_WINDOW <<<"$ids"
      return 0
    fi
    qv_running || return 1
    sleep 0.25
  done
  return 1
}

# Waits at most `seconds` until the window is no longer visible (a menu
# closed, say).
qv_wait_window_gone() {
  local window=$1 seconds=$2 tick
  for ((tick = 0; tick < seconds * 4; ++tick)); do
    "$QV_X11_WINDOWS" --viewable "$window" || return 0
    sleep 0.25
  done
  return 1
}

# Pointer input to the 3D view of the main frame, at points of the window
# QV_VIEW_WINDOW (set by qv_view_origin) rather than of the screen. Clicks
# end when the tool has logged the release ("SimpleEdit: lmouseup"): the next
# gesture is sent only once the view has taken this one in, however busy the
# machine, and a later line is looked for after it.
qv_view_origin() {
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$1")"
  QV_VIEW_X=$X
  QV_VIEW_Y=$Y
}
qv_view_at() { xdotool mousemove $((QV_VIEW_X + $1)) $((QV_VIEW_Y + $2)); sleep 0.15; }
# Waits at most 10 s for the tool's line of a press or release (what: l, m
# or r, then "mousedown" or "mouseup") logged after the mark.
qv_view_took() {
  qv_wait_new_log "$1" ": $2\$" 10 || qv_fail "the view did not take in the $2"
}
qv_view_click() {
  local mark button=${3:-1}
  mark=$(qv_log_size)
  qv_view_at "$1" "$2"
  xdotool click "$button"
  qv_view_took "$mark" "$(echo "$button" | tr 123 lmr)mouseup"
}
# Clicks the view at (x, y), somewhere a click changes nothing, until the
# tool takes the click in: the view hands clicks to the tool only once
# start-up has made one active. Every two seconds, at most a minute long.
qv_view_first_click() {
  local mark tries
  qv_wait_log '^Active tool ' 60 || qv_fail "no tool active after start-up"
  for ((tries = 0; tries < 30; ++tries)); do
    mark=$(qv_log_size)
    qv_view_at "$1" "$2"
    xdotool click 1
    qv_wait_new_log "$mark" ': lmouseup$' 2 && return 0
  done
  qv_fail "the view took no click within a minute"
}

# Moves the pointer to (x, y) of the screen and waits at most `seconds` (5
# unless told) until the screen within 200 pixels of the point has changed
# (a marquee, a dragged handle or a hover highlight following the pointer).
# Motions sent while the program is busy may reach it merged into one: in a
# drag whose path matters each is sent only once the last one has been
# taken in and painted. Non-zero when nothing changed.
qv_move_and_see() {
  local x=$1 y=$2 seconds=${3:-5} left top
  left=$((x > 200 ? x - 200 : 0)) top=$((y > 200 ? y - 200 : 0))
  _qv_near() { timeout 30 import -window root -crop "400x400+$left+$top" +repage "$1" 2>/dev/null; }
  _qv_near_changed() {
    _qv_near "$QV_SCRATCH/near_now.png" &&
      [ "$(qv_differing_pixels "$QV_SCRATCH/near_before.png" "$QV_SCRATCH/near_now.png")" != 0 ]
  }
  _qv_near "$QV_SCRATCH/near_before.png"
  xdotool mousemove "$x" "$y"
  qv_until "$seconds" _qv_near_changed
}

# Whether the window's middle lies within 20 pixels of the screen's: the
# main frame fills the screen, and the start-up questions come up over its
# middle, not in a corner.
qv_centred() {
  local X Y WIDTH HEIGHT SCREEN WINDOW screen_w screen_h
  read -r screen_w screen_h < <(timeout 5 xdotool getdisplaygeometry)
  eval "$(xdotool getwindowgeometry --shell "$1" 2>/dev/null)" || return 1
  local dx=$((X + WIDTH / 2 - screen_w / 2)) dy=$((Y + HEIGHT / 2 - screen_h / 2))
  ((dx * dx + dy * dy <= 400))
}

# Saves a screenshot of a window (or "root") as a PNG file.
qv_screenshot() {
  local window=$1 file=$2
  rm -f "$file"
  timeout 30 import -window "$window" "$file" 2>/dev/null && [ -s "$file" ]
}

# Turns the wheel down over the point x, y of the screen until the window's
# picture no longer changes (ten rounds at most), a scrolled panel then
# standing at its foot; the last picture is left in `file`.
qv_scroll_to_foot() {
  local window=$1 x=$2 y=$3 file=$4 round previous="$QV_SCRATCH/foot_before.png"
  xdotool mousemove "$x" "$y"
  for ((round = 1; round <= 10; ++round)); do
    timeout 20 xdotool click --repeat 150 --delay 5 5
    sleep 0.5
    qv_screenshot "$window" "$file" || return 1
    [ "$round" -gt 1 ] && [ "$(qv_differing_pixels "$file" "$previous")" -eq 0 ] && return 0
    cp "$file" "$previous"
  done
}

# Sends the signal to the program and waits at most `milliseconds` for its
# end, looking every 20 ms. Non-zero when it still runs then (it is left
# running, for the caller to look at; the exit trap ends it). Once it has
# ended, QV_STATUS holds its exit status and QV_END_MS the time it took.
qv_signal_end() {
  local signal=$1 limit=$2 start now
  QV_STATUS=""
  QV_END_MS=""
  [ -n "$QV_PID" ] || return 1
  start=${EPOCHREALTIME//[!0-9]/}
  kill -"$signal" "$QV_PID" 2>/dev/null
  while kill -0 "$QV_PID" 2>/dev/null; do
    now=${EPOCHREALTIME//[!0-9]/}
    (((now - start) / 1000 <= limit)) || return 1
    sleep 0.02
  done
  now=${EPOCHREALTIME//[!0-9]/}
  QV_END_MS=$(((now - start) / 1000))
  wait "$QV_PID"
  QV_STATUS=$?
  QV_PID=""
  return 0
}

# Asks the program to close (SIGTERM closes the main frame the orderly way)
# and waits at most `seconds`; QV_STATUS holds its exit status. Non-zero
# when it did not end in time (it is then killed).
# The run's unsaved work, which a signal's end leaves marked for the next
# start's recovery question, is not to be offered: a test that checks the
# offer ends its run with qv_signal_end.
qv_stop() {
  local ended=0
  qv_signal_end TERM $((${1:-10} * 1000)) || { qv_kill; ended=1; }
  rm -f "$QV_DATA/qv_unsaved.txt"
  return $ended
}

# Ends the program the hard way, as a crash would.
qv_kill() {
  [ -n "$QV_PID" ] || return 0
  kill -KILL "$QV_PID" 2>/dev/null
  wait "$QV_PID" 2>/dev/null
  QV_PID=""
}

# The program's visible top-level windows of the dialog type, one "id name"
# a line (the name may be empty). Without a window manager the top-level
# windows are the root's children.
qv_dialogs() {
  [ -n "$QV_PID" ] || return 0
  "$QV_X11_WINDOWS" --dialogs "$QV_PID" 2>/dev/null
}

# Waits at most `seconds` for a dialog of the program whose name matches
# the extended regular expression ('^$' for an untitled one).
qv_wait_dialog() {
  local pattern=$1 seconds=$2 tick id name
  QV_WINDOW=""
  for ((tick = 0; tick < seconds * 4; ++tick)); do
    qv_running || return 1
    while read -r id name; do
      if [[ $name =~ $pattern ]]; then
        QV_WINDOW=$id
        return 0
      fi
    done < <(qv_dialogs)
    sleep 0.25
  done
  return 1
}

# The window that has the keyboard: the active window, or without a manager
# the top-level window holding the X input focus (the focus may be in a
# window inside it, the toolkit's focus window): its id in decimal, 0 for
# none.
qv_active_window() {
  local id
  if [ "$QV_WM" = none ]; then
    id=$(xdotool getwindowfocus -f 2>/dev/null) && id=$(qv_outermost_of "$id") || id=0
    printf '%d\n' "$id"
  else
    "$QV_X11_WINDOWS" --active 2>/dev/null || echo 0
  fi
}

# Makes the window the one that has the keyboard, as a task bar or a pager
# would (the manager's activation; without a manager, the X focus), and
# waits until it has kept it for half a second: a window just shown by its
# key gives the keyboard back to the window that had it while the manager
# maps it (the program cannot tell such an activation from the manager's
# own), and a key sent meanwhile would reach that window. Non-zero when the
# window has not kept it after ten tries.
qv_activate() {
  local window=$1 tries
  for ((tries = 0; tries < 10; ++tries)); do
    if [ "$QV_WM" = none ]; then
      timeout 5 xdotool windowfocus --sync "$window" 2>/dev/null
    else
      timeout 5 xdotool windowactivate --sync "$window" 2>/dev/null ||
        timeout 5 xdotool windowfocus --sync "$window" 2>/dev/null
    fi
    sleep 0.5
    [ "$(qv_active_window)" = "$((window))" ] && return 0
  done
  return 1
}

# Answers a window (a dialog) with a key and waits at most `seconds` until
# it is gone. Without a window manager the new dialog may not have the
# focus yet, and GTK ignores keys sent to a window that has not: it gets the
# focus, and the key goes through XTEST to it, as a user's would.
qv_answer() {
  local window=$1 key=$2 seconds=${3:-5} tick
  timeout 5 xdotool windowfocus --sync "$window" 2>/dev/null
  xdotool key "$key" || return 1
  for ((tick = 0; tick < seconds * 4; ++tick)); do
    "$QV_X11_WINDOWS" --viewable "$window" || return 0
    sleep 0.25
  done
  return 1
}

# Opens a menu of the menu bar with its mnemonic (alt+e, say), waits at most
# 10 s for it to come up, types the keys into it and waits until it has
# closed; non-zero when it never opened or stayed open.
qv_menu_bar() {
  local before menu
  before=$(qv_visible_windows)
  xdotool key --clearmodifiers "$1" || return 1
  qv_wait_new_window "$before" 10 || return 1
  menu=$QV_NEW_WINDOW
  shift
  xdotool key --clearmodifiers "$@" || return 1
  qv_wait_window_gone "$menu" 10
}

# Runs keys in the Bake menu, which stands two to the left of Help, with the
# 3D view of the main frame $1 given the focus first.
qv_bake_menu() {
  local main=$1
  shift
  qv_focus_at "$main"
  qv_menu_bar alt+h Left Left "$@" || qv_fail "the Bake menu failed ($*)"
}

# The window of the screen (a child of the root: the manager's frame round
# a window, the window itself without a manager) that holds a window.
qv_outermost_of() { "$QV_X11_WINDOWS" --top "$1" 2>/dev/null; }

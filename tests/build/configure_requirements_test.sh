#!/usr/bin/env bash
# The GUI build's configure step against machines that lack GTK's or
# XInput2's development files: with each hidden from pkg-config it must
# stop and name the package to install and the option that goes without
# it; with that option it must succeed and say in its summary what the
# build then lacks.
#
# usage: configure_requirements_test.sh <cmake> <source folder>
set -uo pipefail
CMAKE="$1"
SOURCE="$2"
SCRATCH="$(mktemp -d)"
trap 'rm -rf "$SCRATCH"' EXIT

# Every .pc file pkg-config sees today, linked into one folder: the first
# found on its search path wins, as it does for pkg-config.
ALL="$SCRATCH/pc-all"
mkdir -p "$ALL"
IFS=: read -r -a search <<<"${PKG_CONFIG_PATH:+$PKG_CONFIG_PATH:}$(pkg-config --variable pc_path pkg-config)"
for dir in "${search[@]}"; do
  [ -d "$dir" ] || continue
  for pc in "$dir"/*.pc; do
    [ -e "$pc" ] && [ ! -e "$ALL/$(basename "$pc")" ] && ln -s "$pc" "$ALL/$(basename "$pc")"
  done
done
for needed in gtk+-3.0 xi x11 tinyxml; do
  if [ ! -e "$ALL/$needed.pc" ]; then
    echo "SKIP: pkg-config does not know $needed on this machine"
    exit 0
  fi
done

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# configure <case> <hidden module or -> <cmake options...>: configures a
# scratch build of the program alone with the module hidden from
# pkg-config; leaves the exit status in $status and the output in $out.
configure() {
  local name="$1" hidden="$2"
  shift 2
  local pcdir="$SCRATCH/pc-$name"
  cp -a "$ALL" "$pcdir"
  [ "$hidden" = - ] || rm -f "$pcdir/$hidden.pc"
  out="$(PKG_CONFIG_PATH="" PKG_CONFIG_LIBDIR="$pcdir" "$CMAKE" -S "$SOURCE" -B "$SCRATCH/build-$name" \
    -DQV_BUILD_TESTS=OFF -DQV_BUILD_BENCH=OFF -DQV_TSAN=OFF "$@" 2>&1)"
  status=$?
}

# expect_in <case> <text>: the last output holds the text.
expect_in() {
  grep -qF -- "$2" <<<"$out" || fail "$1: the output does not say \"$2\""
}
expect_not_in() {
  grep -qF -- "$2" <<<"$out" && fail "$1: the output says \"$2\""
}

# The lines of the summary's block that starts with the heading.
summary_block() {
  awk -v heading="$1" 'index($0, heading) { on = 1; next } on && /^ \* / { print; next } on && /^$/ { next } on { exit }' <<<"$out"
}

# expect_feature <case> <enabled|disabled> <feature>
expect_feature() {
  local heading="The following features have been $2:"
  summary_block "$heading" | grep -q "^ \* $3," || {
    fail "$1: the summary does not list \"$3\" under \"$heading\""
    printf '%s\n' "$out" | tail -20
  }
}

configure whole -
[ "$status" -eq 0 ] || { fail "whole: configure failed"; printf '%s\n' "$out" | tail -20; }
for feature in GUI "GTK hints" XInput2 "HTTP forms"; do expect_feature whole enabled "$feature"; done
expect_feature whole disabled Fuzzing

# case, hidden module, the package named, the option named
while IFS='|' read -r name hidden package option; do
  configure "$name" "$hidden"
  [ "$status" -ne 0 ] || fail "$name: configure succeeded without $hidden"
  expect_in "$name" "$package"
  expect_in "$name" "-D$option=OFF"
  expect_in "$name" "CMake Error"
done <<'CASES'
no-gtk|gtk+-3.0|libgtk-3-dev|QV_GTK_HINTS
no-xi|xi|libxi-dev|QV_XINPUT2
CASES

# Going without on purpose: the build configures and says what it lacks. A
# machine without XInput2's files has no GTK ones either (GTK's pkg-config
# module needs xi), so going without XInput2 there means going without both.
while IFS='|' read -r name hidden options disabled enabled; do
  read -r -a flags <<<"$options"
  configure "$name" "$hidden" "${flags[@]}"
  [ "$status" -eq 0 ] || { fail "$name: configure with $options failed"; printf '%s\n' "$out" | tail -20; }
  IFS=, read -r -a off <<<"$disabled"
  IFS=, read -r -a on <<<"$enabled"
  for feature in "${off[@]}"; do expect_feature "$name" disabled "$feature"; done
  for feature in GUI "${on[@]}"; do expect_feature "$name" enabled "$feature"; done
  for feature in "${off[@]}"; do
    define=$([ "$feature" = XInput2 ] && echo QV_HAVE_XI2 || echo QV_HAVE_GTK3)
    grep -q "$define" "$SCRATCH/build-$name/CMakeFiles/qvgui.dir/flags.make" 2>/dev/null &&
      fail "$name: the GUI library is still compiled with $define"
  done
done <<'CASES'
without-gtk|gtk+-3.0|-DQV_GTK_HINTS=OFF|GTK hints|XInput2
without-xi|xi|-DQV_XINPUT2=OFF -DQV_GTK_HINTS=OFF|XInput2,GTK hints|
CASES

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "PASS"

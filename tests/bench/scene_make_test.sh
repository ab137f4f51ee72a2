#!/usr/bin/env bash
# qv_bench_scene --make FOLDER N: exactly N quads, over a reference the scene
# names so that it loads from another working folder than the one it was
# made in, and an N that is no count of quads refused.
#   scene_make_test.sh QV_BENCH_SCENE
set -euo pipefail
bench="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/made" "$work/elsewhere"
failures=0
# N, then the vertices and edges of ceil(sqrt(N)) columns, the last row short.
while read -r n vertices edges; do
  (cd "$work/made" && "$bench" --make "scn$n" "$n") >"$work/made.txt"
  expected="wrote scn$n/grid.qvs: $vertices vertices, $edges edges, $n faces"
  if [ "$(cat "$work/made.txt")" != "$expected" ]; then
    echo "FAIL --make $n: $(cat "$work/made.txt") (expected: $expected)"
    failures=$((failures + 1))
  fi
  if ! (cd "$work/elsewhere" && "$bench" "../made/scn$n/grid.qvs" "grid$n.qvt") \
      >"$work/loaded.txt" 2>&1; then
    echo "FAIL the scene of --make $n did not load from another folder:"
    cat "$work/loaded.txt"
    failures=$((failures + 1))
  elif ! grep -q "^vertices $vertices edges $edges faces $n " "$work/loaded.txt"; then
    echo "FAIL the scene of --make $n loaded as: $(cat "$work/loaded.txt")"
    failures=$((failures + 1))
  fi
done <<'CASES'
1 4 4
2 6 7
7 14 20
200 230 429
225 256 480
CASES
for n in 0 -3 x; do
  if (cd "$work/made" && "$bench" --make "bad" "$n") >/dev/null 2>&1; then
    echo "FAIL --make $n was not refused"
    failures=$((failures + 1))
  fi
done
[ "$failures" -eq 0 ] && echo "scene_make: all cases pass"
exit "$failures"

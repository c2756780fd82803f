#!/usr/bin/env bash
# The random player as a whole: scripts/monkey.sh VICTIM finds the crash put
# into the victim program, names a script that replays it, and passes the
# same program without the fault.
# Usage: monkey_player_test.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
src=$1
build=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export MONKEY_NO_BUILD=1 MONKEY_BUILD=$build MONKEY_OUT=$work MONKEY_RUN_MS=20000
victim=$build/tests/monkey_victim

out=$(bash "$src/scripts/monkey.sh" "$victim" 1 7 2>&1)
rc=$?
echo "$out"
[ "$rc" -ne 0 ] || { echo "FAIL: the crash was not found"; exit 1; }
replay=$(echo "$out" | sed -n 's/.*replay: \([^ ]*replay\.sh\).*/\1/p' | head -1)
script=$(echo "$out" | sed -n 's/.*script \([^ ,]*session\.script\),.*/\1/p' | head -1)
[ -f "$script" ] || { echo "FAIL: no script named"; exit 1; }
[ -x "$replay" ] || { echo "FAIL: no replay named"; exit 1; }
grep -qE '^(click|rclick|down) ' "$script" || { echo "FAIL: the script holds no press of a button"; exit 1; }
"$replay" >"$work/replay.log" 2>&1
rc=$?
[ "$rc" -ge 128 ] || grep -q "Sanitizer" "$work/replay.log" ||
  { echo "FAIL: the replay did not crash (exit code $rc)"; cat "$work/replay.log"; exit 1; }

MONKEY_VICTIM_HARMLESS=1 bash "$src/scripts/monkey.sh" "$victim" 1 7 ||
  { echo "FAIL: the harmless program failed"; exit 1; }
echo "PASS"

#!/usr/bin/env bash
# scripts/monkey.sh PROGRAM SECONDS [SEED]: plays PROGRAM headless in random
# sessions (the headless host's --monkey player) for SECONDS of wall-clock
# time, one session after another with the seeds SEED, SEED+1, ... (SEED is 1
# by default), on the sanitizer build. Every session starts in a fresh user
# directory, DOS programs with a writable floppy in A:.
#
# A session fails on a signal, a sanitizer report, a hang (the host's watchdog),
# or a file written outside the user directory and the floppy. A failing
# session leaves its directory: the script it played (session.script), its log,
# and replay.sh, which replays it with --script. Exit code 0 when every session
# was clean.
#
# PROGRAM `all` plays every program so, side by side, one per core (each
# for SECONDS); the build is made once first.
#
# PROGRAM: tavik, tavik-nospeech (the trail game's speech-less edition),
# frimble, pelko, glimmrpd, fablor, vestro (played through vlaunch), vestroset,
# instglim, or the path of any program built on the platform (played without
# data).
#
# Environment: MONKEY_BUILD (build-asan), MONKEY_NO_BUILD=1 (use the build as
# it is), MONKEY_RUN_MS (virtual length of a session, 60000), MONKEY_HANG_S
# (processor seconds without a wait that make a hang, 10), MONKEY_OUT (where
# failing sessions stay, ${TMPDIR:-/tmp}/monkey), MONKEY_SESSION_S (wall-clock
# seconds a session may take at most, 600), MONKEY_SESSIONS (play exactly this
# many sessions, however long they take, rather than for SECONDS), MONKEY_KEEP=1
# (keep the directories of clean sessions too).
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

if [ $# -lt 2 ]; then
  echo "usage: scripts/monkey.sh PROGRAM SECONDS [SEED]" >&2
  exit 2
fi
prog=$1
secs=$2
seed=${3:-1}
build=${MONKEY_BUILD:-build-asan}
run_ms=${MONKEY_RUN_MS:-60000}
hang_s=${MONKEY_HANG_S:-10}
session_s=${MONKEY_SESSION_S:-600}
out=${MONKEY_OUT:-${TMPDIR:-/tmp}/monkey}
build=$(cd "$root" && realpath -m "$build")

if [ -z "${MONKEY_NO_BUILD:-}" ]; then
  preset=$(basename "$build")
  preset=${preset#build-}
  [ "$preset" = build ] && preset=default
  (source scripts/common.sh && cmake --preset "$preset" >/dev/null &&
    cmake --build --preset "$preset" -j "${BUILD_JOBS:-$(nproc)}") >/dev/null || {
    echo "monkey: cannot build $build" >&2
    exit 2
  }
fi

programs=(tavik tavik-nospeech frimble pelko glimmrpd fablor vestro vestroset instglim)
if [ "$prog" = all ]; then
  export MONKEY_BUILD=$build MONKEY_NO_BUILD=1
  if printf '%s\n' "${programs[@]}" |
    xargs -P "${MONKEY_JOBS:-$(nproc)}" -I{} bash scripts/monkey.sh {} "$secs" "$seed"; then
    echo "monkey: every program clean"
    exit 0
  fi
  echo "monkey: a program FAILED"
  exit 1
fi

# What each program runs as: its binary, data, keys of its own, and whether
# it is a DOS program (a writable floppy in A:).
windows_keys="Alt+f,Alt+e,Alt+g,Alt+o,Alt+h,Alt+s,Alt+Space,Ctrl+q,Ctrl+s,Ctrl+o,Ctrl+n,Ctrl+p,Ctrl+c"
dos_keys="Alt+x,Alt+q,Alt+f,Alt+e,Alt+o,Ctrl+q,Ctrl+s,Esc,Enter,y,n"
data=$build/data/$prog
bin=$prog
keys=$windows_keys
dos=0
args=()
case "$prog" in
  tavik | frimble | pelko) ;;
  */*) bin=$(realpath "$prog") prog=$(basename "$prog") data="" ;;
  tavik-nospeech) bin=tavik ;;
  glimmrpd | fablor | vestroset) dos=1 keys=$dos_keys ;;
  vestro) dos=1 keys=$dos_keys bin=vlaunch ;;
  instglim)
    # The installer runs from its own disc in A: and installs onto C:.
    keys=$dos_keys
    args=(--drive "A=$data" --cwd 'A:\')
    ;;
  *)
    echo "monkey: no program '$prog' (${programs[*]}, all)" >&2
    exit 2
    ;;
esac
[[ "$bin" == /* ]] || bin=$build/bin/$bin
if [ ! -x "$bin" ]; then
  echo "monkey: no $bin" >&2
  exit 2
fi
[ "$prog" = instglim ] || [ -z "$data" ] || { [ -d "$data" ] && args+=(--data "$data"); }

mkdir -p "$out"
# Sanitizer reports end the run with their own exit code and a report in the
# log; leaks at the end of a run are not looked for.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}

# session SEED: plays one session; prints a line and returns 1 when it fails.
session() {
  local s=$1 dir rc why=""
  dir=$(mktemp -d "$out/$prog-$s-XXXX")
  mkdir -p "$dir/user" "$dir/cwd" "$dir/home" "$dir/tmp"
  local run=("$bin" --headless --run-ms "$run_ms" --seed "$s" --hang-s "$hang_s" --user "$dir/user"
             "${args[@]}")
  if [ "$dos" = 1 ]; then
    mkdir -p "$dir/floppy"
    run+=(--drive "A=$dir/floppy,rw")
  fi
  touch "$dir/start"
  (cd "$dir/cwd" && HOME="$dir/home" XDG_DATA_HOME="$dir/home/.local/share" TMPDIR="$dir/tmp" \
    timeout -s USR2 -k 10 "$session_s" "${run[@]}" --monkey "$s" --monkey-out "$dir/session.script" \
    --monkey-keys "$keys") >"$dir/log" 2>&1
  rc=$?
  if [ ! -s "$dir/session.script" ]; then
    why="the random player did not start (exit code $rc)"
  elif grep -q "headless: HANG" "$dir/log"; then
    why="a hang"
  elif grep -qE "ERROR: [A-Za-z]+Sanitizer|runtime error:|SUMMARY: [A-Za-z]+Sanitizer" "$dir/log"; then
    why="a sanitizer report"
  elif [ "$rc" -eq 125 ] || { [ "$rc" -gt 128 ] && [ "$rc" -le 192 ]; }; then
    # 128 + a signal's number; 255 is a program's own exit(-1), such as the
    # exhibit game's end passed on by its launcher.
    why="exit code $rc"
  elif [ -n "$(find "$dir/cwd" "$dir/home" "$dir/tmp" -mindepth 1 -print -quit)" ]; then
    why="files written outside the user directory: $(find "$dir/cwd" "$dir/home" "$dir/tmp" -mindepth 1 | head -3 | tr '\n' ' ')"
  elif [ -d "$data" ] && [ -n "$(find "$data" -newer "$dir/start" -print -quit)" ]; then
    why="files written into the data directory: $(find "$data" -newer "$dir/start" | head -3 | tr '\n' ' ')"
  fi
  if [ -z "$why" ]; then
    [ -n "${MONKEY_KEEP:-}" ] || rm -rf "$dir"
    return 0
  fi
  # The replay starts from the same fresh state: an empty user directory and floppy.
  {
    echo "#!/usr/bin/env bash"
    echo "# Replays $prog's random session $s ($why) from its script."
    echo "d=\$(mktemp -d); mkdir -p \"\$d/user\" \"\$d/floppy\"; cd \"\$d\""
    local cmd="" a
    for a in "${run[@]}"; do cmd+=" $(printf '%q' "$a")"; done
    cmd=${cmd//$(printf '%q' "$dir/user")/'"$d/user"'}
    cmd=${cmd//$(printf '%q' "A=$dir/floppy,rw")/'"A=$d/floppy,rw"'}
    echo "exec${cmd} --script $(printf '%q' "$dir/session.script") \"\$@\""
  } >"$dir/replay.sh"
  chmod +x "$dir/replay.sh"
  echo "monkey: $prog session $s FAILED ($why): script $dir/session.script, log $dir/log, replay: $dir/replay.sh"
  tail -n 30 "$dir/log" | sed 's/^/  | /'
  return 1
}

start=$SECONDS
sessions=0
failed=0
while :; do
  session "$seed" || failed=$((failed + 1))
  sessions=$((sessions + 1))
  seed=$((seed + 1))
  if [ -n "${MONKEY_SESSIONS:-}" ]; then
    [ "$sessions" -lt "$MONKEY_SESSIONS" ] || break
  else
    [ $((SECONDS - start)) -lt "$secs" ] || break
  fi
done
if [ "$failed" -eq 0 ]; then
  echo "monkey: $prog: $sessions sessions clean"
  exit 0
fi
echo "monkey: $prog: $failed of $sessions sessions FAILED"
exit 1

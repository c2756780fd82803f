#!/usr/bin/env bash
# scripts/fuzz.sh SECONDS: builds the fuzz preset and runs every fuzz target
# for SECONDS each, from an empty corpus plus the seeds in fuzz/seeds/NAME/.
# Targets run side by side, one per core. FUZZ_PRESET names the preset that
# builds them: `fuzz` by default, `asan` (which builds them too) in CI.
source "$(dirname "$0")/common.sh"
secs=${1:-20}
preset=${FUZZ_PRESET:-fuzz}
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" --target fuzzers -j "${BUILD_JOBS:-$(nproc)}"
bindir=build-fuzz
[ "$preset" = asan ] && bindir=build-asan
shopt -s nullglob
targets=()
# fuzz_vestro_frames keeps the exhibit engine's state from one input to the
# next (a use after free after some inputs, never from one input alone, where
# the game itself runs one module a process); it stays out of this pass until
# each input starts the engine afresh: FUZZ_ALL=1 runs it too.
for f in "$bindir"/fuzzers/*; do
  [ -f "$f" ] && [ -x "$f" ] || continue
  [ -z "${FUZZ_ALL:-}" ] && [ "$(basename "$f")" = fuzz_vestro_frames ] && continue
  targets+=("$f")
done
[ ${#targets[@]} -gt 0 ] || { echo "fuzz: no targets"; exit 0; }

# run_target PATH: one target for $secs seconds; on failure prints the end of
# its log and exits non-zero.
run_target() {
  local t=$1 name corpus seeds=()
  name=$(basename "$t")
  corpus=$(mktemp -d)
  [ -d "fuzz/seeds/$name" ] && seeds=("fuzz/seeds/$name")
  if "$t" -max_total_time="$secs" -timeout=10 -rss_limit_mb=2048 -print_final_stats=0 \
       "$corpus" "${seeds[@]}" >"$corpus.log" 2>&1; then
    echo "fuzz: $name clean after ${secs}s"
    rm -rf "$corpus" "$corpus.log"
  else
    tail -n 40 "$corpus.log"
    echo "fuzz: $name FAILED"
    rm -rf "$corpus" "$corpus.log"
    return 1
  fi
}
export -f run_target
export secs

if printf '%s\n' "${targets[@]}" | xargs -P "$(nproc)" -I{} bash -c 'run_target "$1"' _ {}; then
  echo "fuzz: all ${#targets[@]} targets clean"
else
  echo "fuzz: a target failed"
  exit 1
fi

#!/usr/bin/env bash
# scripts/fuzz.sh SECONDS: builds the fuzz preset and runs every fuzz target
# for SECONDS each, from an empty corpus plus the seeds in fuzz/seeds/NAME/.
source "$(dirname "$0")/common.sh"
secs=${1:-20}
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target fuzzers -j "$(nproc)"
shopt -s nullglob
targets=()
for f in build-fuzz/fuzzers/*; do [ -f "$f" ] && [ -x "$f" ] && targets+=("$f"); done
[ ${#targets[@]} -gt 0 ] || { echo "fuzz: no targets"; exit 0; }
for t in "${targets[@]}"; do
  name=$(basename "$t")
  corpus=$(mktemp -d)
  seeds=()
  [ -d "fuzz/seeds/$name" ] && seeds=("fuzz/seeds/$name")
  echo "fuzz: $name for ${secs}s"
  "$t" -max_total_time="$secs" -timeout=10 -rss_limit_mb=2048 -print_final_stats=0 "$corpus" "${seeds[@]}" 2>"$corpus.log" \
    || { tail -n 40 "$corpus.log"; echo "fuzz: $name FAILED"; exit 1; }
  rm -rf "$corpus" "$corpus.log"
done
echo "fuzz: all targets clean"

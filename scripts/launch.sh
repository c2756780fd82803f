#!/usr/bin/env bash
# scripts/launch.sh PROGRAM [ARGS...]: runs a built program on its demo data,
# as ./play does after setting up and building. CLASSICS_BUILD_DIR names the
# build directory (build by default).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
build=${CLASSICS_BUILD_DIR:-build}

prog=$1
shift
if [ ! -x "$build/bin/$prog" ]; then
  echo "launch: no program '$prog' in $build/bin" >&2
  exit 2
fi
given=" $* "
data=()
case "$prog" in
  # The sound set-up writes the exhibit game's configuration file: on the
  # disc they shared a directory, so here they share the user directory.
  vestroset)
    [ -d "$build/data/$prog" ] && data=(--data "$build/data/$prog")
    [[ "$given" == *" --user "* ]] || data+=(--user "${XDG_DATA_HOME:-$HOME/.local/share}/classics/vestro")
    ;;
  # The installer runs from its floppy disc in drive A: and installs onto the
  # hard disk C:, which is the user directory alone.
  instglim)
    [[ "$given" == *" --drive "* || "$given" == *" --data "* ]] ||
      data=(--drive "A=$build/data/instglim" --cwd 'A:\')
    ;;
  # The exhibit game runs one module a run: without one the launcher plays
  # the whole game, starting each module's run in turn.
  vestro)
    [ -d "$build/data/$prog" ] && data=(--data "$build/data/$prog")
    module=0
    for a in "$@"; do [[ "$a" == [-/][gG]* ]] && module=1; done
    [ "$module" = 1 ] || prog=vlaunch
    ;;
  *)
    [ -d "$build/data/$prog" ] && data=(--data "$build/data/$prog")
    ;;
esac
exec "$build/bin/$prog" "${data[@]}" "$@"

#!/usr/bin/env bash
# Plays the scripted session in the window on a virtual display and photographs its five
# phases: the loading bar, the pre-play screen, the spin, the flight through a bursting
# obstruction and the result panel; then checks the pictures for real content.
#   tests/render/screenshots.sh [SAWFLING_EXE] [--update-docs]
# --update-docs copies the pictures to docs/screenshots/ for the README.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
exe=${SAWFLING_EXE:-$root/build/render/sawfling}
update=false
for arg in "$@"; do
  case $arg in
    --update-docs) update=true ;;
    *) exe=$arg ;;
  esac
done
[ -x "$exe" ] || { echo "screenshots: no executable at $exe" >&2; exit 2; }
command -v xvfb-run > /dev/null || { echo "screenshots: xvfb-run is missing (scripts/install-deps)" >&2; exit 2; }

# Without a session bus named, D-Bus (SDL's, at the window's opening) starts one by a fork amid
# the program's threads, and under the address sanitizer that child can hang on the
# allocator's lock; an address that leads nowhere keeps it from forking.
export DBUS_SESSION_BUS_ADDRESS=${DBUS_SESSION_BUS_ADDRESS:-unix:path=/nonexistent/session-bus}

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# Frames of the whole run, counted from the first (the loading scene's); the script's own
# frames start with the game scene, some 320 frames in. Runs on the simulated clock, so the
# same frame shows the same moment every time.
shots=(loading:150 preplay:400 spin:540 flight:850 result:1160)
for shot in "${shots[@]}"; do
  name=${shot%%:*}
  frame=${shot##*:}
  # A fresh save each time, so every picture shows the same first play.
  data="$out/data-$name"
  xvfb-run -a -s "-screen 0 1280x1024x24" \
    "$exe" --data-dir "$data" --script "$here/session.touch" \
    --screenshot "$out/$name.png" --screenshot-frame "$frame" --frames "$((frame + 1))" \
    > "$out/$name.log" 2>&1 || { echo "screenshots: the run for $name failed:" >&2; cat "$out/$name.log" >&2; exit 1; }
done

python3 "$here/check_png.py" "$out"

if $update; then
  mkdir -p "$root/docs/screenshots"
  for shot in "${shots[@]}"; do cp "$out/${shot%%:*}.png" "$root/docs/screenshots/"; done
  echo "screenshots: docs/screenshots/ updated"
fi

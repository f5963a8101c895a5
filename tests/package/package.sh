#!/usr/bin/env bash
# The Debian package as a player gets it: built by cpack from the build tree the test runs in,
# unpacked into a temporary root, its program run headless for a few plays (which must find its
# files in the unpacked root and play as the build tree's program does), and what a desktop
# reads checked with the desktop's own validators.
# Usage: package.sh <cpack> <build dir> <the build's sawfling>
set -euo pipefail
cpack=$1 build=$2 exe=$3
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }

if ! "$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$tmp/out" >"$tmp/cpack.log" 2>&1; then
  cat "$tmp/cpack.log" >&2
  echo "FAIL: cpack could not build the package" >&2
  exit 1
fi
debs=("$tmp"/out/sawfling_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "FAIL: expected one .deb in ${debs[*]}" >&2; exit 1; }
deb=${debs[0]}
root=$tmp/root
dpkg-deb -x "$deb" "$root"

# The libraries come from dpkg-shlibdeps (no hand-made list names libc6), the font and the
# late-loaded libcurl by hand.
depends=$(dpkg-deb -f "$deb" Depends)
for want in 'libc6 (>=' 'libsdl2-' fonts-dejavu-core libcurl4; do
  [[ $depends == *"$want"* ]] || fail "Depends lacks $want: $depends"
done

# A few plays from the unpacked root: the same lines as the build tree's program, and the game's
# files found beside the unpacked executable.
play() {
  XDG_CONFIG_HOME="$tmp/config-$2" "$1" --headless --autoplay 3 --seed 7 \
    --data-dir "$tmp/data-$2" --log-file "$tmp/log-$2" >"$tmp/plays-$2" 2>"$tmp/err-$2"
}
if ! play "$root/usr/bin/sawfling" unpacked; then
  cat "$tmp/err-unpacked" >&2
  fail "the unpacked program failed"
fi
play "$exe" build || fail "the build tree's program failed"
[ "$(grep -c '"summary"' "$tmp/plays-unpacked")" -eq 1 ] && [ "$(wc -l <"$tmp/plays-unpacked")" -eq 4 ] ||
  fail "expected three play lines and a summary, got: $(cat "$tmp/plays-unpacked")"
cmp -s "$tmp/plays-unpacked" "$tmp/plays-build" ||
  fail "the unpacked program played differently: $(diff "$tmp/plays-build" "$tmp/plays-unpacked")"
grep -qxF "info game files in $root/usr/share/sawfling" "$tmp/log-unpacked" ||
  fail "the unpacked program did not find its files: $(grep 'game files' "$tmp/log-unpacked")"
for icon in icon_s icon_l; do
  [ -f "$root/usr/share/sawfling/icons/$icon.png" ] || fail "no reminder icon $icon.png"
done

# The menu entry, the metainfo and the icons they name.
desktop-file-validate "$root/usr/share/applications/sawfling.desktop" || fail "desktop entry"
appstreamcli validate-tree --no-net "$root" >"$tmp/appstream.log" 2>&1 ||
  fail "metainfo: $(cat "$tmp/appstream.log")"
grep -qx 'Icon=sawfling' "$root/usr/share/applications/sawfling.desktop" || fail "no Icon=sawfling"
for size in 16 24 32 48 64 128 256 512; do
  png=$root/usr/share/icons/hicolor/${size}x${size}/apps/sawfling.png
  file "$png" | grep -q "PNG image data, $size x $size," || fail "icon $size: $(file "$png")"
done
svg=$root/usr/share/icons/hicolor/scalable/apps/sawfling.svg
file "$svg" | grep -q 'SVG' || fail "scalable icon: $(file "$svg")"

# The man page: clean under groff, and naming every flag the program's --help lists.
man=$root/usr/share/man/man6/sawfling.6.gz
warnings=$(zcat "$man" | groff -man -ww -z -Tutf8 2>&1) || fail "groff failed on the man page"
[ -z "$warnings" ] || fail "man page warnings: $warnings"
text=$(zcat "$man" | groff -man -Tascii -P-cbou 2>/dev/null)
flags=$("$root/usr/bin/sawfling" --help | grep -oE -- '--[a-z][a-z-]*' | sort -u)
[ -n "$flags" ] || fail "--help listed no flags"
for flag in $flags; do
  grep -qF -- "$flag" <<<"$text" || fail "the man page does not give $flag"
done

[ $failed -eq 0 ] && echo "package: $(basename "$deb") builds, installs and plays"
exit $failed

#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# package_test.sh BUILD_DIR VERSION APP_ID
set -uo pipefail
build=$1 version=$2 id=$3
work=$(mktemp -d /tmp/tess-package-XXXXXX)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; echo "FAIL: cpack"; exit 1; }
deb="$work/out/tessarine_${version}_amd64.deb"
[ -f "$deb" ] || deb=$(ls "$work"/out/tessarine_*.deb 2>/dev/null | head -n1)
[ -f "$deb" ] || { ls -R "$work/out"; echo "FAIL: no package"; exit 1; }

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = tessarine ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', CMake holds $version"
[ "$(field Section)" = sound ] || fail "Section is '$(field Section)'"
depends=$(field Depends)
case ", $depends," in *", fonts-liberation2"[,\ ]*) ;; *) fail "Depends lacks fonts-liberation2: $depends" ;; esac
for lib in libqt6widgets6 librtaudio6; do
  case "$depends" in *"$lib"*) ;; *) fail "Depends lacks $lib: $depends" ;; esac
done
if tr ',|' '\n\n' <<<"$depends" | sed 's/(.*//; s/ //g' | grep -q -- '-dev$'; then
  fail "Depends names a development package: $depends"
fi
case "$(field Recommends)" in *qt6-wayland*) ;; *) fail "Recommends lacks qt6-wayland" ;; esac
if field Description | awk 'length > 80' | grep -q .; then fail "a description line is longer than 80 columns"; fi

dpkg-deb -x "$deb" "$work/root"
root=$work/root/usr
for f in bin/tessarine share/doc/tessarine/copyright share/doc/tessarine/changelog.gz \
         share/man/man1/tessarine.1.gz share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
         share/mime/packages/tessarine.xml share/tessarine/demo/Demo.tsn share/icons/hicolor/512x512/apps/tessarine.png; do
  [ -f "$root/$f" ] || fail "missing /usr/$f"
done
for size in 16 22 24 32 48 64 128 256 512; do
  png="$root/share/icons/hicolor/${size}x${size}/apps/tessarine.png"
  # A PNG's width and height are the big-endian words at bytes 16 and 20.
  dims=$(od -An -tu1 -j16 -N8 "$png" 2>/dev/null | awk '{print $3*256+$4 "x" $7*256+$8}')
  [ "$dims" = "${size}x${size}" ] || fail "icon at ${size}x${size} is $dims"
done
head -n1 "$root/share/doc/tessarine/copyright" | grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "copyright is not in the machine-readable form"

bin=$root/bin/tessarine
grep -q '\.symtab' <<<"$(readelf -S "$bin")" && fail "the program is not stripped"
grep -q 'Type:.*DYN' <<<"$(readelf -h "$bin")" || fail "the program is not position independent"
grep -q 'BIND_NOW' <<<"$(readelf -d "$bin")" || fail "the program is not linked with -z now"
grep -q GNU_RELRO <<<"$(readelf -l "$bin")" || fail "the program has no RELRO segment"
symbols=$(nm -D "$bin")
grep -q '__stack_chk_fail' <<<"$symbols" || fail "the program has no stack protector"
grep -q '_chk@' <<<"$symbols" || fail "the program calls no fortified functions"
out=$("$bin" --version 2>&1) || fail "--version exited with $?"
[ "$out" = "tessarine $version" ] || fail "--version printed '$out'"

grep -q '^Exec=tessarine %f$' "$root/share/applications/$id.desktop" || fail "Exec is not 'tessarine %f'"
grep -q '^Keywords=' "$root/share/applications/$id.desktop" || fail "the desktop entry has no Keywords"
desktop-file-validate "$root/share/applications/$id.desktop" || fail "desktop-file-validate"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$root/share/metainfo/$id.metainfo.xml" ||
  fail "the metainfo does not launch $id.desktop"
grep -q "<release version=\"$version\"" "$root/share/metainfo/$id.metainfo.xml" || fail "the metainfo lacks release $version"
# Information hints are allowed (the placeholder domain is not a known one);
# errors, warnings and pedantic remarks are not.
appstreamcli validate --pedantic --no-net --no-color "$root/share/metainfo/$id.metainfo.xml" >"$work/as.log" 2>&1
if grep -E '^(E|W|P):' "$work/as.log"; then fail "appstreamcli validate"; fi

warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$root/share/man/man1/tessarine.1.gz" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "the manual page has warnings: $warnings"
zcat "$root/share/man/man1/tessarine.1.gz" | grep -q "tessarine $version" || fail "the manual page names another version"

lintian --pedantic --no-tag-display-limit "$deb" >"$work/lintian.log" 2>&1
if grep -E '^(E|W):' "$work/lintian.log"; then fail "lintian"; fi

[ "$failures" -eq 0 ] || { echo "$failures package checks failed"; exit 1; }
echo "package $deb: every check passed"

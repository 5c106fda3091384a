#!/usr/bin/env bash
# Checks of the Debian package as a user gets it: built by CPack, unpacked with dpkg-deb -x.
#     check_package.sh build   BUILD_DIR PACKAGE_DIR CPACK
#     check_package.sh STEP    PACKAGE_DIR VERSION APP_ID DATA_DIR ICON_SIZES
# STEP: contents, tool, editor, validate, lintian.
set -euo pipefail
step=$1
fail() { echo "check_package $step: $*" >&2; exit 1; }

if [[ $step == build ]]; then
  build=$2 out=$3 cpack=$4
  rm -rf "$out"
  "$cpack" --config "$build/CPackConfig.cmake" -G DEB -B "$out" >"$build/cpack-test.log" 2>&1 ||
    { cat "$build/cpack-test.log" >&2; fail "cpack failed"; }
  debs=("$out"/*.deb)
  [[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || fail "expected one .deb in $out, found: ${debs[*]}"
  echo "built ${debs[0]}"
  exit 0
fi

out=$2 version=$3 app_id=$4 data=$5 icon_sizes=$6
debs=("$out"/*.deb)
deb=${debs[0]}
[[ -f $deb ]] || fail "no .deb in $out"
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root/pkg"
usr=$root/pkg/usr
desktop=$usr/share/applications/$app_id.desktop
metainfo=$usr/share/metainfo/$app_id.metainfo.xml

case $step in
contents)
  for f in bin/music-data bin/music-data-editor share/man/man1/music-data.1.gz \
           share/man/man1/music-data-editor.1.gz share/doc/music-data-editor/LICENSE \
           share/doc/music-data-editor/copyright share/doc/music-data-editor/changelog.gz \
           share/icons/hicolor/scalable/apps/$app_id.svg \
           share/applications/$app_id.desktop share/metainfo/$app_id.metainfo.xml; do
    [[ -f $usr/$f ]] || fail "missing /usr/$f"
  done
  [[ -n $icon_sizes ]] || fail "no icon sizes given"
  for size in $icon_sizes; do
    png=$usr/share/icons/hicolor/${size}x$size/apps/$app_id.png
    [[ -f $png ]] || fail "missing $png"
    # The PNG header holds width and height as big-endian 32-bit numbers at bytes 16 and 20.
    dims=$(od -An -tx1 -j16 -N8 "$png" | tr -d ' \n')
    [[ $dims == $(printf '%08x%08x' "$size" "$size") ]] || fail "$png is not ${size}x$size ($dims)"
  done
  [[ $(dpkg-deb -f "$deb" Version) == "$version" ]] || fail "package version $(dpkg-deb -f "$deb" Version)"
  [[ -n $(dpkg-deb -f "$deb" Maintainer) ]] || fail "no maintainer"
  [[ -n $(dpkg-deb -f "$deb" Description) ]] || fail "no description"
  depends=$(dpkg-deb -f "$deb" Depends)
  for lib in libc6 libqt6core6 libqt6widgets6; do
    [[ $depends == *"$lib"* ]] || fail "Depends lacks $lib: $depends"
  done
  # The menu entry's program and icon are inside the package.
  exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
  icon_name=$(sed -n 's/^Icon=//p' "$desktop")
  [[ -x $usr/bin/$exec_name ]] || fail "Exec=$exec_name is not in /usr/bin"
  [[ $icon_name == "$app_id" ]] || fail "Icon=$icon_name, expected $app_id"
  ;;
tool)
  cd "$root"
  got=$("$usr/bin/music-data" --version)
  [[ $got == "music-data $version" ]] || fail "--version printed '$got'"
  cp "$data/cli/canonical.json" songs.json
  got=$("$usr/bin/music-data" check songs.json)
  expected=$'songs: 2\nnext free song_id: 1002'
  [[ $got == "$expected" ]] || fail "check printed: $got"
  ;;
editor)
  cd "$root"
  QT_QPA_PLATFORM=offscreen "$usr/bin/music-data-editor" >editor.out 2>&1 &
  pid=$!
  for _ in $(seq 300); do
    grep -q '\[INFO\] App started' app.log 2>/dev/null && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill "$pid" 2>/dev/null || fail "the editor ended by itself: $(cat editor.out)"
  wait "$pid" 2>/dev/null || true
  grep -q '\[INFO\] App started' app.log || fail "no start-up line in app.log: $(cat app.log editor.out 2>&1)"
  ;;
validate)
  desktop-file-validate "$desktop" || fail "desktop-file-validate refused $desktop"
  appstreamcli validate --no-net "$metainfo" || fail "appstreamcli refused $metainfo"
  ;;
lintian)
  # Debian's own checks of a binary package: no error and no warning may remain (the
  # informational tags are advice, not faults).
  command -v lintian >/dev/null || fail "lintian is not installed (scripts/install-deps installs it)"
  lintian --fail-on error,warning --tag-display-limit 0 "$deb" >"$root/lintian.out" 2>&1 ||
    fail "lintian found: $(cat "$root/lintian.out")"
  cat "$root/lintian.out"
  ;;
*) fail "unknown step" ;;
esac
echo "check_package $step: ok"

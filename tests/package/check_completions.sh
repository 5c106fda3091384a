#!/usr/bin/env bash
# Checks that the Debian package installs the tool's shell completions where bash and zsh look.
#     check_completions.sh PACKAGE_DIR SOURCE_DIR
set -euo pipefail
out=$1 source=$2
fail() { echo "check_completions: $*" >&2; exit 1; }
debs=("$out"/*.deb)
[[ -f ${debs[0]} ]] || fail "no .deb in $out"
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "${debs[0]}" "$root/pkg"
for pair in "bash-completion/completions/music-data:music-data.bash" \
            "zsh/vendor-completions/_music-data:_music-data"; do
  installed=$root/pkg/usr/share/${pair%%:*}
  [[ -f $installed ]] || fail "missing /usr/share/${pair%%:*}"
  cmp -s "$installed" "$source/packaging/completions/${pair##*:}" ||
    fail "/usr/share/${pair%%:*} differs from packaging/completions/${pair##*:}"
done
# The bash completion loads in a plain bash and registers itself for music-data.
bash --norc -c "source '$root/pkg/usr/share/bash-completion/completions/music-data' &&
  complete -p music-data" | grep -q -- '-F _music_data music-data' ||
  fail "the bash completion does not register _music_data"
echo "completions installed"

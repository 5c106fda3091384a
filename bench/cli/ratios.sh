#!/usr/bin/env bash
# The tool against Python and against a bare read + RapidJSON SAX pass (bench_database beside
# the tool) on one file, whole processes run side by side, with the ratios:
#   bench/cli/ratios.sh build/bin/music-data /tmp/songs_100k.json [runs]
set -euo pipefail
tool=$1 file=$2 runs=${3:-3}
bare=$(dirname "$tool")/bench_database

# Wall seconds and peak resident KiB of one run of a command.
once() {
    local stats out
    stats=$(mktemp)
    /usr/bin/time -o "$stats" -f "%e %M" "$@" >/dev/null 2>&1 || true
    out=$(tail -1 "$stats")
    rm -f "$stats"
    echo "$out"
}
median() { printf '%s\n' "$@" | sort -n | sed -n "$(( ($# + 1) / 2 ))p"; }

# Median wall seconds and the largest peak resident KiB of a command over the runs.
measure() {
    local walls=() peak=0 w k
    for _ in $(seq "$runs"); do
        read -r w k < <(once "$@")
        walls+=("$w")
        (( k > peak )) && peak=$k
    done
    echo "$(median "${walls[@]}") $peak"
}

# The bare pass and the tool's check alternated run by run, so a change of load hits both.
measure_check_and_bare() {
    local x=() c=() xk=0 ck=0 w k
    for _ in $(seq "$runs"); do
        read -r w k < <(once "$bare" --sax-pass "$file")
        x+=("$w")
        (( k > xk )) && xk=$k
        read -r w k < <(once "$tool" check "$file")
        c+=("$w")
        (( k > ck )) && ck=$k
    done
    echo "$(median "${x[@]}") $xk $(median "${c[@]}") $ck"
}

cat "$file" >/dev/null  # into the page cache first
size_kib=$(( $(stat -c %s "$file") / 1024 ))
read -r sax sax_kib check check_kib < <(measure_check_and_bare)
read -r format _ < <(measure "$tool" format "$file")
read -r load _ < <(measure python3 -c 'import json,sys; json.load(open(sys.argv[1], encoding="utf-8"))' "$file")
read -r dumps _ < <(measure python3 -c 'import json,sys; json.dumps(json.load(open(sys.argv[1], encoding="utf-8")), indent=4, ensure_ascii=False)' "$file")
awk -v x="$sax" -v xk="$sax_kib" -v c="$check" -v ck="$check_kib" -v f="$format" -v l="$load" -v d="$dumps" -v s="$size_kib" 'BEGIN {
    printf "music-data check: %.2f s, peak %.0f MiB\n", c, ck / 1024
    printf "bare read + SAX pass: %.2f s, peak %.0f MiB\n", x, xk / 1024
    printf "music-data format: %.2f s\n", f
    printf "python json.load: %.2f s; load + dumps(indent=4): %.2f s\n", l, d
    printf "check / bare SAX pass: %.3f\n", c / x
    printf "check / json.load: %.3f\n", c / l
    printf "format / (load + dumps): %.3f\n", f / d
    printf "check peak / file size: %.2f\n", ck / s
}'

#!/usr/bin/env bash
# The tool against Python and a bare RapidJSON pass on one file, whole processes run side by
# side, with the ratios:
#   bench/cli/ratios.sh build/bin/music-data /tmp/songs_100k.json [runs] [bench_database]
set -euo pipefail
tool=$1 file=$2 runs=${3:-3}
bench=${4:-$(dirname "$tool")/bench_database}

# Median wall seconds and the largest peak resident KiB of a command over the runs.
measure() {
    local walls=() peak=0
    for _ in $(seq "$runs"); do
        local out stats
        stats=$(mktemp)
        /usr/bin/time -o "$stats" -f "%e %M" "$@" >/dev/null 2>&1 || true
        out=$(tail -1 "$stats")
        rm -f "$stats"
        walls+=("${out% *}")
        (( ${out#* } > peak )) && peak=${out#* }
    done
    echo "$(printf '%s\n' "${walls[@]}" | sort -n | sed -n "$(( (runs + 1) / 2 ))p") $peak"
}

cat "$file" >/dev/null  # into the page cache first
size_kib=$(( $(stat -c %s "$file") / 1024 ))
read -r check check_kib < <(measure "$tool" check "$file")
read -r sax _ < <(measure "$bench" --sax-pass "$file")
read -r format _ < <(measure "$tool" format "$file")
read -r load _ < <(measure python3 -c 'import json,sys; json.load(open(sys.argv[1], encoding="utf-8"))' "$file")
read -r dumps _ < <(measure python3 -c 'import json,sys; json.dumps(json.load(open(sys.argv[1], encoding="utf-8")), indent=4, ensure_ascii=False)' "$file")
awk -v c="$check" -v x="$sax" -v ck="$check_kib" -v f="$format" -v l="$load" -v d="$dumps" -v s="$size_kib" 'BEGIN {
    printf "music-data check: %.2f s, peak %.0f MiB\n", c, ck / 1024
    printf "music-data format: %.2f s\n", f
    printf "bare read + RapidJSON SAX pass: %.2f s\n", x
    printf "python json.load: %.2f s; load + dumps(indent=4): %.2f s\n", l, d
    printf "check / bare read + SAX pass: %.2f\n", c / x
    printf "check / json.load: %.3f\n", c / l
    printf "format / (load + dumps): %.3f\n", f / d
    printf "check peak / file size: %.2f\n", ck / s
}'

#!/usr/bin/env bash
# Median wall time of whole `music-data check` processes on one file, for before/after figures:
#   bench/cli/time_check.sh build/bin/music-data /tmp/songs_100k.json [runs] [other music-data]
set -euo pipefail
tool=$1 file=$2 runs=${3:-5} other=${4:-}

median_of() {
    local bin=$1 times=()
    "$bin" check "$file" >/dev/null || true  # the file into the page cache first
    for _ in $(seq "$runs"); do
        local start end
        start=$(date +%s.%N)
        "$bin" check "$file" >/dev/null || true
        end=$(date +%s.%N)
        times+=("$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }')")
    done
    printf '%s\n' "${times[@]}" | sort -n | sed -n "$(( (runs + 1) / 2 ))p"
}

for bin in "$tool" $other; do
    echo "$bin: median of $runs: $(median_of "$bin") s"
done

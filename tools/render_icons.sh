#!/usr/bin/env bash
# Renders the application icon's PNG sizes from its SVG; the PNGs are committed beside it.
#     scripts/install-deps librsvg2-bin && tools/render_icons.sh
set -euo pipefail
cd "$(dirname "$0")/../packaging/icons"
# The sizes are stated once, in the top-level CMakeLists.txt.
sizes=$(sed -n 's/^set(MDE_ICON_SIZES \(.*\))$/\1/p' ../../CMakeLists.txt)
[[ -n $sizes ]] || { echo "render_icons: no MDE_ICON_SIZES in CMakeLists.txt" >&2; exit 1; }
for size in $sizes; do
  rsvg-convert --width "$size" --height "$size" music-data-editor.svg -o "music-data-editor-$size.png"
done
# The Windows resource wants an .ico: PNG images stored as they are (read by Windows Vista on).
python3 - $sizes <<'PY'
import struct, sys
sizes = [int(s) for s in sys.argv[1:]]
images = [open(f"music-data-editor-{s}.png", "rb").read() for s in sizes]
out = struct.pack("<HHH", 0, 1, len(images))
offset = 6 + 16 * len(images)
for size, data in zip(sizes, images):
    out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(data), offset)
    offset += len(data)
open("music-data-editor.ico", "wb").write(out + b"".join(images))
PY

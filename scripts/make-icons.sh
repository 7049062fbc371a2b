#!/usr/bin/env bash
# Renders the launcher icon in the hicolor theme sizes from assets/ov-logo.svg into
# assets/icons/<size>/suite-ov-launcher.png. The results are committed; run this again
# only after the logo changes. Needs rsvg-convert (Debian: librsvg2-bin) and python3,
# which also writes the Windows icon assets/icons/suite-ov-launcher.ico.
set -euo pipefail
cd "$(dirname "$0")/.."

for size in 16 24 32 48 64 96 128 256; do
  mkdir -p "assets/icons/$size"
  rsvg-convert --width "$size" --height "$size" --format png \
    --output "assets/icons/$size/suite-ov-launcher.png" assets/ov-logo.svg
done

# The Windows program's icon: one .ico holding the PNG renderings (Windows Vista and later
# read PNG entries; 256 is written as 0 in the directory).
python3 - <<'PY'
import struct
sizes = [16, 24, 32, 48, 64, 128, 256]
images = [open(f"assets/icons/{s}/suite-ov-launcher.png", "rb").read() for s in sizes]
out = struct.pack("<HHH", 0, 1, len(images))
offset = 6 + 16 * len(images)
for size, data in zip(sizes, images):
    edge = size % 256
    out += struct.pack("<BBBBHHII", edge, edge, 0, 0, 1, 32, len(data), offset)
    offset += len(data)
open("assets/icons/suite-ov-launcher.ico", "wb").write(out + b"".join(images))
PY

#!/usr/bin/env bash
# Renders the launcher icon in the hicolor theme sizes from assets/ov-logo.svg into
# assets/icons/<size>/suite-ov-launcher.png. The results are committed; run this again
# only after the logo changes. Needs rsvg-convert (Debian: librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")/.."

for size in 16 24 32 48 64 96 128 256; do
  mkdir -p "assets/icons/$size"
  rsvg-convert --width "$size" --height "$size" --format png \
    --output "assets/icons/$size/suite-ov-launcher.png" assets/ov-logo.svg
done

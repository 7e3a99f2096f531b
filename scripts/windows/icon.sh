#!/usr/bin/env bash
# Renders the SVG icon ($1) at the sizes Windows asks for (title bars, the
# Start menu, Explorer's large icons) into one .ico file ($2).
set -euo pipefail
svg=$1 ico=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
pngs=()
for size in 16 24 32 48 64 256; do
  rsvg-convert --width=$size --height=$size --output="$tmp/$size.png" "$svg"
  pngs+=("$tmp/$size.png")
done
icotool -c -o "$ico" "${pngs[@]}"

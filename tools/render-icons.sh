#!/bin/sh
# Renders the icon sources resources/svg/<name>.svg to the PNGs of the resource bundle
# (8-bit RGBA). Needs rsvg-convert (librsvg2-bin); the build itself uses the committed PNGs.
set -eu
cd "$(dirname "$0")/.."
for svg in resources/svg/*.svg; do
    name=$(basename "$svg" .svg)
    case "$name" in
    shouhuiicon_07) size=128 ;;
    *) size=32 ;;
    esac
    rsvg-convert --width "$size" --height "$size" --format png --output "resources/images/$name.png" "$svg"
done

#!/bin/sh
# Renders the icon sources resources/svg/<name>.svg to the PNGs of the resource bundle
# (8-bit RGBA), and the program's own icon for the desktop shell from the transmitter picture:
# a 32-pixel PNG and the Windows icon file. Needs rsvg-convert (librsvg2-bin) and python3; the
# build itself uses the committed files.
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
rsvg-convert --width 32 --height 32 --format png --output resources/shell/hart-transmitter-32.png \
    resources/svg/shouhuiicon_07.svg
python3 tools/png2ico.py resources/images/shouhuiicon_07.png resources/shell/hart.ico

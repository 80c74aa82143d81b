#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Renders the fixed-size PNG icons from the SVG sources: bash packaging/icons/render.sh
# (needs rsvg-convert, from librsvg2-bin). The PNGs are checked in.
set -euo pipefail
cd "$(dirname "$0")"
for icon in korvel-remote korvel-tester; do
    for size in 16 24 32 48 64 128 256; do
        mkdir -p "$size"
        rsvg-convert -w "$size" -h "$size" "$icon.svg" -o "$size/$icon.png"
    done
done

#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Finds the panel's BUY button and TP check box in a picture of its window, so the
desktop test clicks where they are drawn rather than where a layout once put them.

    panel_controls.py WINDOW_ID
    panel_controls.py WINDOW_ID field TP_BOX_X TP_BOX_Y
    panel_controls.py WINDOW_ID quote BUY_X BUY_Y

Prints "buy X Y", "tp X Y" and "sl X Y" in screen coordinates: the centre of the green
order button (the widest band of green rows in the left half) and of the first and second
white check boxes below it in the left margin (the TP box heads the price rows, the SL box
follows).

With "field", prints a digest of the pixels of the TP price field, the part of the TP row
right of its caption: it changes exactly when the field shows another price. With
"quote", a digest of the rows above the BUY button, where the panel shows the quote.
"""
import hashlib
import subprocess
import sys


def window_picture(window):
    ppm = subprocess.run(["import", "-window", window, "-depth", "8", "ppm:-"], check=True, capture_output=True).stdout
    # ImageMagick writes the header as "P6\nW H\n255\n".
    magic, size, maximum, pixels = ppm.split(b"\n", 3)
    if magic != b"P6" or maximum != b"255":
        sys.exit("panel_controls.py: unexpected picture format")
    width, height = map(int, size.split())
    return width, height, pixels


def window_origin(window):
    out = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window], check=True, capture_output=True, text=True).stdout
    values = dict(line.split("=", 1) for line in out.split())
    return int(values["X"]), int(values["Y"])


def field_digest(window, box_x, box_y):
    width, height, pixels = window_picture(window)
    ox, oy = window_origin(window)
    # The field starts 95 pixels right of the box's centre and ends 8 pixels before the
    # window's right edge; the row is 26 pixels high around the box's centre.
    left, right = box_x - ox + 95, width - 8
    top, bottom = max(0, box_y - oy - 11), min(height, box_y - oy + 12)
    digest = hashlib.sha1()
    for y in range(top, bottom):
        digest.update(pixels[(y * width + left) * 3:(y * width + right) * 3])
    print(digest.hexdigest())


def quote_digest(window, buy_x, buy_y):
    width, height, pixels = window_picture(window)
    ox, oy = window_origin(window)
    # The quote is drawn in the 60 rows above the button (its centre is 20 rows below its
    # top), across the whole width.
    top, bottom = max(0, buy_y - oy - 80), max(0, buy_y - oy - 22)
    digest = hashlib.sha1()
    for y in range(top, bottom):
        digest.update(pixels[y * width * 3:(y + 1) * width * 3])
    print(digest.hexdigest())


def main():
    window = sys.argv[1]
    if len(sys.argv) == 5 and sys.argv[2] == "field":
        field_digest(window, int(sys.argv[3]), int(sys.argv[4]))
        return
    if len(sys.argv) == 5 and sys.argv[2] == "quote":
        quote_digest(window, int(sys.argv[3]), int(sys.argv[4]))
        return
    width, height, pixels = window_picture(window)

    def rgb(x, y):
        i = (y * width + x) * 3
        return pixels[i], pixels[i + 1], pixels[i + 2]

    def green(x, y):
        r, g, b = rgb(x, y)
        return g > 100 and r < 70 and b < 70

    def white(x, y):
        return min(rgb(x, y)) >= 240

    # BUY: the tallest run of rows of the left half with at least 40 green pixels each (the
    # bid price above it, also green, is a few rows of text).
    half = width // 2
    rows = [sum(green(x, y) for x in range(half)) >= 40 for y in range(height)]
    top, bottom, y = -1, -1, 0
    while y < height:
        if not rows[y]:
            y += 1
            continue
        start = y
        while y < height and rows[y]:
            y += 1
        if y - start > bottom - top + 1:
            top, bottom = start, y - 1
    if top < 0:
        sys.exit("panel_controls.py: no green order button in the panel")
    columns = [x for x in range(half) if green(x, (top + bottom) // 2) or green(x, top + 2)]
    left, right = min(columns), max(columns)

    # The TP box: the first white square below the button, near its left edge.
    box = [(x, y) for y in range(bottom + 1, height) for x in range(max(0, left - 4), left + 30) if white(x, y)]
    if not box:
        sys.exit("panel_controls.py: no check box below the order button")
    first_row = box[0][1]
    blob = [(x, y) for x, y in box if y - first_row < 16]
    box_x = sum(x for x, _ in blob) / len(blob)
    box_y = sum(y for _, y in blob) / len(blob)
    # The SL box: the next white square, starting below the TP box.
    rest = [(x, y) for x, y in box if y - first_row >= 16]
    sl_first = rest[0][1] if rest else None
    sl_blob = [(x, y) for x, y in rest if y - sl_first < 16] if rest else []

    ox, oy = window_origin(window)
    print(f"buy {ox + (left + right) // 2} {oy + (top + bottom) // 2}")
    print(f"tp {ox + round(box_x)} {oy + round(box_y)}")
    if sl_blob:
        sl_x = sum(x for x, _ in sl_blob) / len(sl_blob)
        sl_y = sum(y for _, y in sl_blob) / len(sl_blob)
        print(f"sl {ox + round(sl_x)} {oy + round(sl_y)}")


if __name__ == "__main__":
    main()

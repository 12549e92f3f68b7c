#!/bin/sh
# Makes sure check_images.sh really rejects the mistakes it is there for:
# each case copies the committed images, breaks one thing, and expects the
# checker to fail with a message naming the problem. Its comparison of two
# sets (--same-pixels) must tell a changed picture from the same picture
# written again with other bytes. Needs python3 and ImageMagick's convert.
#
# Usage: test_check_images.sh [resource-dir]   (default: ../../resources)

here=$(cd "$(dirname "$0")" && pwd)
src=${1:-"$here/../../resources"}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fresh() {
    rm -rf "$work/r" && mkdir "$work/r" && cp "$src"/*.png "$src"/arm.bmp "$work/r/"
}

# patch FILE OFFSET FORMAT VALUE: overwrite one little-endian header field.
patch() {
    python3 -c 'import struct,sys
f, off, fmt, val = sys.argv[1], int(sys.argv[2]), sys.argv[3], int(sys.argv[4])
d = bytearray(open(f, "rb").read()); struct.pack_into(fmt, d, off, val)
open(f, "wb").write(d)' "$@"
}

# expect_fail LABEL PATTERN [checker arguments]: the checker (given the
# broken set by default) fails with a message matching PATTERN.
expect_fail() {
    label=$1 pattern=$2
    shift 2
    [ $# -gt 0 ] || set -- "$work/r"
    if out=$("$here/check_images.sh" "$@" 2>&1); then
        echo "FAIL: $label: checker accepted a broken set"
        failures=$((failures + 1))
    elif ! printf '%s\n' "$out" | grep -q -- "$pattern"; then
        echo "FAIL: $label: expected a message matching '$pattern', got:"
        printf '%s\n' "$out"
        failures=$((failures + 1))
    else
        echo "ok: $label"
    fi
}

fresh
if "$here/check_images.sh" "$work/r" >/dev/null 2>&1; then
    echo "ok: committed images pass"
else
    echo "FAIL: committed images are rejected:"
    "$here/check_images.sh" "$work/r"
    failures=$((failures + 1))
fi

# --- arm.bmp ----------------------------------------------------------------
# Rows written without their 2 padding bytes: the classic BMP writer bug.
fresh
python3 -c 'import sys
d = open(sys.argv[1], "rb").read(); body = d[54:]
rows = [body[i:i + 1410] for i in range(0, 339 * 1412, 1412)]
open(sys.argv[1], "wb").write(d[:54] + b"".join(rows))' "$work/r/arm.bmp"
expect_fail "bmp rows unpadded" "arm.bmp: file is 478044 bytes, expected 478722"

fresh; patch "$work/r/arm.bmp" 2 '<I' 478720
expect_fail "bmp bfSize wrong" "arm.bmp: bfSize"

fresh; patch "$work/r/arm.bmp" 28 '<H' 32
expect_fail "bmp 32 bits per pixel" "arm.bmp: biBitCount is 32"

fresh; patch "$work/r/arm.bmp" 30 '<I' 3
expect_fail "bmp BI_BITFIELDS" "arm.bmp: biCompression is 3"

fresh; patch "$work/r/arm.bmp" 22 '<i' -339
expect_fail "bmp top-down" "arm.bmp: size is 470 x -339"

fresh
python3 -c 'import sys
d = open(sys.argv[1], "rb").read()
open(sys.argv[1], "wb").write(d[:54] + b"\xff" * (len(d) - 54))' "$work/r/arm.bmp"
expect_fail "bmp blank sheet" "arm.bmp: only 0 dark pixels"

fresh; rm "$work/r/arm.bmp"
expect_fail "bmp missing" "arm.bmp: cannot read"

# --- icon.png -----------------------------------------------------------------
fresh; convert "$src/icon.png" -alpha off PNG24:"$work/r/icon.png"
expect_fail "icon without alpha" "icon.png: colour type 2"

fresh
convert "$src/icon.png" -alpha set -fill 'rgba(255,255,255,0)' -draw 'color 0,0 point' \
    PNG32:"$work/r/icon.png"
expect_fail "icon with one clear pixel" "icon.png: 1 pixels are not fully opaque"

fresh; convert "$src/icon.png" -resize 64x64 PNG32:"$work/r/icon.png"
expect_fail "icon wrong size" "icon.png: size is 64 x 64"

fresh; convert -size 128x128 xc:white PNG32:"$work/r/icon.png"
expect_fail "icon blank" "icon.png: only 0 dark pixels"

# --- slider parts -----------------------------------------------------------------
fresh; convert "$src/slider1_thumb.png" -alpha off PNG24:"$work/r/slider1_thumb.png"
expect_fail "thumb without alpha" "slider1_thumb.png: colour type 2"

fresh; convert "$src/slider1_left.png" -resize 32x32 PNG32:"$work/r/slider1_left.png"
expect_fail "arrow wrong size" "slider1_left.png: size is 32 x 32"

# --- two sets compared ------------------------------------------------------
# "$work/o" is the other set: a copy of the committed one, changed per case.
other() {
    fresh
    rm -rf "$work/o" && cp -r "$work/r" "$work/o"
}

expect_same() {
    label=$1
    if out=$("$here/check_images.sh" --same-pixels "$work/r" "$work/o" 2>&1); then
        echo "ok: $label"
    else
        echo "FAIL: $label: the same pictures were told apart:"
        printf '%s\n' "$out"
        failures=$((failures + 1))
    fi
}

other
expect_same "an identical copy"

# Written again by another encoder, with other filters and compression and
# no extra chunks, as a new zlib or PNG library would: other bytes, the same
# pixels.
other
for f in "$work"/o/*.png; do
    convert "$f" -define png:compression-filter=0 -define png:compression-level=1 \
        -define png:exclude-chunks=all PNG32:"$f.new" && mv "$f.new" "$f"
    if cmp -s "$f" "$work/r/${f##*/}"; then
        echo "FAIL: re-encoding left ${f##*/} byte for byte the same: the case shows nothing"
        failures=$((failures + 1))
    fi
done
expect_same "every PNG re-encoded"

other
convert "$src/icon.png" -fill '#010203' -draw 'color 64,64 point' PNG32:"$work/o/icon.png"
expect_fail "icon with one pixel changed" "icon.png: 1 pixels differ, the first at 64,64" \
    --same-pixels "$work/r" "$work/o"

other
convert "$src/slider1_thumb.png" -alpha set -fill 'rgba(255,255,255,0)' -draw 'color 0,0 point' \
    PNG32:"$work/o/slider1_thumb.png"
expect_fail "thumb with one pixel made clear" "slider1_thumb.png: 1 pixels differ, the first at 0,0" \
    --same-pixels "$work/r" "$work/o"

other
convert "$src/slider1_left.png" -resize 32x32 PNG32:"$work/o/slider1_left.png"
expect_fail "arrow of another size" "slider1_left.png: size is 16 x 16 in .* but 32 x 32" \
    --same-pixels "$work/r" "$work/o"

# The BMP is laid out byte by byte by the drawing tool itself: one pixel's
# byte changed is a difference.
other
python3 -c 'import sys
d = bytearray(open(sys.argv[1], "rb").read()); d[1054] ^= 0xff
open(sys.argv[1], "wb").write(d)' "$work/o/arm.bmp"
expect_fail "arm picture with one byte changed" "arm.bmp: the bytes differ from offset 1054" \
    --same-pixels "$work/r" "$work/o"

other; rm "$work/o/slider1_track.png"
expect_fail "an image missing from the other set" "slider1_track.png: cannot read" \
    --same-pixels "$work/r" "$work/o"

if [ "$failures" -ne 0 ]; then
    echo "$failures case(s) failed"
    exit 1
fi
echo "all cases passed"

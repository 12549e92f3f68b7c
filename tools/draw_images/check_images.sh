#!/bin/sh
# Checks that the committed bitmaps still have the exact layout the panel
# relies on. The arm picture is read as a raw 24-bit BMP and the icon must be
# RGBA yet fully opaque (some task bars draw the icon's alpha channel as-is).
#
# Usage: check_images.sh [resource-dir]   (default: ../../resources)
#        check_images.sh --same-pixels <dir> <other-dir>
# The second form checks that two sets of the images are the same pictures:
# each PNG holds the same pixels (however it is compressed, so that another
# zlib or PNG writer gives no difference), and the BMP, which the drawing
# tool lays out byte by byte itself, the same bytes.
# Exits 0 when everything matches, 1 with one line per problem otherwise.
# Needs only python3 and its standard library.

if [ "${1:-}" = --same-pixels ]; then
    [ $# -eq 3 ] || { echo "usage: check_images.sh --same-pixels <dir> <other-dir>" >&2; exit 2; }
    set -- --same-pixels "$2" "$3"
else
    set -- "${1:-"$(dirname "$0")/../../resources"}"
fi

exec python3 - "$@" <<'PY'
import os
import struct
import sys
import zlib

root = sys.argv[1]
problems = []


def fail(name, why):
    problems.append(f"{name}: {why}")


def read(name, folder=None):
    path = os.path.join(root if folder is None else folder, name)
    try:
        with open(path, "rb") as f:
            return f.read()
    except OSError as e:
        fail(name, f"cannot read ({e.strerror})")
        return None


def check_bmp(name, width, height):
    data = read(name)
    if data is None:
        return
    row = (width * 3 + 3) & ~3
    expected = 54 + row * height
    if len(data) != expected:
        fail(name, f"file is {len(data)} bytes, expected {expected}")
    if len(data) < 54:
        return
    if data[:2] != b"BM":
        fail(name, "does not start with 'BM'")
        return
    bf_size, _, _, off_bits = struct.unpack_from("<IHHI", data, 2)
    (bi_size, w, h, planes, bits, compression, size_image) = struct.unpack_from(
        "<IiiHHII", data, 14)
    if bf_size != len(data):
        fail(name, f"bfSize says {bf_size} but the file is {len(data)} bytes")
    if off_bits != 54:
        fail(name, f"bfOffBits is {off_bits}, expected 54")
    if bi_size != 40:
        fail(name, f"biSize is {bi_size}, expected 40 (BITMAPINFOHEADER)")
    if (w, h) != (width, height):
        fail(name, f"size is {w} x {h}, expected {width} x {height} (bottom-up)")
    if planes != 1:
        fail(name, f"biPlanes is {planes}, expected 1")
    if bits != 24:
        fail(name, f"biBitCount is {bits}, expected 24")
    if compression != 0:
        fail(name, f"biCompression is {compression}, expected 0 (BI_RGB)")
    if size_image not in (0, row * height):
        fail(name, f"biSizeImage is {size_image}, expected {row * height}")
    if len(data) != expected or (w, h) != (width, height) or bits != 24:
        return
    # A blank picture would pass every header check; make sure something
    # was actually drawn (dark lines on a mostly white sheet).
    pixels = [data[54 + y * row: 54 + y * row + width * 3] for y in range(height)]
    dark = sum(1 for r in pixels for i in range(0, len(r), 3) if max(r[i:i + 3]) < 96)
    white = sum(1 for r in pixels for i in range(0, len(r), 3) if min(r[i:i + 3]) > 240)
    total = width * height
    if dark < total // 100:
        fail(name, f"only {dark} dark pixels: the drawing looks empty")
    if white < total // 2:
        fail(name, f"only {white} white pixels: expected black lines on white")


def decode_png(name, data):
    """Returns (width, height, colour type, bit depth, rows) or None.
    rows is only decoded for 8-bit RGBA, the one layout we ship."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        fail(name, "not a PNG file")
        return None
    pos, ihdr, idat = 8, None, b""
    while pos + 8 <= len(data):
        length, kind = struct.unpack_from(">I4s", data, pos)
        body = data[pos + 8: pos + 8 + length]
        if kind == b"IHDR":
            ihdr = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
        pos += 12 + length
    if ihdr is None:
        fail(name, "no IHDR chunk")
        return None
    w, h, depth, ctype, _, _, interlace = ihdr
    if ctype != 6 or depth != 8 or interlace != 0:
        return w, h, ctype, depth, None
    try:
        raw = zlib.decompress(idat)
    except zlib.error as e:
        fail(name, f"image data does not decompress ({e})")
        return None
    stride, bpp = w * 4, 4
    if len(raw) != h * (stride + 1):
        fail(name, "image data has the wrong length")
        return None
    rows, prev = [], bytearray(stride)
    for y in range(h):
        ftype = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1: (y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if ftype == 1:
                line[i] = (line[i] + a) & 0xff
            elif ftype == 2:
                line[i] = (line[i] + b) & 0xff
            elif ftype == 3:
                line[i] = (line[i] + (a + b) // 2) & 0xff
            elif ftype == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + pred) & 0xff
            elif ftype != 0:
                fail(name, f"unknown PNG filter {ftype}")
                return None
        rows.append(bytes(line))
        prev = line
    return w, h, ctype, depth, rows


def check_png(name, width, height, opaque=False):
    data = read(name)
    if data is None:
        return
    decoded = decode_png(name, data)
    if decoded is None:
        return
    w, h, ctype, depth, rows = decoded
    if (w, h) != (width, height):
        fail(name, f"size is {w} x {h}, expected {width} x {height}")
    if ctype != 6 or depth != 8:
        fail(name, f"colour type {ctype} at {depth} bits, expected 32-bit RGBA (type 6, 8 bits)")
        return
    if rows is None:
        fail(name, "interlaced PNG, expected non-interlaced")
        return
    if opaque:
        clear = sum(1 for r in rows for i in range(3, len(r), 4) if r[i] != 255)
        if clear:
            fail(name, f"{clear} pixels are not fully opaque, expected alpha 255 everywhere")
        dark = sum(1 for r in rows for i in range(0, len(r), 4) if max(r[i:i + 3]) < 96)
        if dark < w * h // 20:
            fail(name, f"only {dark} dark pixels: the figure looks missing")


# The PNGs the program uses: name, width, height, whether every pixel is opaque.
PNGS = [("icon.png", 128, 128, True), ("slider1_left.png", 16, 16, False),
        ("slider1_right.png", 16, 16, False), ("slider1_thumb.png", 32, 16, False),
        ("slider1_track.png", 8, 16, False)]


def same_pixels(name, first, second):
    """The two copies of a PNG hold the same pixels, RGBA, row by row."""
    pictures = []
    for folder in (first, second):
        data = read(name, folder)
        if data is None:
            return
        decoded = decode_png(f"{name} in {folder}", data)
        if decoded is None:
            return
        w, h, ctype, depth, rows = decoded
        if rows is None:
            fail(name, f"cannot compare the pixels of colour type {ctype} at {depth} bits "
                       f"(interlaced or not RGBA) in {folder}")
            return
        pictures.append((w, h, rows))
    (w1, h1, rows1), (w2, h2, rows2) = pictures
    if (w1, h1) != (w2, h2):
        fail(name, f"size is {w1} x {h1} in {first} but {w2} x {h2} in {second}")
        return
    differ = [(x, y) for y in range(h1) for x in range(w1)
              if rows1[y][4 * x:4 * x + 4] != rows2[y][4 * x:4 * x + 4]]
    if differ:
        x, y = differ[0]
        a = tuple(rows1[y][4 * x:4 * x + 4])
        b = tuple(rows2[y][4 * x:4 * x + 4])
        fail(name, f"{len(differ)} pixels differ, the first at {x},{y}: RGBA {a} against {b}")


def same_bytes(name, first, second):
    a, b = read(name, first), read(name, second)
    if a is None or b is None:
        return
    if a != b:
        at = next((i for i in range(min(len(a), len(b))) if a[i] != b[i]), min(len(a), len(b)))
        fail(name, f"the bytes differ from offset {at} on ({len(a)} and {len(b)} bytes)")


if root == "--same-pixels":
    first, second = sys.argv[2], sys.argv[3]
    same_bytes("arm.bmp", first, second)
    for name, _, _, _ in PNGS:
        same_pixels(name, first, second)
    done = f"the images in {first} and {second} are the same pictures"
else:
    check_bmp("arm.bmp", 470, 339)
    for name, w, h, opaque in PNGS:
        check_png(name, w, h, opaque=opaque)
    done = f"all images in {root} look right"

if problems:
    for p in problems:
        print(f"check_images: {p}", file=sys.stderr)
    sys.exit(1)
print(f"check_images: {done}")
PY

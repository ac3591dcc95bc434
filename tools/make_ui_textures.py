#!/usr/bin/env python3
"""Writes the tileable pattern textures of the UI (content/ui/widgets): a 32 x 32 PNG of soft
diagonal stripes that a scrolling raw image repeats. Standard library only; run it again after
changing the pattern and commit what it writes (the same file every time)."""
import os, struct, zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content")

def png(path, width, height, pixel):
    rows = b""
    for y in range(height):
        rows += b"\x00" + b"".join(bytes(pixel(x, y)) for x in range(width))
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    data = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))
    full = os.path.join(ROOT, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "wb") as f:
        f.write(data)

SIZE = 32
PERIOD = 16  # a divisor of SIZE, so the stripes meet across every edge

def stripes(x, y):
    # Distance along the diagonal within one period, as a triangle wave: 0 at a stripe's middle.
    d = (x + y) % PERIOD
    t = abs(d - PERIOD / 2) / (PERIOD / 2)
    light = (255, 255, 255, 46)
    clear = (255, 255, 255, 0)
    w = max(0.0, min(1.0, (t - 0.45) * 6 + 0.5))
    return tuple(round(c * w + k * (1 - w)) for c, k in zip(light, clear))

png("ui/widgets/StripePattern.tex.png", SIZE, SIZE, stripes)

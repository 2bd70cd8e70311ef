#!/usr/bin/env python3
"""Draws the whiteboard's clip art: simple pictures made for Kovira Live,
written as PNG files into data/ClipArt/<group>/. Run again after a change."""
import math
import os
import struct
import zlib

SIZE = 48
SAMPLES = 4  # per side, for smooth edges


def write_png(path, pixels):
    raw = b"".join(b"\x00" + bytes(v for px in row for v in px) for row in pixels)
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def inside_polygon(x, y, points):
    hit = False
    for (x1, y1), (x2, y2) in zip(points, points[1:] + points[:1]):
        if (y1 > y) != (y2 > y) and x < x1 + (y - y1) * (x2 - x1) / (y2 - y1):
            hit = not hit
    return hit


def render(layers):
    """layers: (test(x, y) -> bool, (r, g, b)) painted in order over transparency."""
    pixels = []
    for py in range(SIZE):
        row = []
        for px in range(SIZE):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x, y = px + (sx + 0.5) / SAMPLES, py + (sy + 0.5) / SAMPLES
                    colour = None
                    for test, c in layers:
                        if test(x, y):
                            colour = c
                    if colour:
                        acc[0] += colour[0]; acc[1] += colour[1]; acc[2] += colour[2]; acc[3] += 255
            n = SAMPLES * SAMPLES
            alpha = acc[3] / n
            if alpha == 0:
                row.append((255, 255, 255, 0))
            else:
                row.append(tuple(int(acc[i] / (acc[3] / 255)) for i in range(3)) + (int(alpha),))
        pixels.append(row)
    return pixels


def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ring(cx, cy, r, w):
    return lambda x, y: (r - w) ** 2 <= (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def polygon(points):
    return lambda x, y: inside_polygon(x, y, points)


def thick_line(x1, y1, x2, y2, w):
    def test(x, y):
        dx, dy = x2 - x1, y2 - y1
        t = max(0.0, min(1.0, ((x - x1) * dx + (y - y1) * dy) / (dx * dx + dy * dy)))
        return math.hypot(x - x1 - t * dx, y - y1 - t * dy) <= w / 2
    return test


def star():
    pts = []
    for i in range(10):
        r = 22 if i % 2 == 0 else 9
        a = -math.pi / 2 + i * math.pi / 5
        pts.append((24 + r * math.cos(a), 25 + r * math.sin(a)))
    return [(polygon(pts), (250, 200, 20))]


def heart():
    return [(lambda x, y: circle(16, 18, 10)(x, y) or circle(32, 18, 10)(x, y)
             or inside_polygon(x, y, [(6.5, 21), (41.5, 21), (24, 42)]), (220, 30, 50))]


PICTURES = {
    "Shapes": {
        "Star.png": star(),
        "Heart.png": heart(),
        "Circle.png": [(circle(24, 24, 20), (40, 110, 220))],
        "Triangle.png": [(polygon([(24, 4), (44, 42), (4, 42)]), (40, 160, 70))],
        "Arrow.png": [(polygon([(4, 18), (28, 18), (28, 8), (44, 24), (28, 40), (28, 30), (4, 30)]), (40, 40, 40))],
    },
    "Signs": {
        "Check.png": [(lambda x, y: thick_line(8, 25, 19, 37, 7)(x, y) or thick_line(19, 37, 41, 10, 7)(x, y),
                       (30, 160, 60))],
        "Cross.png": [(lambda x, y: thick_line(10, 10, 38, 38, 7)(x, y) or thick_line(38, 10, 10, 38, 7)(x, y),
                       (210, 40, 40))],
        "Warning.png": [(polygon([(24, 3), (46, 43), (2, 43)]), (250, 190, 0)),
                        (thick_line(24, 15, 24, 30, 5), (30, 30, 30)),
                        (circle(24, 37, 2.8), (30, 30, 30))],
        "Smiley.png": [(circle(24, 24, 21), (255, 215, 40)),
                       (circle(17, 18, 3), (40, 40, 40)), (circle(31, 18, 3), (40, 40, 40)),
                       (lambda x, y: ring(24, 24, 14, 3)(x, y) and y > 28, (40, 40, 40))],
    },
}


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "ClipArt")
    for group, pictures in PICTURES.items():
        folder = os.path.join(root, group)
        os.makedirs(folder, exist_ok=True)
        for name, layers in pictures.items():
            write_png(os.path.join(folder, name), render(layers))


if __name__ == "__main__":
    main()

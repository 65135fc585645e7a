#!/usr/bin/python3
"""Reads a chart saved as SVG with lxml, an XML reader that knows nothing of Qt, and prints its title
and, per colour of the line series drawn in it (pens 2 pixels wide), how many points that series
joins (each stroke from one point to the next is one polyline) and the box around them on the page,
after the transforms of the groups that hold them:
    line COLOUR POINTS LEFT TOP RIGHT BOTTOM"""
import math
import re
import sys

from lxml import etree

SVG = "{http://www.w3.org/2000/svg}"


def transform_of(element):
    """The affine map (a, b, c, d, e, f) from the element's coordinates to the page."""
    a, b, c, d, e, f = 1.0, 0.0, 0.0, 1.0, 0.0, 0.0
    while element is not None:
        text = element.get("transform")
        if text:
            found = re.fullmatch(r"\s*matrix\(([^)]*)\)\s*", text)
            if not found:
                sys.exit("transform not understood: " + text)
            p, q, r, s, t, u = map(float, re.split(r"[ ,]+", found.group(1).strip()))
            # parent after child: page = parent(child(point))
            a, b, c, d, e, f = (p * a + r * b, q * a + s * b, p * c + r * d, q * c + s * d,
                                p * e + r * f + t, q * e + s * f + u)
        element = element.getparent()
    return a, b, c, d, e, f


def main(path):
    root = etree.parse(path).getroot()
    if root.tag != SVG + "svg":
        sys.exit("not an SVG document: " + root.tag)
    title = root.find(SVG + "title")
    print("title", title.text if title is not None else "")
    strokes = {}
    for line in root.iter(SVG + "polyline"):
        group = line.getparent()
        if group.get("stroke-width") != "2":
            continue
        a, b, c, d, e, f = transform_of(line)
        points = [tuple(map(float, p.split(","))) for p in line.get("points").split()]
        points = [(a * x + c * y + e, b * x + d * y + f) for x, y in points]
        count, box = strokes.get(group.get("stroke"), (0, [math.inf, math.inf, -math.inf, -math.inf]))
        for x, y in points:
            box = [min(box[0], x), min(box[1], y), max(box[2], x), max(box[3], y)]
        strokes[group.get("stroke")] = (count + len(points) - 1, box)
    for colour, (count, box) in sorted(strokes.items()):
        print("line", colour, count + 1, *(round(v) for v in box))


if __name__ == "__main__":
    main(sys.argv[1])

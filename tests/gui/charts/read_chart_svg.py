#!/usr/bin/python3
"""Reads a chart saved as SVG with lxml, an XML reader that knows nothing of Qt, and prints its title
and, per colour of the line series drawn in it (pens 2 pixels wide), how many points that series
joins: each stroke from one point to the next is one polyline."""
import sys

from lxml import etree

SVG = "{http://www.w3.org/2000/svg}"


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
        colour = group.get("stroke")
        strokes[colour] = strokes.get(colour, 0) + len(line.get("points").split()) - 1
    for colour, count in sorted(strokes.items()):
        print("line", colour, count + 1)


if __name__ == "__main__":
    main(sys.argv[1])

#!/usr/bin/python3
"""Turns the multi-segment text that `gmt coast -M -I...` writes into a GeoJSON layer of lines.

Each "> River Bin # N, Level L" header starts a line; the level (1 double-lined river, 2-4 permanent
rivers of falling rank) becomes a property. Lines wholly outside the bounding box are left out.
Usage: wdbii_to_geojson.py WEST EAST SOUTH NORTH < gmt-output > rivers.geojson
"""
import json
import re
import sys


def lines_of(stream):
    level, points = None, []
    for text in stream:
        text = text.strip()
        if not text:
            continue
        if text.startswith(">"):
            if len(points) > 0:
                yield level, points
            found = re.search(r"Level\s+(\d+)", text)
            level, points = (int(found.group(1)) if found else None), []
        else:
            lon, lat = (float(v) for v in text.split()[:2])
            points.append([round(lon, 6), round(lat, 6)])
    if len(points) > 0:
        yield level, points


def main():
    west, east, south, north = (float(v) for v in sys.argv[1:5])
    features = []
    for level, points in lines_of(sys.stdin):
        if not any(west <= lon <= east and south <= lat <= north for lon, lat in points):
            continue
        features.append({
            "type": "Feature",
            "properties": {"level": level},
            "geometry": {"type": "LineString", "coordinates": points},
        })
    json.dump({"type": "FeatureCollection", "features": features}, sys.stdout, separators=(",", ":"))
    sys.stdout.write("\n")
    print(f"{len(features)} river lines", file=sys.stderr)


if __name__ == "__main__":
    main()

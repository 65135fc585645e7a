#!/usr/bin/python3
"""Reads the image series of vandrel-batch with Pillow, a reader that knows nothing of ours.

Usage: read_series.py VANDREL_BATCH EXAMPLE_PROJECT

Runs vandrel-batch on a small drainage (six nodes from 0 to 3 degrees, five segments) with the
density, occupation and coalescent series and the coalescence images, once as BMP and once as PNG.
Checks the files' names and sizes, the colour at every segment's middle against the sizes the run
exports, and that both formats hold the same pixels. Prints one line per problem and exits 1 when
there was any.
"""

import pathlib
import subprocess
import sys
import tempfile

from PIL import Image

problems = []

NODES = {1: (0, 0), 2: (1, 1), 3: (0, 2), 4: (2, 2), 5: (3, 3), 6: (3, 2)}
SEGMENTS = {1: (2, 1), 2: (3, 2), 3: (4, 2), 4: (5, 4), 5: (4, 6)}  # upper node, lower node
GENERATIONS = 12
BACKGROUND, EMPTY, MIN, MAX = (0, 200, 150), (255, 255, 255), (192, 192, 192), (0, 0, 255)

# The window's project settings we change, by the comment of their line.
SETTINGS = {
    "carrying capacity": "100", "demographic model": "1", "number of generations": str(GENERATIONS),
    "growth rate": "0.5", "number of genetic simulations": "1", "number of linked loci": "10",
    "Tolvane output": "0", "coalescence image output": "1", "coalescence times output": "0",
    "genetic trees output": "0", "MRCA times output": "0",
}


def write_project(folder, example):
    lines = []
    for line in pathlib.Path(example).read_text().split("\n"):
        value, _, comment = line.partition("\t")
        for key, new in SETTINGS.items():
            if key in comment:
                line = new + "\t" + comment
        lines.append(line)
    (folder / "project.txt").write_text("\n".join(lines))
    nodes = "".join(f"{n}\t{lon}\t{lat}\n" for n, (lon, lat) in NODES.items())
    (folder / "Nodes.txt").write_text(f"Title: nodes\nDate: Mon Jan 05 14:03:07 2004\nNodes: {len(NODES)}\n"
                                      f"NodeID\tLon\tLat\n{nodes}")
    segments = "".join(f"{s}\t{u}\t{d}\t1000\t{middle(s)[0]}\t{middle(s)[1]}\n" for s, (u, d) in SEGMENTS.items())
    (folder / "Segments.txt").write_text(f"Title: segments\nDate: Mon Jan 05 14:03:07 2004\nSegments: "
                                         f"{len(SEGMENTS)}\nSegID\tFNode\tTNode\tLength\tLon\tLat\t\n{segments}")
    (folder / "Sources.pop").write_text("1\n0\nName Size SegID Resize Migration\nSource 50 1 0 0\n")
    (folder / "GeneSamples.sam").write_text("2\n0\nName Genes SegID\nWest 10 2\nNorth 10 4\n")


def middle(segment):
    (x1, y1), (x2, y2) = (NODES[n] for n in SEGMENTS[segment])
    return (x1 + x2) / 2, (y1 + y2) / 2


def middle_pixel(segment, width, height):
    """The pixel of a segment's middle on the map frame: the nodes widened by 1 % on each side."""
    lon, lat = middle(segment)
    lons = [p[0] for p in NODES.values()]
    lats = [p[1] for p in NODES.values()]
    min_lon, max_lat = min(lons) - 0.01 * (max(lons) - min(lons)), max(lats) + 0.01 * (max(lats) - min(lats))
    lon_extent, lat_extent = 1.02 * (max(lons) - min(lons)), 1.02 * (max(lats) - min(lats))
    x, y = (lon - min_lon) * width / lon_extent, height * (max_lat - lat) / lat_extent
    if min(abs(x - round(x)), abs(y - round(y))) < 0.01:
        problems.append(f"segment {segment}: its middle lies on a pixel border; move it")
    return int(x), int(y)


def interpolate(a, b, f):
    f = min(f, 1.0)
    return tuple(int(ca + (cb - ca) * f) for ca, cb in zip(a, b))


def read_sizes(path):
    rows = [line.split("\t") for line in path.read_text().strip().split("\n")]
    ids = [int(i) for i in rows[0][1:]]
    return {int(r[0]): dict(zip(ids, map(int, r[1:]))) for r in rows[1:]}


def run(folder, batch, extension):
    command = [batch, "--seed", "7", "--refresh", "4", "--density-bmp", "4", "--occupation-bmp", "12",
               "--genetic-bmp", "50", "--export-sizes", str(folder / "sizes.tsv"), "--image-format", extension,
               str(folder / "project.txt")]
    # No display and no Qt platform set: the batch run must manage on its own.
    done = subprocess.run(command, capture_output=True, text=True, env={"PATH": "/usr/bin:/bin"})
    if done.returncode != 0 or done.stderr:
        problems.append(f"{extension}: exit {done.returncode}, standard error {done.stderr!r}")


def check_picture(path, expected_colours):
    if not path.exists():
        problems.append(f"{path.name} is missing")
        return None
    image = Image.open(path).convert("RGB")
    if image.size != (463, 463):  # a square frame in the 730 x 468 box, times 0.99
        problems.append(f"{path.name}: size {image.size}")
        return image
    for segment, colour in expected_colours.items():
        seen = image.getpixel(middle_pixel(segment, *image.size))
        if seen != colour:
            problems.append(f"{path.name}: segment {segment} is {seen}, expected {colour}")
    if image.getpixel((450, 450)) != BACKGROUND:
        problems.append(f"{path.name}: no background in the south-east corner")
    return image


def density_colours(sizes, generation):
    largest = max(sizes[generation].values()) or 1
    return {s: interpolate(MIN, MAX, v / largest) if v > 0 else EMPTY for s, v in sizes[generation].items()}


def check_run(folder, extension):
    sizes = read_sizes(folder / "sizes.tsv")
    pictures = {}
    for g in (4, 8, 12):
        name = f"DemographyOutput/Density/Density_{g:02d}.{extension}"
        pictures[name] = check_picture(folder / name, density_colours(sizes, g))
    occupied = {s: MAX if v > 0 else EMPTY for s, v in sizes[GENERATIONS].items()}
    name = f"DemographyOutput/Occupation/Occupation_{GENERATIONS}.{extension}"
    pictures[name] = check_picture(folder / name, occupied)
    for name in (f"GeneticOutput/NumCoal/NumCoal_01.{extension}", f"GeneticOutput/CoalTree/CoalTree_01.{extension}"):
        pictures[name] = check_picture(folder / name, {})
    tree = pictures[f"GeneticOutput/CoalTree/CoalTree_01.{extension}"]
    if tree and (255, 0, 0) not in {colour for _, colour in tree.getcolors(1 << 20)}:
        problems.append("the genealogy image has no red line")
    if not list((folder / "GeneticOutput/GeneticSimulations").glob(f"GeneticSimulation_*.{extension}")):
        problems.append(f"no coalescent image in {extension}")
    if list(folder.rglob("*.png" if extension == "bmp" else "*.bmp")):
        problems.append(f"a {extension} run wrote files of the other format")
    return pictures


def main():
    batch, example = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory() as scratch:
        results = {}
        for extension in ("bmp", "png"):
            folder = pathlib.Path(scratch) / extension
            folder.mkdir()
            write_project(folder, example)
            run(folder, batch, extension)
            results[extension] = check_run(folder, extension)
        for bmp_name, bmp in results["bmp"].items():
            png = results["png"].get(bmp_name[:-3] + "png")
            if bmp and png and bmp.tobytes() != png.tobytes():
                problems.append(f"{bmp_name} and its PNG differ")
    for p in problems:
        print(p)
    print(f"{0 if problems else 1} passed, {1 if problems else 0} failed")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/python3
"""Runs the rejection-ABC recipe of the user guide, as printed there, on small tables.

Usage: check_abc_recipe.py USER_GUIDE VANDREL_BATCH EXAMPLES_FOLDER WORK_FOLDER

The guide's Python block is run unchanged in a folder holding a made-up table.tsv (so that its own
example call works), then its function must pick exactly the rows nearest to an observation and skip
rows with NA. Last, a table made by vandrel-batch with priors must go through it. Prints one line per
problem and exits 1 when there was any.
"""

import contextlib
import io
import os
import pathlib
import re
import shutil
import subprocess
import sys

GUIDE, BATCH, EXAMPLES, WORK = sys.argv[1], sys.argv[2], pathlib.Path(sys.argv[3]), pathlib.Path(sys.argv[4])
problems = []

blocks = [b for b in re.findall(r"```python\n(.*?)```", pathlib.Path(GUIDE).read_text(), re.S) if "abc_reject" in b]
if len(blocks) != 1:
    sys.exit(f"expected one recipe in {GUIDE}, found {len(blocks)}")

shutil.rmtree(WORK, ignore_errors=True)
WORK.mkdir(parents=True)
os.chdir(WORK)
# Row i draws carrCap 10 i and growthRate i / 100; its statistics grow with i, so the rows nearest to
# the statistics of row 42 are 42, then 41 and 43. Row 0 would be nearest of all but has an NA.
header = "demogSim\treplicate\tcarrCap\tgrowthRate\tpi\tS\tFst_Basel_Aarau\n"
rows = [f"{i}\t1\t{10 * i}\t{i / 100}\t{i / 10}\t{i}\t{i / 200}\n" for i in range(1, 101)]
rows.append("0\t1\t4200\t0.42\t4.2\tNA\t0.21\n")
pathlib.Path("table.tsv").write_text(header + "".join(rows))

recipe = {}
with contextlib.redirect_stdout(io.StringIO()) as printed:
    exec(blocks[0], recipe)
if "carrCap" not in printed.getvalue():
    problems.append(f"the guide's example call printed {printed.getvalue()!r}")

abc_reject = recipe["abc_reject"]
observed = {"pi": 4.2, "S": 42, "Fst_Basel_Aarau": 0.21}
for keep, want in ((0.01, {"carrCap": 420, "growthRate": 0.42}), (0.03, {"carrCap": 420, "growthRate": 0.42})):
    got = abc_reject("table.tsv", observed, ["carrCap", "growthRate"], keep=keep)
    if any(abs(got[p] - v) > 1e-9 for p, v in want.items()):
        problems.append(f"keep {keep}: posterior means {got}, expected {want}")
shifted = abc_reject("table.tsv", {"pi": 4.26, "S": 42.6, "Fst_Basel_Aarau": 0.213}, ["carrCap"], keep=0.02)
if abs(shifted["carrCap"] - 425) > 1e-9:
    problems.append(f"between rows 42 and 43 the two nearest give carrCap {shifted['carrCap']}, expected 425")

# A real table: 12 draws of one replicate each.
for name in ("example.txt", "Nodes.txt", "Segments.txt", "Sources.pop", "GeneSamples.sam"):
    shutil.copy(EXAMPLES / name, name)
lines = pathlib.Path("example.txt").read_text().split("\n")
for number, value in {17: "1", 21: "40", 31: "0", 33: "0", 34: "0", 35: "0"}.items():
    lines[number - 1] = value + "\t" + lines[number - 1].split("\t", 1)[1]
pathlib.Path("example.txt").write_text("\n".join(lines))
pathlib.Path("priors.txt").write_text("carrCap uniform 50 400\ngrowthRate loguniform 0.05 0.8\n")
run = subprocess.run([BATCH, "--seed", "3", "--demog-sims", "12", "--priors", "priors.txt", "--sumstats",
                      "real.tsv", "example.txt"], capture_output=True, text=True)
if run.returncode != 0:
    problems.append(f"vandrel-batch exited {run.returncode}: {run.stderr}")
else:
    got = abc_reject("real.tsv", {"pi": 2.0, "S": 10, "H": 0.8}, ["carrCap", "growthRate"], keep=0.25)
    if not (50 <= got["carrCap"] <= 400 and 0.05 <= got["growthRate"] <= 0.8):
        problems.append(f"posterior means {got} outside the priors")
    if list(pathlib.Path("GeneticOutput").glob("*.arp")):
        problems.append("the table-only run wrote .arp files")

print("\n".join(problems) or "the guide's rejection-ABC recipe works")
sys.exit(1 if problems else 0)

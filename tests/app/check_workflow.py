#!/usr/bin/python3
"""The study workflow run as a user runs it (snakemake --cores 2) on the small example: it must write
the observed row, the posterior and one PNG per drawn parameter, and its merged table must equal the
table of one vandrel-batch run of all the draws, whatever the chunks.

usage: check_workflow.py SOURCE_DIR VANDREL_BATCH VANDREL_STATS WORK_DIR
"""
import csv
import os
import shutil
import subprocess
import sys

source, batch, stats, work = sys.argv[1:5]
shutil.rmtree(work, ignore_errors=True)
os.makedirs(work)
results = os.path.join(work, "results")
examples = os.path.join(source, "examples")
priors = os.path.join(source, "workflow", "example-priors.txt")
draws, chunk = 300, 70  # the last chunk is shorter
overrides = [
    f"project={examples}/example.txt", f"samples={examples}/GeneSamples.sam", f"priors={priors}",
    f"observed={results}/observed/observed.arp", f"results={results}", f"vandrel_batch={batch}",
    f"vandrel_stats={stats}", f"draws={draws}", f"chunk={chunk}",
]
# The shipped configuration names its files relative to the repository; here they are absolute.
study = os.path.join(work, "study.yaml")
with open(study, "w") as f:
    f.write(f"pseudo_observed:\n  seed: 4242\n  truth: {source}/workflow/example-truth.txt\n")
run = subprocess.run(["snakemake", "-s", os.path.join(source, "workflow", "Snakefile"), "--cores", "2",
                      "--directory", work, "--configfile", study, "--config", *overrides],
                     capture_output=True, text=True)
if run.returncode != 0:
    sys.exit("snakemake failed:\n" + run.stdout[-3000:] + run.stderr[-3000:])


def rows(name):
    with open(name, newline="") as f:
        return list(csv.DictReader(f, delimiter="\t"))


observed = rows(os.path.join(results, "observed.tsv"))
assert len(observed) == 1 and observed[0]["n"] == "50", observed
table = os.path.join(results, "table.tsv")
assert sorted({int(r["draw"]) for r in rows(table)}) == list(range(1, draws + 1))
posterior = rows(os.path.join(results, "posterior.tsv"))
assert len(posterior) >= 2 and set(posterior[0]) == {"carrCap", "migrOcc", "weight"}, posterior[0]
for r in posterior:
    assert 50 <= float(r["carrCap"]) <= 400 and 0.02 <= float(r["migrOcc"]) <= 0.3, r
summary = {r["parameter"]: r for r in rows(os.path.join(results, "summary.tsv"))}
assert float(summary["carrCap"]["low95"]) < float(summary["carrCap"]["high95"]), summary
for name in ("carrCap", "migrOcc"):
    with open(os.path.join(results, "plots", name + ".png"), "rb") as f:
        assert f.read(8) == b"\x89PNG\r\n\x1a\n", name
assert not os.listdir(os.path.join(results, "scratch")), "the chunks' scratch folders remain"

# One process, every draw: the same table.
one = os.path.join(work, "one.tsv")
single = subprocess.run([batch, "--quiet", "--seed", "1", "--demog-sims", str(draws), "--priors", priors,
                         "--sumstats", one, "--output-dir", os.path.join(work, "one"),
                         os.path.join(examples, "example.txt")], capture_output=True, text=True)
assert single.returncode == 0, single.stderr
with open(one) as a, open(table) as b:
    assert a.read() == b.read(), "the merged table differs from the table of one run"
print("workflow ok")

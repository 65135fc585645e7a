#!/usr/bin/python3
"""The summary statistics of the Elbe table made with each generator: pi, S and every F_ST column
must agree between exact and fast (means and variances within 4 standard errors, two-sample
Kolmogorov-Smirnov tests not rejecting at 1 % after a Bonferroni correction).

Usage: compare_generators.py VANDREL_BATCH EXAMPLES_DIR WORK_DIR DRAWS [GENERATIONS [SEED]]
One replicate per demographic simulation, so that the rows are independent; GENERATIONS, when
given, shortens the history (the slow test does, the validation script does not).
"""
import math
import pathlib
import shutil
import subprocess
import sys

BATCH, EXAMPLES, WORK, DRAWS = sys.argv[1], pathlib.Path(sys.argv[2]), pathlib.Path(sys.argv[3]), int(sys.argv[4])
GENERATIONS = sys.argv[5] if len(sys.argv) > 5 and sys.argv[5] != "0" else None
SEED = sys.argv[6] if len(sys.argv) > 6 else "4242"


def table(generator):
    folder = WORK / generator
    shutil.rmtree(folder, ignore_errors=True)
    shutil.copytree(EXAMPLES / "river", folder)
    lines = (folder / "river.txt").read_text().split("\n")
    changes = {17: "1", 31: "0", 32: "0", 33: "0", 34: "0", 35: "0"}
    if GENERATIONS:
        # A short history needs a quick colonisation: the example's slow one (migration 0.05 into empty
        # segments, 0.01 between full ones, K 100) reaches few samples in a few hundred generations.
        changes.update({9: GENERATIONS, 7: "300", 37: "0.5", 38: "0.1"})
    for number, value in changes.items():
        lines[number - 1] = value + "\t" + lines[number - 1].split("\t", 1)[1]
    (folder / "river.txt").write_text("\n".join(lines))
    run = subprocess.run([BATCH, "--seed", SEED, "--generator", generator, "--quiet", "--demog-sims", str(DRAWS),
                          "--sumstats", "table.tsv", "river.txt"], cwd=folder, capture_output=True, text=True)
    if run.returncode != 0:
        sys.exit(f"{generator}: vandrel-batch exited {run.returncode}: {run.stderr}")
    header, *rows = [line.split("\t") for line in (folder / "table.tsv").read_text().splitlines()]
    if len(rows) != DRAWS:
        sys.exit(f"{generator}: {len(rows)} rows instead of {DRAWS}")
    if any(row[header.index("generator")] != generator for row in rows):
        sys.exit(f"{generator}: the table does not name the generator")
    return header, rows


def summary(x):
    n = len(x)
    mean = sum(x) / n
    variance = sum((v - mean) ** 2 for v in x) / n
    fourth = sum((v - mean) ** 4 for v in x) / n
    return n, mean, variance, fourth


def ks_p(a, b):
    a, b = sorted(a), sorted(b)
    i = j = 0
    d = 0.0
    while i < len(a) and j < len(b):
        v = min(a[i], b[j])
        while i < len(a) and a[i] == v:
            i += 1
        while j < len(b) and b[j] == v:
            j += 1
        d = max(d, abs(i / len(a) - j / len(b)))
    ne = math.sqrt(len(a) * len(b) / (len(a) + len(b)))
    lam = (ne + 0.12 + 0.11 / ne) * d
    if lam < 0.3:
        return 1.0
    return max(0.0, min(1.0, sum(2 * (-1) ** (k - 1) * math.exp(-2 * k * k * lam * lam) for k in range(1, 101))))


WORK.mkdir(parents=True, exist_ok=True)
(h_exact, exact), (h_fast, fast) = table("exact"), table("fast")
if h_exact != h_fast:
    sys.exit("the two tables have different columns")
columns = [c for c in h_exact if c in ("pi", "S") or c.startswith("Fst_") or c.startswith("pi_")]
alpha = 0.01 / len(columns)
problems = []
for column in columns:
    k = h_exact.index(column)
    a = [float(r[k]) for r in exact if r[k] != "NA"]
    b = [float(r[k]) for r in fast if r[k] != "NA"]
    # How often the statistic is undefined (NA) is part of its distribution.
    share_a, share_b = 1 - len(a) / DRAWS, 1 - len(b) / DRAWS
    pooled = (share_a + share_b) / 2
    if 0 < pooled < 1 and abs(share_b - share_a) > 4 * math.sqrt(2 * pooled * (1 - pooled) / DRAWS):
        problems.append(f"{column}: NA in {share_a:.1%} of the exact rows, {share_b:.1%} of the fast ones")
    if min(len(a), len(b)) < 10:
        continue
    na, ma, va, fa = summary(a)
    nb, mb, vb, fb = summary(b)
    se_mean = math.sqrt(va / na + vb / nb)
    se_var = math.sqrt(max(0.0, (fa - va * va) / na + (fb - vb * vb) / nb))
    z_mean = (mb - ma) / se_mean if se_mean > 0 else 0.0
    z_var = (vb - va) / se_var if se_var > 0 else 0.0
    p = ks_p(a, b)
    line = (f"{column}: mean {ma:.5g} / {mb:.5g} (z {z_mean:+.2f}), variance {va:.4g} / {vb:.4g} "
            f"(z {z_var:+.2f}), KS p {p:.3g}")
    print(line)
    if abs(z_mean) > 4 or abs(z_var) > 4 or p < alpha:
        problems.append(line)
print(f"{len(columns)} statistics over {DRAWS} draws per generator; Bonferroni level {alpha:.2g}")
print("\n".join(problems) or "the generators agree")
sys.exit(1 if problems else 0)

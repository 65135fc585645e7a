#!/usr/bin/python3
"""Recomputes every column of vandrel-batch's summary-statistics table from the Tolvane files it wrote.

Usage: check_sumstats.py VANDREL_BATCH EXAMPLES_FOLDER WORK_FOLDER

Runs the small example for every data type, haplotypic and genotypic, with one and with several
independent loci, on a sample file with an odd sample, an empty one and two of the same name. The .arp
files are read here with nothing of the program's, every statistic is computed from its definition
(pairs of genes, sets of alleles), and each table row must agree with the file of its replicate to 1e-9.
Prints one line per problem and exits 1 when there was any.
"""

import itertools
import math
import pathlib
import re
import shutil
import statistics
import subprocess
import sys

BATCH, EXAMPLES, WORK = sys.argv[1], pathlib.Path(sys.argv[2]), pathlib.Path(sys.argv[3])
TYPES = ["MICROSAT", "RFLP", "DNA", "STANDARD", "SNP"]
SAMPLES = [("Mouth", 10, 1), ("Middle", 9, 3), ("West", 10, 10), ("East", 0, 7), ("North", 6, 9),
           ("Middle", 4, 5)]
problems = []


def project(folder, data_type, genotypic, loci):
    """The example's project file with the marker model of the case; few sites keep the pairs cheap."""
    lines = (EXAMPLES / "example.txt").read_text().split("\n")
    values = {2: "Samples.sam", 17: "4", 19: str(data_type), 20: str(loci), 21: "12" if loci > 1 else "30",
              22: str(genotypic), 23: "0.004"}
    for number, value in values.items():
        lines[number - 1] = value + "\t" + lines[number - 1].split("\t", 1)[1]
    (folder / "project.txt").write_text("\n".join(lines))
    rows = "".join(f"{name}\t{genes}\t{segment}\n" for name, genes, segment in SAMPLES)
    (folder / "Samples.sam").write_text(f"{len(SAMPLES)}\n0\nName\tGenes\tSegID\n{rows}")


def read_arp(path):
    """{sample name: [gene alleles]} in file order, as any reader of the format sees them."""
    text = path.read_text()
    genotypic = re.search(r"GenotypicData=(\d)", text).group(1) == "1"
    dna = re.search(r"DataType=(\w+)", text).group(1) == "DNA"
    samples = []
    for name, data in re.findall(r'SampleName="([^"]*)"\n.*?SampleData= \{\n(.*?)\n\}', text, re.S):
        genes = []
        for number, line in enumerate(l for l in data.split("\n") if l and not l.startswith("#")):
            words = line.split()
            labelled = not genotypic or number % 2 == 0
            alleles = words[2:] if labelled else words
            genes.append(tuple("".join(alleles)) if dna else tuple(int(a) for a in alleles))
        samples.append((name, genes))
    return samples


def diversity(values):
    n = len(values)
    if n < 2:
        return None
    counts = {}
    for v in values:
        counts[v] = counts.get(v, 0) + 1
    return n / (n - 1) * (1 - sum((c / n) ** 2 for c in counts.values()))


def differences(a, b):
    return sum(x != y for x, y in zip(a, b))


def mean_or_none(values):
    return sum(values) / len(values) if values else None


def tajima(n, S, pi):
    if n < 4 or S == 0:
        return None
    a1 = sum(1 / i for i in range(1, n))
    a2 = sum(1 / i ** 2 for i in range(1, n))
    b1, b2 = (n + 1) / (3 * (n - 1)), 2 * (n * n + n + 3) / (9 * n * (n - 1))
    c1, c2 = b1 - 1 / a1, b2 - (n + 2) / (a1 * n) + a2 / a1 ** 2
    return (pi - S / a1) / math.sqrt(c1 / a1 * S + c2 / (a1 ** 2 + a2) * S * (S - 1))


def sample_stats(genes, data_type, sites):
    n = len(genes)
    columns = [[g[s] for g in genes] for s in range(sites)] if n else []
    pi = mean_or_none([differences(a, b) for a, b in itertools.combinations(genes, 2)])
    if n >= 2 and pi is None:
        pi = 0.0
    stats = {"n": n, "haplotypes": len(set(genes)) if n else None,
             "S": sum(len(set(c)) > 1 for c in columns) if n else None, "pi": pi, "H": diversity(genes)}
    if data_type == "MICROSAT":
        per_site = n > 0 and sites > 0
        stats["alleles"] = mean_or_none([len(set(c)) for c in columns]) if per_site else None
        stats["geneDiversity"] = mean_or_none([diversity(c) for c in columns]) if per_site and n > 1 else None
        stats["sizeVariance"] = mean_or_none([statistics.variance(c) for c in columns]) if per_site and n > 1 else None
    return stats


def fst(one, two, data_type, sites, genotypic):
    if len(one) < 2 or len(two) < 2 or sites == 0:
        return None
    if data_type in ("DNA", "RFLP", "SNP"):
        within = (sample_stats(one, data_type, sites)["pi"] + sample_stats(two, data_type, sites)["pi"]) / 2
        between = mean_or_none([differences(a, b) for a in one for b in two])
        return 1 - within / between if between > 0 else None
    return nei_chesser(one, two, sites, genotypic)


def units(one, two, genotypic):
    """Sample sizes in genes, or in individuals (consecutive genes), when both hold two genes at least."""
    if len(one) < 2 or len(two) < 2:
        return None
    return (len(one) // 2, len(two) // 2) if genotypic else (len(one), len(two))


def frequency(genes, site, allele):
    return sum(g[site] == allele for g in genes) / len(genes)


def heterozygous(genes, site, allele=None):
    """Share of the individuals (genes 2m, 2m+1) with two different alleles, one of them `allele`."""
    pairs = [(genes[2 * m][site], genes[2 * m + 1][site]) for m in range(len(genes) // 2)]
    return sum(a != b and (allele is None or allele in (a, b)) for a, b in pairs) / len(pairs)


def nei_chesser(one, two, sites, genotypic):
    """Nei and Chesser (1983): unbiased H_S and H_T, ratio of sums over sites."""
    sizes = units(one, two, genotypic)
    if sizes is None or min(sizes) < 1 or 2 / (1 / sizes[0] + 1 / sizes[1]) <= 1:
        return None
    n = 2 / (1 / sizes[0] + 1 / sizes[1])
    num = den = 0.0
    for s in range(sites):
        alleles = {g[s] for g in one + two}
        js = sum((frequency(one, s, k) ** 2 + frequency(two, s, k) ** 2) / 2 for k in alleles)
        jt = sum(((frequency(one, s, k) + frequency(two, s, k)) / 2) ** 2 for k in alleles)
        ho = (heterozygous(one, s) + heterozygous(two, s)) / 2 if genotypic else 0.0
        hs = n / (n - 1) * (1 - js - ho / (2 * n))
        ht = 1 - jt + hs / (2 * n) - ho / (4 * n)
        num += ht - hs
        den += ht
    return num / den if den > 1e-12 else None


def weir_cockerham(one, two, sites, genotypic):
    """Weir and Cockerham (1984) theta, diploid with genotypic data, haploid otherwise."""
    sizes = units(one, two, genotypic)
    if sizes is None or min(sizes) < 1:
        return None
    n1, n2 = sizes
    nbar = (n1 + n2) / 2
    nc = 2 * nbar - (n1 * n1 + n2 * n2) / (2 * nbar)
    if nbar <= 1 or nc <= 0:
        return None
    num = den = 0.0
    for s in range(sites):
        for k in {g[s] for g in one + two}:
            p = [frequency(one, s, k), frequency(two, s, k)]
            pbar = (n1 * p[0] + n2 * p[1]) / (2 * nbar)
            s2 = (n1 * (p[0] - pbar) ** 2 + n2 * (p[1] - pbar) ** 2) / nbar
            hbar = (n1 * heterozygous(one, s, k) + n2 * heterozygous(two, s, k)) / (2 * nbar) if genotypic else 0
            a = nbar / nc * (s2 - (pbar * (1 - pbar) - s2 / 2 - hbar / 4) / (nbar - 1))
            b = nbar / (nbar - 1) * (pbar * (1 - pbar) - s2 / 2 - (2 * nbar - 1) / (4 * nbar) * hbar)
            num += a
            den += a + b + hbar / 2
    return num / den if den > 1e-12 else None


def slatkin_rst(one, two, sites, genotypic):
    """Slatkin's R_ST by analysis of variance of allele sizes, genes as units."""
    sizes = units(one, two, genotypic)
    if sizes is None or min(sizes) < 1 or (genotypic and (sizes[0] + sizes[1]) / 2 <= 1):
        return None
    num = den = 0.0
    for s in range(sites):
        x = [[g[s] for g in one], [g[s] for g in two]]
        N = len(x[0]) + len(x[1])
        mean = (sum(x[0]) + sum(x[1])) / N
        msp = sum(len(v) * (sum(v) / len(v) - mean) ** 2 for v in x)
        msw = sum((y - sum(v) / len(v)) ** 2 for v in x for y in v) / (N - 2)
        nc = N - (len(x[0]) ** 2 + len(x[1]) ** 2) / N
        between = (msp - msw) / nc
        num += between
        den += between + msw
    return num / den if den > 1e-12 else None


def expected_row(arp, data_type, sites, genotypic):
    names = [name for name, _, _ in SAMPLES]
    labels = [n if n not in names[:i] else f"{n}#{i + 1}" for i, n in enumerate(names)]
    genes = [[] for _ in SAMPLES]
    taken = 0
    for name, sample in read_arp(arp):
        taken = names.index(name, taken)
        genes[taken] = sample
        taken += 1
    pooled = [g for sample in genes for g in sample]
    row = dict(sample_stats(pooled, data_type, sites))
    if data_type in ("DNA", "SNP"):
        row["TajimaD"] = tajima(len(pooled), row["S"], row["pi"])
    for label, sample in zip(labels, genes):
        row.update({f"{key}_{label}": value for key, value in sample_stats(sample, data_type, sites).items()})
    for (i, a), (j, b) in itertools.combinations(enumerate(labels), 2):
        row[f"Fst_{a}_{b}"] = fst(genes[i], genes[j], data_type, sites, genotypic)
        row[f"WCFst_{a}_{b}"] = weir_cockerham(genes[i], genes[j], sites, genotypic)
        if data_type == "MICROSAT":
            row[f"Rst_{a}_{b}"] = slatkin_rst(genes[i], genes[j], sites, genotypic)
    return row


def check_case(data_type, genotypic, loci):
    case = f"{TYPES[data_type]}, genotypic {genotypic}, {loci} loci"
    folder = WORK / f"{TYPES[data_type]}-{genotypic}-{loci}"
    shutil.rmtree(folder, ignore_errors=True)
    folder.mkdir(parents=True)
    for name in ("Nodes.txt", "Segments.txt", "Sources.pop"):
        shutil.copy(EXAMPLES / name, folder / name)
    project(folder, data_type, genotypic, loci)
    run = subprocess.run([BATCH, "--seed", "11", "--sumstats", str(folder / "table.tsv"), str(folder / "project.txt")],
                         capture_output=True, text=True)
    if run.returncode != 0:
        problems.append(f"{case}: vandrel-batch exited {run.returncode}: {run.stderr}")
        return
    header, *rows = [line.split("\t") for line in (folder / "table.tsv").read_text().splitlines()]
    if len(rows) != 4:
        problems.append(f"{case}: {len(rows)} rows instead of 4")
    sites = loci * (12 if loci > 1 else 30)
    fixed = {"demogSim": 1, "generator": "exact", "carrCap": 200, "growthRate": 0.2, "migrCol": 0.5, "migrOcc": 0.1, "migrUpDown": 1,
             "nbGenerations": 300}
    for k, row in enumerate(rows, 1):
        got = dict(zip(header, row))
        arp = folder / f"GeneticOutput/project_Samples_{TYPES[data_type]}_1-{k}.arp"
        want = dict(fixed, replicate=k, **expected_row(arp, TYPES[data_type], sites, genotypic))
        if sorted(got) != sorted(want) or len(header) != len(want):
            problems.append(f"{case}: columns {header} differ from {sorted(want)}")
            return
        for column, value in want.items():
            text = got[column]
            if value is None:
                ok = text == "NA"
            elif isinstance(value, str):
                ok = text == value
            else:
                ok = text != "NA" and abs(float(text) - value) <= 1e-9 * max(1.0, abs(value))
            if not ok:
                problems.append(f"{case}, replicate {k}: {column} is {text}, the .arp file gives {value}")
    variable = [c for c in header if c.startswith("S") and any(r[header.index(c)] not in ("0", "NA") for r in rows)]
    if not variable:
        problems.append(f"{case}: no replicate has a variable site, the check proves nothing")


for data_type in range(5):
    for genotypic in (0, 1):
        check_case(data_type, genotypic, 1)
    check_case(data_type, 1, 3)
print("\n".join(problems) or "summary statistics agree with the .arp files")
sys.exit(1 if problems else 0)

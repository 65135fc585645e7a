#!/usr/bin/python3
"""Reads the VCF and Genepop files of genetic runs with the tools of the field and checks them
against the Tolvane (.arp) file of the same replicate.

Usage: exchange_formats.py FOLDER

Under every case folder of FOLDER: each VCF is read by bcftools (its genotypes must give back exactly
the genes of the .arp at every site where they differ, and nothing else), vcftools --freq and plink2
--freq, plink2 --fst with the population file as its phenotype; with genotypic DNA or SNP data vcftools --weir-fst-pop on every pair of samples gives the
summary table's WCFst to the digits it prints. Each Genepop file is read by adegenet (read.genepop for
diploid files, the same reader with ploidy 1 for haploid ones), and its allele counts per locus must
equal those of the .arp. Prints one line per problem and exits 1 when there was any.
"""

import collections
import csv
import pathlib
import re
import subprocess
import sys
import tempfile

problems = []


def problem(path, text):
    problems.append(f"{path}: {text}")


def run(command, **kwargs):
    return subprocess.run(command, capture_output=True, text=True, **kwargs)


def read_arp(path):
    """Data type, genotypic flag, [(sample, [gene as a list of allele texts])], one locus length."""
    text = path.read_text()
    data_type = re.search(r"\n#Data type: (\w+)", text).group(1)
    genotypic = "\tGenotypicData=1" in text
    linked = int(re.search(r"#Number of linked loci +: (\d+)", text).group(1))
    samples = []
    for m in re.finditer(r'SampleName="([^"]*)"\n\t\tSampleSize=\d+\n\t\tSampleData= \{\n(.*?)\n\}\n', text, re.S):
        genes = []
        for line in m.group(2).split("\n"):
            if not line.strip() or line.startswith("#"):
                continue
            body = re.sub(r"^\s*\d+_\d+ 1  ", "", line)
            genes.append(list(body.replace(" ", "")) if data_type == "DNA" else body.split())
        samples.append((m.group(1), genes))
    return data_type, genotypic, samples, linked


def variable_sites(samples):
    genes = [g for _, s in samples for g in s]
    return [k for k in range(len(genes[0])) if len({g[k] for g in genes}) > 1] if genes else []


def vcf_letter(data_type, allele):
    return allele if data_type == "DNA" else {"0": "A", "1": "T"}[allele]


def check_vcf(vcf, arp):
    data_type, genotypic, samples, linked = read_arp(arp)
    names = run(["bcftools", "query", "-l", str(vcf)])
    records = run(["bcftools", "query", "-f", r"%CHROM\t%POS\t%REF\t%ALT[\t%GT]\n", str(vcf)])
    if names.returncode or records.returncode:
        problem(vcf, "bcftools cannot read it: " + names.stderr + records.stderr)
        return
    expected_names = [f"{s}_{n + 1}" for s, genes in samples for n in range(len(genes) // (2 if genotypic else 1))]
    if names.stdout.split() != expected_names:
        problem(vcf, f"samples {names.stdout.split()[:5]}... instead of {expected_names[:5]}...")
        return
    genes = [g for _, s in samples for g in s]
    seen = []
    for line in records.stdout.splitlines():
        chrom, pos, ref, alt, *calls = line.split("\t")
        site = (int(chrom[len("locus"):]) - 1) * linked + int(pos) - 1
        seen.append(site)
        letters = [ref] + alt.split(",")
        if data_type != "DNA" and ref != "A":
            problem(vcf, f"{chrom}:{pos} REF {ref} is not the ancestral A")
        called = [letters[int(a)] for call in calls for a in re.split(r"[|/]", call)]
        if any(("|" in c) != genotypic for c in calls):
            problem(vcf, f"{chrom}:{pos} genotypes {calls[:3]} are not {'phased diploid' if genotypic else 'haploid'}")
        wanted = [vcf_letter(data_type, g[site]) for g in genes]
        if called != wanted:
            problem(vcf, f"{chrom}:{pos} genotypes differ from the .arp")
    if seen != variable_sites(samples):
        problem(vcf, f"records at sites {seen[:8]}..., the .arp varies at {variable_sites(samples)[:8]}...")
    view = run(["bcftools", "view", "-H", str(vcf)])
    if view.returncode or len(view.stdout.splitlines()) != len(seen):
        problem(vcf, f"bcftools view: {view.stderr[-300:]}")
    if vcf.suffix == ".gz":
        # The index finds the records of one contig.
        region = run(["bcftools", "view", "-H", "-r", "locus1", str(vcf)])
        first = sum(1 for site in seen if site < linked)
        if region.returncode or len(region.stdout.splitlines()) != first:
            problem(vcf, f"bcftools view -r locus1 finds not its {first} records: {region.stderr[-300:]}")
    with tempfile.TemporaryDirectory() as tmp:
        source = ["--gzvcf" if vcf.suffix == ".gz" else "--vcf", str(vcf)]
        freq = run(["vcftools", *source, "--freq", "--out", f"{tmp}/v"])
        lines = pathlib.Path(f"{tmp}/v.frq").read_text().splitlines() if freq.returncode == 0 else []
        if len(lines) != len(seen) + 1:
            problem(vcf, f"vcftools --freq: {len(lines)} lines for {len(seen)} records {freq.stderr[-300:]}")
        plink = run(["plink2", "--vcf", str(vcf), "--allow-extra-chr", "--freq", "--out", f"{tmp}/p"])
        lines = pathlib.Path(f"{tmp}/p.afreq").read_text().splitlines() if plink.returncode == 0 else []
        if len(lines) != len(seen) + 1:
            problem(vcf, f"plink2 --freq: {len(lines)} lines for {len(seen)} records {plink.stdout[-300:]}")
        pops = vcf.parent / (re.sub(r"\.vcf(\.gz)?$", "", vcf.name) + "_pops.txt")
        members = collections.defaultdict(list)
        lines = pops.read_text().splitlines()
        if lines[0] != "#IID\tPOP":
            problem(pops, f"header {lines[0]!r}")
        for line in lines[1:]:
            individual, sample = line.split("\t")
            members[sample].append(individual)
        if sum(map(len, members.values())) != len(expected_names):
            problem(pops, "does not name every VCF sample")
        # plink2 takes the samples' populations as a categorical phenotype and computes F_ST between them.
        fst = run(["plink2", "--vcf", str(vcf), "--allow-extra-chr", "--pheno", str(pops), "--fst", "POP",
                   "--out", f"{tmp}/w"])
        pairs = len(members) * (len(members) - 1) // 2
        summary = pathlib.Path(f"{tmp}/w.fst.summary")
        if fst.returncode or len(summary.read_text().splitlines()) != pairs + 1:
            problem(pops, f"plink2 --pheno ... --fst POP does not give {pairs} pairs: {fst.stdout[-300:]}")
        elif genotypic and data_type == "SNP":
            # Biallelic sites: plink2's Hudson estimate is the table's Fst of pairwise differences.
            row = sumstats_row(vcf)
            for line in summary.read_text().splitlines()[1:]:
                a, b, value = line.split("\t")
                names = list(members)
                a, b = sorted((a, b), key=names.index)
                check_printed(vcf, f"Fst_{a}_{b}", row[f"Fst_{a}_{b}"], value, "plink2")
        if genotypic and data_type in ("DNA", "SNP"):
            check_weir_cockerham(vcf, source, members, tmp)


def sumstats_row(vcf):
    replicate = int(re.search(r"_\d+-0*(\d+)\.vcf", vcf.name).group(1))
    with open(vcf.parent.parent / "sumstats.tsv", newline="") as f:
        for row in csv.DictReader(f, delimiter="\t"):
            if int(row["replicate"]) == replicate:
                return row
    return None


def check_weir_cockerham(vcf, source, members, tmp):
    row = sumstats_row(vcf)
    names = list(members)
    for i, a in enumerate(names):
        for b in names[i + 1:]:
            files = []
            for name in (a, b):
                pathlib.Path(f"{tmp}/{name}.txt").write_text("\n".join(members[name]) + "\n")
                files += ["--weir-fst-pop", f"{tmp}/{name}.txt"]
            out = run(["vcftools", *source, *files, "--out", f"{tmp}/wc"])
            printed = re.search(r"Weir and Cockerham weighted Fst estimate: (\S+)", out.stderr)
            table = row[f"WCFst_{a}_{b}"]
            if printed is None:
                problem(vcf, f"vcftools gives no weighted Fst for {a} and {b}: {out.stderr[-300:]}")
                continue
            check_printed(vcf, f"WCFst_{a}_{b}", table, printed.group(1), "vcftools")


def check_printed(path, column, table, text, tool):
    """The table's value rounds to what the tool prints (6 significant digits)."""
    mantissa = text.lower().split("e")[0]
    digits = len(mantissa.split(".")[1]) if "." in mantissa else 0
    exponent = int(text.lower().split("e")[1]) if "e" in text.lower() else 0
    if table == "NA" or abs(float(table) - float(text)) > 0.5 * 10 ** (exponent - digits) * 1.0001:
        problem(path, f"{column} is {table}, {tool} prints {text}")


GENEPOP_READER = r"""
suppressMessages(library(adegenet))
haploid <- eval(parse(text = sub("ploidy = 2", "ploidy = 1",
                                 sub("(ncode * 2)", "ncode", deparse(read.genepop), fixed = TRUE), fixed = TRUE)))
environment(haploid) <- asNamespace("adegenet")
for (arg in commandArgs(trailingOnly = TRUE)) {
    ploidy <- substr(arg, 1, 1); file <- substring(arg, 3)
    x <- if (ploidy == "2") read.genepop(file, ncode = 3, quiet = TRUE) else haploid(file, ncode = 3, quiet = TRUE)
    counts <- colSums(tab(x), na.rm = TRUE)
    cat(paste(file, names(counts), counts, sep = "\t"), sep = "\n")
}
"""


def genepop_code(data_type, allele):
    if data_type == "DNA":
        return "%03d" % ("AGCT".index(allele) + 1)
    if data_type == "MICROSAT":
        return "%03d" % (int(allele) - 50000 + 100)
    return "%03d" % (int(allele) + 1)


def check_genepop(files):
    arps = {}
    arguments = []
    for gen in files:
        arp = gen.with_suffix(".arp")
        arps[str(gen)] = read_arp(arp)
        arguments.append(("2:" if arps[str(gen)][1] else "1:") + str(gen))
    out = run(["Rscript", "-e", GENEPOP_READER, *arguments])
    if out.returncode:
        problem(files[0].parent, "adegenet cannot read the Genepop files: " + out.stderr[-500:])
        return
    read = collections.defaultdict(dict)
    for line in out.stdout.splitlines():
        file, allele, count = line.split("\t")
        read[file][allele] = int(float(count))
    for gen in files:
        data_type, _, samples, linked = arps[str(gen)]
        genes = [g for _, s in samples for g in s]
        sites = range(len(genes[0])) if data_type in ("MICROSAT", "STANDARD") else variable_sites(samples)
        expected = collections.Counter()
        for site in sites:
            locus = f"locus{site // linked + 1}_{site % linked + 1}"
            for g in genes:
                expected[f"{locus}.{genepop_code(data_type, g[site])}"] += 1
        if read[str(gen)] != dict(expected):
            differ = sorted(set(read[str(gen)].items()) ^ set(expected.items()))[:6]
            problem(gen, f"adegenet's allele counts differ from the .arp: {differ}")


def main():
    folder = pathlib.Path(sys.argv[1])
    vcfs = sorted(folder.glob("*/GeneticOutput/*.vcf")) + sorted(folder.glob("*/GeneticOutput/*.vcf.gz"))
    gens = sorted(folder.glob("*/GeneticOutput/*.gen"))
    for vcf in vcfs:
        check_vcf(vcf, vcf.parent / (re.sub(r"\.vcf(\.gz)?$", "", vcf.name) + ".arp"))
        if vcf.suffix == ".gz" and not pathlib.Path(str(vcf) + ".tbi").exists():
            problem(vcf, "has no tabix index")
    if gens:
        check_genepop(gens)
    if not vcfs or not gens:
        problem(folder, f"{len(vcfs)} VCF and {len(gens)} Genepop files to read")
    for line in problems:
        print(line)
    print(f"{len(vcfs)} VCF and {len(gens)} Genepop files read, {len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())

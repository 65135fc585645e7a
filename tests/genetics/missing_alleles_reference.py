#!/usr/bin/env python3
"""Independent recomputation of the differentiation estimators of tables with missing alleles (None),
that of MissingAllelesTest.cpp and the Genepop file of tests/app/StatsTest.cpp: each site keeps the genes present there (haploid form) or the
individuals with both alleles (diploid form), and weighs by those sample sizes; the estimators are
ratios of the sums over sites. Exact fractions, no code shared with the program.

Nei and Chesser (1983) G_ST, Weir and Cockerham (1984) theta, Slatkin's (1995) R_ST by analysis of
variance of allele sizes (genes as units).
"""
from fractions import Fraction as F

M = None
# Two samples, genes in rows, consecutive pairs are individuals in the diploid reading.
A = [[0, 2, 1], [1, 2, M], [0, M, 1], [0, 3, 1], [2, 2, 0], [1, 3, 1], [M, 3, 0], [0, 2, 0]]
B = [[1, 2, 1], [1, 3, 1], [2, 3, M], [1, 3, 0], [M, 4, 0], [2, 3, 0]]
# The Genepop file: two diploid individuals a sample at three loci.
GA = [[1, 1, 1], [1, 1, 2], [2, 1, M], [M, 1, M]]
GB = [[2, 1, 1], [2, 2, 1], [2, M, 2], [2, 2, 2]]


def present(pop, s, diploid):
    """The genes at site s, and with diploid data the individuals (pairs), both complete."""
    if diploid:
        inds = [(pop[2 * m][s], pop[2 * m + 1][s]) for m in range(len(pop) // 2)]
        inds = [i for i in inds if None not in i]
        return [a for i in inds for a in i], inds
    genes = [g[s] for g in pop if g[s] is not None]
    return genes, None


def nei_chesser(pops, diploid):
    num = den = F(0)
    r = len(pops)
    for s in range(len(pops[0][0])):
        got = [present(p, s, diploid) for p in pops]
        units = [len(i) if diploid else len(g) for g, i in got]
        n = F(r) / sum(F(1, u) for u in units)
        js = jt = F(0)
        for k in sorted({a for g, _ in got for a in g}):
            ps = [F(g.count(k), len(g)) for g, _ in got]
            js += sum(x * x for x in ps) / r
            jt += (sum(ps) / r) ** 2
        ho = sum(F(sum(a != b for a, b in i), len(i)) for _, i in got) / r if diploid else F(0)
        hs = n / (n - 1) * (1 - js - ho / (2 * n))
        ht = 1 - jt + hs / (r * n) - ho / (2 * r * n)
        num += ht - hs
        den += ht
    return num / den


def anova(groups):
    """sigma_between^2 and MSW of a one-level analysis of variance."""
    r = len(groups)
    N = sum(len(v) for v in groups)
    mean = F(sum(map(sum, groups)), N)
    msp = sum(len(v) * (F(sum(v), len(v)) - mean) ** 2 for v in groups) / (r - 1)
    msw = sum(sum((y - F(sum(v), len(v))) ** 2 for y in v) for v in groups) / (N - r)
    nc = (N - F(sum(len(v) ** 2 for v in groups), N)) / (r - 1)
    return (msp - msw) / nc, msw


def weir_cockerham(pops, diploid):
    r = len(pops)
    num = den = F(0)
    for s in range(len(pops[0][0])):
        got = [present(p, s, diploid) for p in pops]
        for k in sorted({a for g, _ in got for a in g}):
            if diploid:
                ns = [len(i) for _, i in got]
                ps = [F(g.count(k), len(g)) for g, _ in got]
                hs = [F(sum((a == k) != (b == k) for a, b in i), len(i)) for _, i in got]
                nbar = F(sum(ns), r)
                nc = (r * nbar - sum(F(x * x) for x in ns) / (r * nbar)) / (r - 1)
                pbar = sum(x * p for x, p in zip(ns, ps)) / (r * nbar)
                s2 = sum(x * (p - pbar) ** 2 for x, p in zip(ns, ps)) / ((r - 1) * nbar)
                hbar = sum(x * h for x, h in zip(ns, hs)) / (r * nbar)
                w = pbar * (1 - pbar) - F(r - 1, r) * s2
                a = nbar / nc * (s2 - 1 / (nbar - 1) * (w - hbar / 4))
                b = nbar / (nbar - 1) * (w - (2 * nbar - 1) / (4 * nbar) * hbar)
                c = hbar / 2
            else:
                a, b = anova([[1 if y == k else 0 for y in g] for g, _ in got])
                c = 0
            num += a
            den += a + b + c
    return num / den


def rst(pops, diploid):
    num = den = F(0)
    for s in range(len(pops[0][0])):
        between, within = anova([present(p, s, diploid)[0] for p in pops])
        num += between
        den += between + within
    return num / den


for diploid in (False, True):
    print("diploid" if diploid else "haploid", "NC %.17g WC %.17g Rst %.17g" % (
        nei_chesser([A, B], diploid), weir_cockerham([A, B], diploid), rst([A, B], diploid)))
print("Genepop file, diploid: NC %.17g WC %.17g" % (nei_chesser([GA, GB], True), weir_cockerham([GA, GB], True)))

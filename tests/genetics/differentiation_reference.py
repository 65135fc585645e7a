#!/usr/bin/env python3
"""Independent recomputation of the pairwise differentiation estimators for the table of
DifferentiationTest.cpp: gene by gene and genotype by genotype, from the published formulas, with
no code shared with the program. Prints the genes and the expected values.

Nei and Chesser (1983) G_ST (as in Nei 1987, eqs 7.38-7.39), Weir and Cockerham (1984) theta, and
Slatkin's (1995) R_ST from the analysis of variance of allele sizes (Michalakis and Excoffier 1996).
"""
import random
from fractions import Fraction as F

random.seed(26)
SITES = 4
A = [[random.choice([-1, 0, 0, 1, 2]) for _ in range(SITES)] for _ in range(4)]
B = [[random.choice([-2, -1, 0, 0, 0, 1, 3]) for _ in range(SITES)] for _ in range(25)]


def alleles(pops, s):
    return sorted({g[s] for p in pops for g in p})


def nei_chesser(pops, diploid):
    num = den = F(0)
    units = [len(p) // 2 if diploid else len(p) for p in pops]
    n = F(len(pops)) / sum(F(1, u) for u in units)  # harmonic mean
    s_ = len(pops)
    for s in range(SITES):
        js = jt = F(0)
        for k in alleles(pops, s):
            ps = [F(sum(g[s] == k for g in p), len(p)) for p in pops]
            js += sum(x * x for x in ps) / s_
            jt += (sum(ps) / s_) ** 2
        ho = F(0)
        if diploid:
            for p in pops:
                inds = [(p[2 * m][s], p[2 * m + 1][s]) for m in range(len(p) // 2)]
                ho += F(sum(a != b for a, b in inds), len(inds)) / s_
        hs = n / (n - 1) * (1 - js - ho / (2 * n))
        ht = 1 - jt + hs / (s_ * n) - ho / (2 * s_ * n)
        num += ht - hs
        den += ht
    return num / den


def weir_cockerham(pops, diploid):
    r = len(pops)
    num = den = F(0)
    for s in range(SITES):
        for k in alleles(pops, s):
            if diploid:
                ns = [len(p) // 2 for p in pops]
                ps = [F(sum(g[s] == k for g in p), len(p)) for p in pops]
                hs = [F(sum((p[2 * m][s] == k) != (p[2 * m + 1][s] == k) for m in range(len(p) // 2)), len(p) // 2)
                      for p in pops]
            else:
                ns = [len(p) for p in pops]
                ps = [F(sum(g[s] == k for g in p), len(p)) for p in pops]
                hs = [F(0)] * r
            nbar = F(sum(ns), r)
            nc = (r * nbar - sum(F(x * x) for x in ns) / (r * nbar)) / (r - 1)
            pbar = sum(x * p for x, p in zip(ns, ps)) / (r * nbar)
            s2 = sum(x * (p - pbar) ** 2 for x, p in zip(ns, ps)) / ((r - 1) * nbar)
            hbar = sum(x * h for x, h in zip(ns, hs)) / (r * nbar)
            if diploid:
                a = nbar / nc * (s2 - 1 / (nbar - 1) * (pbar * (1 - pbar) - F(r - 1, r) * s2 - hbar / 4))
                b = nbar / (nbar - 1) * (pbar * (1 - pbar) - F(r - 1, r) * s2 - (2 * nbar - 1) / (4 * nbar) * hbar)
                c = hbar / 2
            else:
                # one-level analysis of variance of allele indicators
                N = sum(ns)
                x = [[1 if g[s] == k else 0 for g in p] for p in pops]
                mean = F(sum(map(sum, x)), N)
                msp = sum(len(v) * (F(sum(v), len(v)) - mean) ** 2 for v in x) / (r - 1)
                msw = sum(sum((y - F(sum(v), len(v))) ** 2 for y in v) for v in x) / (N - r)
                ncg = (N - F(sum(len(v) ** 2 for v in x), N)) / (r - 1)
                a, b, c = (msp - msw) / ncg, msw, 0
            num += a
            den += a + b + c
    return num / den


def rst(pops):
    r = len(pops)
    num = den = F(0)
    for s in range(SITES):
        x = [[g[s] for g in p] for p in pops]
        N = sum(len(v) for v in x)
        mean = F(sum(map(sum, x)), N)
        msp = sum(len(v) * (F(sum(v), len(v)) - mean) ** 2 for v in x) / (r - 1)
        msw = sum(sum((y - F(sum(v), len(v))) ** 2 for y in v) for v in x) / (N - r)
        nc = (N - F(sum(len(v) ** 2 for v in x), N)) / (r - 1)
        sp = (msp - msw) / nc
        num += sp
        den += sp + msw
    return num / den


print("A =", A)
print("B =", B)
hap = [A, B]
dip = [A, B[:24]]
print("haploid 4/25: NC %.17g WC %.17g Rst %.17g" % (nei_chesser(hap, False), weir_cockerham(hap, False), rst(hap)))
print("diploid 2/12: NC %.17g WC %.17g Rst %.17g" % (nei_chesser(dip, True), weir_cockerham(dip, True), rst(dip)))

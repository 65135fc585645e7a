#!/usr/bin/python3
"""Validation of the ABC of a study (not a unit test): each of N draws of the reference table in turn is
taken as pseudo-observed data with known parameters (the statistics of its first replicate), the ABC
runs on the rows of all other draws, and the share of draws whose 95 % posterior interval covers the
true value is reported per parameter. Well-calibrated intervals cover about 95 % of the truths.

    /usr/bin/python3 workflow/scripts/coverage.py --table results/table.tsv --priors workflow/example-priors.txt
"""
import argparse
import os
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from rejection_abc import abc, read_priors, read_rows, weighted_quantile  # noqa: E402


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--table", required=True)
    parser.add_argument("--priors", required=True)
    parser.add_argument("--tolerance", type=float, default=0.05)
    parser.add_argument("--datasets", type=int, default=20)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--statistics", default="", help="comma-separated columns (default: all)")
    args = parser.parse_args()
    rows = read_rows(args.table)
    priors = read_priors(args.priors)
    key = "draw" if "draw" in rows[0] else "demogSim"
    draws = sorted({r[key] for r in rows}, key=int)
    chosen = np.random.default_rng(args.seed).choice(len(draws), size=args.datasets, replace=False)
    covered = {p: 0 for p in priors}
    widths = {p: [] for p in priors}
    for index in chosen:
        draw = draws[index]
        observed = next(r for r in rows if r[key] == draw)
        reference = [r for r in rows if r[key] != draw]
        wanted = [s for s in args.statistics.split(",") if s]
        posterior, weights = abc(reference, observed, priors, args.tolerance, wanted)
        for p in priors:
            low = weighted_quantile(posterior[p], weights, 0.025)
            high = weighted_quantile(posterior[p], weights, 0.975)
            covered[p] += low <= float(observed[p]) <= high
            widths[p].append((high - low) / (priors[p][1] - priors[p][0]))
    print(f"{args.datasets} pseudo-observed data sets, tolerance {args.tolerance}:")
    for p in priors:
        print(f"  {p}: 95 % interval covers the truth in {covered[p]} of {args.datasets} "
              f"({100 * covered[p] / args.datasets:.0f} %), mean width {100 * np.mean(widths[p]):.0f} % of the prior")


if __name__ == "__main__":
    main()
